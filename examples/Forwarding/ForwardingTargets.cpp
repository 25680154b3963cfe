/*
 * Finds exports by name in two places: Quorvel.dll in this module's own folder, loaded once and
 * kept, and a named library in the system directory. Both lookups build a full path and return
 * null on failure, so callers must test the pointer.
 */
#include "ForwardingTargets.h"

#include <string>

namespace forwarding {

namespace {

HMODULE OwnModule()
{
    HMODULE module = nullptr;
    // The function's own address identifies the module, whatever the file is called; the reference
    // count is unchanged, so nothing has to be released.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnModule), &module);
    return module;
}

HMODULE LoadQuorvel()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(OwnModule(), path, MAX_PATH);
    // A truncated path returns the buffer size, hence the upper bound.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::wstring folder(path, length);
    // Keeps the backslash: C:\Game\d3d11.dll is cut to C:\Game\.
    folder.resize(folder.find_last_of(L'\\') + 1);
    return LoadLibraryW((folder + L"Quorvel.dll").c_str());
}

}  // namespace

FARPROC QuorvelFunction(const char* name)
{
    static const HMODULE quorvel = LoadQuorvel();
    FARPROC function = quorvel ? GetProcAddress(quorvel, name) : nullptr;
    if (!function) {
        std::string text = "Forwarding library: Quorvel.dll beside it has no ";
        text += name;
        text += "\n";
        OutputDebugStringA(text.c_str());
    }
    return function;
}

FARPROC SystemFunction(const wchar_t* library, const char* name)
{
    wchar_t directory[MAX_PATH];
    const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    // The full path matters: a bare d3d11.dll could resolve to the forwarder itself.
    const std::wstring path = std::wstring(directory, length) + L"\\" + library;
    HMODULE module = LoadLibraryW(path.c_str());
    return module ? GetProcAddress(module, name) : nullptr;
}

}  // namespace forwarding
