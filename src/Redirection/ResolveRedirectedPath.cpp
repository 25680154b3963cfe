#include "Redirection/ResolveRedirectedPath.h"

#include "Redirection/RedirectionRules.h"

#include <windows.h>

namespace tevra {

bool GetFullPath(const std::wstring& path, std::wstring& full)
{
    wchar_t buffer[MAX_PATH];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
    if (length == 0) return false;
    if (length < MAX_PATH) {
        full.assign(buffer, length);
        return true;
    }
    // Too long for the buffer: length is the size needed. The current folder may change between two calls, so the
    // second one is trusted only when it fits.
    full.resize(length);
    DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return false;
    full.resize(written);
    return true;
}

bool ResolveRedirectedPath(const wchar_t* path, RedirectedPath& out)
{
    return path && RedirectPath(path, RedirectionRules(), GetFullPath, out);
}

}  // namespace tevra
