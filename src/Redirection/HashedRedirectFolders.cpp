#include "Redirection/HashedRedirectFolders.h"

#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/Files.h"
#include "Common/Utility/JsonArray.h"
#include "Common/Utility/JsonString.h"
#include "Common/Utility/Strings.h"
#include "Redirection/InstallFileRedirection.h"
#include "Redirection/PathRedirection.h"
#include "Redirection/RedirectFolderHash.h"
#include "Redirection/RedirectionRules.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <cstdio>
#include <map>

namespace tevra {
namespace {

std::vector<std::string> PatternTexts(const char* key)
{
    std::vector<std::string> patterns;
    std::unique_ptr<json::Value> node = CopyPropertyNode(key);
    const json::Array* array = node ? node->AsArray() : nullptr;
    if (!array) return patterns;
    for (const auto& element : array->GetElements()) {
        if (const json::String* text = element->AsString()) patterns.push_back(text->Get());
    }
    return patterns;
}

}  // namespace

void HashedRedirectFolders(const char* key, const std::string& destination, const PathVariables& variables,
                           RedirectionKind kind)
{
    const bool writeList = GetBoolProperty("Cloud.Session.GenerateHashPathsFile", true);
    const std::vector<std::string> patterns = PatternTexts(key);
    if (patterns.empty() || destination.empty()) return;
    FileRedirectionActive = true;  // before the folder test: a configured list turns the replacements on regardless

    std::wstring wideDestination;
    wideDestination = ToBackslashes(Utf8ToWide(wideDestination, destination));
    const DWORD attributes = GetFileAttributesW(wideDestination.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;

    FILE* list = writeList ? _wfopen((wideDestination + L"hashes.txt").c_str(), L"w") : nullptr;
    std::map<std::string, const std::string*> folders;
    for (const std::string& text : patterns) {
        std::wstring pattern;
        pattern = ToBackslashes(Utf8ToWide(pattern, text));
        // The hash sees the pattern before its variables are replaced, so the name is the same for every player.
        std::string name;
        FormatUInt64(name, RedirectFolderHash(pattern));
        auto [folder, added] = folders.try_emplace(name, &text);
        if (!added) {
            DebugPrint("Redirection patterns '%s' and '%s' share the folder %s\n", folder->second->c_str(),
                       text.c_str(), name.c_str());
        }
        if (list) std::fprintf(list, "%s => %s\n", name.c_str(), text.c_str());

        std::wstring wideName;
        std::wstring folderPath = wideDestination + Utf8ToWide(wideName, name) + L"\\";
        CreateDirectories(
            folderPath);  // a folder that cannot be made fails the redirected calls with the system's error
        RedirectionRules().push_back({ReplacePathVariables(pattern, variables), kind, folderPath});
    }
    if (list) std::fclose(list);
}

}  // namespace tevra
