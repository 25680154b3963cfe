#include "Utility/CloudEnvironment.h"

#include "Common/Utility/Strings.h"

#include <windows.h>

namespace tevra {

std::optional<std::wstring> ReadEnvironmentVariable(const wchar_t* name)
{
    DWORD callerError = GetLastError();
    std::optional<std::wstring> result;
    std::wstring value(128, L'\0');
    for (;;) {
        // A variable that exists with an empty value also answers 0, but leaves the last error alone.
        SetLastError(ERROR_SUCCESS);
        DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() != ERROR_ENVVAR_NOT_FOUND) result.emplace();
            break;
        }
        if (length < value.size()) {
            value.resize(length);
            result = std::move(value);
            break;
        }
        value.resize(length);  // too small: length is the size needed, terminator included
    }
    SetLastError(callerError);
    return result;
}

bool GetCloudEnvironmentVariable(const char* name, std::string& out)
{
    std::wstring wideName;
    Utf8ToWide(wideName, std::string("Cloud") + (name ? name : ""));
    std::optional<std::wstring> value = ReadEnvironmentVariable(wideName.c_str());
    if (!value) return false;
    WideToUtf8(out, *value);
    return true;
}

}  // namespace tevra
