#include "Redirection/UserFilesRoot.h"

#include "Common/Utility/Strings.h"
#include "Utility/PropertyStore.h"

namespace tevra {

bool IsUsableFolderId(const std::string& id)
{
    if (id.empty()) return false;
    size_t start = 0;
    for (;;) {
        size_t end = id.find_first_of("\\/", start);
        if (id.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool UserFilesRoot(std::string& root)
{
    std::string appData, user, game;
    GetStringProperty(appData, "Cloud.Ostwin.AppDataPath", "");
    GetStringProperty(user, "Cloud.Session.UserId", "");
    GetStringProperty(game, "Cloud.Session.GameId", "");
    if (appData.empty() || !IsUsableFolderId(user) || !IsUsableFolderId(game)) return false;
    FormatString(root, "%sUserFiles\\%s\\%s\\", appData.c_str(), user.c_str(), game.c_str());
    return true;
}

}  // namespace tevra
