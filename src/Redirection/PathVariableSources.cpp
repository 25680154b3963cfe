#include "Redirection/PathVariableSources.h"

#include "Common/Utility/Strings.h"
#include "Redirection/PathRedirection.h"
#include "Redirection/UserFilesRoot.h"
#include "Utility/PropertyStore.h"

namespace tevra {
namespace {

PathVariables BuildPathVariables()
{
    std::string userId;
    GetStringProperty(userId, "Cloud.Session.UserId", "unknown");
    // An id that leads out of its folder would put raw destinations into another player's tree.
    if (!userId.empty() && !IsUsableFolderId(userId)) userId = "unknown";
    std::wstring wideUserId;
    Utf8ToWide(wideUserId, userId);
    return {
        {L"<USERID>", wideUserId},
        {L"<EXEPATH>", GetExecutableFolder()},
        {L"<USERNAME>", GetCurrentUserName()},
        {L"<Profile>", GetKnownFolder(FOLDERID_Profile)},
        {L"<Documents>", GetKnownFolder(FOLDERID_Documents)},
        {L"<LocalAppData>", GetKnownFolder(FOLDERID_LocalAppData)},
        {L"<LocalAppDataLow>", GetKnownFolder(FOLDERID_LocalAppDataLow)},
        {L"<RoamingAppData>", GetKnownFolder(FOLDERID_RoamingAppData)},
    };
}

}  // namespace

std::wstring GetExecutableFolder()
{
    constexpr DWORD capacity = 1023;
    wchar_t buffer[capacity + 1] = {};
    DWORD length = GetModuleFileNameW(nullptr, buffer, capacity);
    if (length == 0 || length >= capacity) return {};
    std::wstring folder = ToBackslashes(std::wstring_view(buffer, length));
    if (folder.starts_with(L"\\\\?\\")) folder.erase(0, 4);
    size_t separator = folder.rfind(L'\\');
    if (separator != std::wstring::npos) folder.resize(separator);
    return folder;
}

std::wstring GetCurrentUserName()
{
    wchar_t buffer[257] = {};
    DWORD length = 257;
    if (!GetUserNameW(buffer, &length)) return {};
    return buffer;
}

std::wstring GetKnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) folder = path;
    CoTaskMemFree(path);
    return folder;
}

const PathVariables& SetUpPathVariables()
{
    static const PathVariables variables = BuildPathVariables();
    return variables;
}

}  // namespace tevra
