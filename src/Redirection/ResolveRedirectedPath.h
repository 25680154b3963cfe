#pragma once
// The path that a file function's path argument really names, by the process-wide rule list.

#include "Redirection/PathRedirection.h"

namespace tevra {

// The text that GetFullPathNameW gives for path, of any length; false when it gives none.
bool GetFullPath(const std::wstring& path, std::wstring& full);

// True, with out filled, when a rule matched; false when path is to reach the system exactly as the game wrote it.
bool ResolveRedirectedPath(const wchar_t* path, RedirectedPath& out);

}  // namespace tevra
