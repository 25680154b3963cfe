#include "Utility/LoadProperties.h"

#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/Json.h"
#include "Common/Utility/Strings.h"
#include "Utility/CloudEnvironment.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace tevra {
namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

std::wstring ExecutablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::vector<std::wstring> PropertiesFileCandidates()
{
    std::vector<std::wstring> candidates;
    if (std::optional<std::wstring> configured = ReadEnvironmentVariable(L"TEVRA_CONFIG")) {
        candidates.push_back(*configured);
    }
    std::wstring executable = ExecutablePath();
    if (executable.size() > 4) {
        candidates.push_back(executable.substr(0, executable.size() - 4) + L".CloudProperties.json");
    }
    size_t separator = executable.find_last_of(L"\\/");
    if (separator != std::wstring::npos) {
        candidates.push_back(executable.substr(0, separator) + L"\\CloudProperties.json");
    }
    candidates.push_back(L"CloudProperties.json");
    return candidates;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const wchar_t* path)
{
    std::unique_ptr<FILE, FileCloser> file(_wfopen(path, L"r"));
    if (!file || _fseeki64(file.get(), 0, SEEK_END) != 0) return std::nullopt;
    long long size = _ftelli64(file.get());
    if (size < 0 || _fseeki64(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
    try {
        // Text mode reads fewer bytes than the size wherever CR LF became LF.
        std::string text(static_cast<size_t>(size), '\0');
        text.resize(std::fread(text.data(), 1, text.size(), file.get()));
        return text;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool LoadProperties()
{
    for (const std::wstring& candidate : PropertiesFileCandidates()) {
        std::optional<std::string> text = ReadWholeFile(candidate.c_str());
        if (!text) continue;
        std::unique_ptr<json::Value> root;
        if (!json::Parse(text->c_str(), root, 0)) {
            // A single fraction (60.0) or a byte-order mark fails the whole file; say which file was passed over.
            std::string name;
            DebugPrint("Properties file %s does not parse and is skipped\n", WideToUtf8(name, candidate).c_str());
            continue;
        }
        ReplacePropertyRoot(std::move(root));
        return true;
    }
    ReplacePropertyRoot(std::make_unique<json::Complex>());
    return false;
}

}  // namespace tevra
