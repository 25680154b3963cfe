#include "Input/DirectInput/SystemCaller.h"

#include <windows.h>

#include <string>

namespace tevra {
namespace {

// The module's file name, whatever its length; empty when it cannot be had.
std::wstring ModulePath(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 0x8000) return {};
        path.resize(path.size() * 2);
    }
}

// The Windows folder with a closing backslash, so that a sibling such as "C:\windows2" does not match.
std::wstring WindowsFolder()
{
    wchar_t folder[MAX_PATH];
    UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring text(folder, length);
    if (text.back() != L'\\') text += L'\\';
    return text;
}

}  // namespace

bool IsSystemModuleAddress(const void* address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return false;
    std::wstring path = ModulePath(module);
    std::wstring windows = WindowsFolder();
    if (windows.empty() || path.size() <= windows.size()) return false;
    return CompareStringOrdinal(path.c_str(), static_cast<int>(windows.size()), windows.c_str(),
                                static_cast<int>(windows.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace tevra
