#include "Redirection/MarkerFiles.h"

#include "Common/Utility/Strings.h"
#include "Redirection/SystemFileFunctions.h"
#include "Redirection/Undestroyed.h"

#include <cstring>

namespace tevra {
namespace {

Undestroyed<std::wstring> storedRoot;

// root + name, for a marker name of ASCII letters.
bool MarkerPath(const char* name, std::wstring& path)
{
    if (storedRoot->empty() || !name) return false;
    path = *storedRoot;
    for (const char* c = name; *c; ++c) path.push_back(static_cast<wchar_t>(*c));
    return true;
}

}  // namespace

void StoreUserFilesRoot(const std::string& root)
{
    Utf8ToWide(*storedRoot, root);
}

bool WriteMarkerFile(const char* name)
{
    try {
        std::wstring path;
        if (!MarkerPath(name, path)) return false;
        HANDLE file = SystemFile.CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const DWORD length = static_cast<DWORD>(std::strlen(name));
        DWORD written = 0;
        const bool complete = WriteFile(file, name, length, &written, nullptr) && written == length;
        SystemFile.CloseHandle(file);
        return complete;
    } catch (...) {  // no memory for the path
        return false;
    }
}

bool RemoveLockMarker()
{
    try {
        std::wstring path;
        return MarkerPath("lock", path) && SystemFile.DeleteFileW(path.c_str());
    } catch (...) {
        return false;
    }
}

}  // namespace tevra
