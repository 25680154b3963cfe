#include "Redirection/InstallFileRedirection.h"

#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/Strings.h"
#include "Redirection/CloudHandleCounts.h"
#include "Redirection/FileHooks.h"
#include "Redirection/HashedRedirectFolders.h"
#include "Redirection/MarkerFiles.h"
#include "Redirection/PathPattern.h"
#include "Redirection/PathRedirection.h"
#include "Redirection/PathVariableSources.h"
#include "Redirection/RedirectionRules.h"
#include "Redirection/UserFilesRoot.h"
#include "Utility/PropertyStore.h"

namespace tevra {

bool FileRedirectionActive = false;

namespace {

std::wstring RawRuleText(const std::string& text, const PathVariables& variables)
{
    std::wstring wide;
    return ReplacePathVariables(ToBackslashes(Utf8ToWide(wide, text)), variables);
}

void AddRawRules(const PathVariables& variables)
{
    std::vector<std::string> patterns, destinations;
    CollectMemberStrings("Cloud.FileHook.RawFilteredPaths", "FilteredPath", patterns);
    CollectMemberStrings("Cloud.FileHook.RawFilteredPaths", "DestinationPath", destinations);
    destinations.resize(patterns.size());
    for (size_t i = 0; i < patterns.size(); ++i) {
        RedirectionRules().push_back(
            {RawRuleText(patterns[i], variables), RedirectionKind::Raw, RawRuleText(destinations[i], variables)});
    }
}

// Patterns too deep for the matcher never match; say so, since nothing else would.
void ReportUnusablePatterns()
{
    for (const RedirectionRule& rule : RedirectionRules()) {
        if (CountPathComponents(rule.pattern) > MaxPatternComponents) {
            std::string pattern;
            DebugPrint("Redirection pattern '%s' has more than %zu components and is ignored\n",
                       WideToUtf8(pattern, rule.pattern).c_str(), MaxPatternComponents);
        }
    }
}

}  // namespace

void InstallFileRedirection()
{
    InitializeRedirectionLock();
    try {
        const PathVariables& variables = SetUpPathVariables();
        AddRawRules(variables);
        FileRedirectionActive = !RedirectionRules().empty();

        std::string root;
        if (UserFilesRoot(root)) {
            StoreUserFilesRoot(root);
            HashedRedirectFolders("Cloud.FileHook.TempFilteredPaths", root + "Temp\\", variables,
                                  RedirectionKind::Temp);
            HashedRedirectFolders("Cloud.FileHook.CloudFilteredPaths", root + "Cloud\\", variables,
                                  RedirectionKind::Cloud);
        } else {
            StoreUserFilesRoot("");
        }
        ReportUnusablePatterns();
    } catch (...) {  // no memory inside process attach: the game keeps the real folders
        DebugPrint("File redirection could not be set up\n");
        RedirectionRules().clear();
        FileRedirectionActive = false;
        return;
    }
    if (FileRedirectionActive) InstallFileHooks();
}

}  // namespace tevra
