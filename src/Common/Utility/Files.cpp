#include "Common/Utility/Files.h"

#include <windows.h>

#include <exception>
#include <fstream>
#include <vector>

namespace tevra {
namespace {

constexpr DWORD FolderAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

}  // namespace

bool ReadFileToString(const char* path, std::string& out)
{
    out.clear();
    if (!path) return false;
    std::ifstream in(path);  // text mode on purpose: CR LF reads as LF
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    try {
        out.resize(static_cast<size_t>(size));
    } catch (const std::exception&) {  // larger than memory allows
        return false;
    }
    in.seekg(0, std::ios::beg);
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    return true;
}

bool CreateDirectories(const std::wstring& path)
{
    // Walk up to the deepest part that exists, then make the missing parts from the top down. Iterative, so that a
    // path of thousands of separators costs no stack per level.
    std::vector<size_t> missing;  // lengths of the prefixes to create, deepest first
    for (size_t length = path.size(); length > 0;) {
        DWORD attributes = GetFileAttributesW(path.substr(0, length).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (length == path.size()) return (attributes & FolderAttributes) != 0;
            break;
        }
        missing.push_back(length);
        size_t separator = path.find_last_of(L"\\/", length - 1);
        if (separator == std::wstring::npos) break;
        length = separator;
    }
    for (auto prefix = missing.rbegin(); prefix != missing.rend(); ++prefix) {
        CreateDirectoryW(path.substr(0, *prefix).c_str(), nullptr);
    }
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FolderAttributes) != 0;
}

size_t FindLastPathSeparator(const std::wstring& path)
{
    return path.find_last_of(L"\\/");
}

}  // namespace tevra
