#pragma once
// Environment variables that override settings: "Cloud" followed by the setting's name, such as CloudserverIP.

#include <optional>
#include <string>

namespace tevra {

// The value of the environment variable "Cloud" + name as UTF-8 (possibly empty); false when it does not exist.
// The caller decides whether an empty value wins over its setting.
bool GetCloudEnvironmentVariable(const char* name, std::string& out);

// The value of a process environment variable of any length, or nothing when it does not exist. Keeps the caller's
// last error, since hooks read settings too.
std::optional<std::wstring> ReadEnvironmentVariable(const wchar_t* name);

}  // namespace tevra
