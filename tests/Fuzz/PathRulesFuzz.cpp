// Feeds arbitrary paths and patterns to the redirection rules, which must end in time and touch nothing outside their
// texts: the input is split at its first zero unit into a pattern and a path (UTF-16 units, little-endian). A
// redirected path must begin with the rule's destination or a long-path prefix, and the folder hash must not fault.

#include "Redirection/PathPattern.h"
#include "Redirection/PathRedirection.h"
#include "Redirection/PathVariables.h"
#include "Redirection/RedirectFolderHash.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool FullPath(const std::wstring& path, std::wstring& full)
{
    if (path.empty()) return false;
    full = (path.size() >= 2 && path[1] == L':') || path.starts_with(L"\\\\") ? path : L"C:\\Cur\\" + path;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tevra;
    std::wstring units;
    for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    size_t split = units.find(L'\0');
    std::wstring pattern = units.substr(0, split);
    std::wstring path = split == std::wstring::npos ? std::wstring(L"C:\\Saves\\a.sav") : units.substr(split + 1);

    MatchPathPattern(path, pattern);
    RedirectFolderHash(units);
    PathVariables variables = {{L"<USERID>", L"<USERID>u"}, {L"<Documents>", pattern}};
    ReplacePathVariables(path, variables);

    std::vector<RedirectionRule> rules = {{ToBackslashes(pattern), RedirectionKind::Cloud, L"D:\\UF\\Cloud\\1\\"},
                                          {L"C:\\Saves\\**\\*.sav", RedirectionKind::Raw, L"E:\\Raw"}};
    RedirectedPath out;
    if (RedirectPath(path, rules, FullPath, out)) {
        bool prefixed = out.path.starts_with(L"\\\\?\\");
        if (!prefixed && !out.path.starts_with(L"D:\\UF\\Cloud\\1\\") && !out.path.starts_with(L"E:\\Raw")) {
            std::abort();
        }
    }
    return 0;
}
