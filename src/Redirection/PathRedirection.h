#pragma once
// Where a path that the game passes to a file function really goes: the first rule whose pattern matches the full
// path decides. The system's full-path function comes in as a parameter, so that this stays free of windows.h.

#include "Redirection/RedirectionRule.h"

#include <span>
#include <string>
#include <string_view>

namespace tevra {

struct RedirectedPath {
    std::wstring path;
    RedirectionKind kind = RedirectionKind::None;
};

// Makes full the absolute form of path; false when the system cannot.
using FullPathFunction = bool (*)(const std::wstring& path, std::wstring& full);

std::wstring ToBackslashes(std::wstring_view text);

// True, with out filled, when a rule matched; false, with out untouched, when the path is to reach the system exactly
// as given. A long result gets the "\\?\" (or "\\?\UNC\") prefix.
bool RedirectPath(std::wstring_view path, std::span<const RedirectionRule> rules, FullPathFunction fullPath,
                  RedirectedPath& out);

}  // namespace tevra
