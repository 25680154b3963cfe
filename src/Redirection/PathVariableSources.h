#pragma once
// Where the path variables' values come from: the executable, the user and the known folders of this machine.

#include "Redirection/PathVariables.h"

#include <shlobj.h>
#include <windows.h>

namespace tevra {

// The executable's folder without a final '\' (nor a "\\?\" prefix); empty when the system cannot say.
std::wstring GetExecutableFolder();

// The name that GetUserNameW reports; empty when it fails.
std::wstring GetCurrentUserName();

// The known folder's path; empty when the system has none.
std::wstring GetKnownFolder(REFKNOWNFOLDERID id);

// The eight variables of the file redirection set-up, looked up at the first call. The known folders are read from
// the current user's registry, so the first call comes before the registry redirection makes that the player's hive.
const PathVariables& SetUpPathVariables();

}  // namespace tevra
