#include "Redirection/InstallRegistryRedirection.h"

#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/Strings.h"
#include "Redirection/PathVariableSources.h"
#include "Redirection/RegistryHooks.h"
#include "Redirection/UserFilesRoot.h"

namespace tevra {

HKEY HiveKey = nullptr;

void InstallRegistryRedirection()
{
    try {
        // The file redirection's known folders come from the real current user's registry: look them up before
        // HKEY_CURRENT_USER becomes the hive.
        SetUpPathVariables();

        std::string root;
        if (!UserFilesRoot(root)) return;
        std::wstring hivePath;
        Utf8ToWide(hivePath, root + "Cloud\\hkcu.hive");
        HKEY hive = nullptr;
        if (RegLoadAppKeyW(hivePath.c_str(), &hive, KEY_ALL_ACCESS, 0, 0) != ERROR_SUCCESS || !hive) return;
        // Some systems report success and hand out a key that answers nothing; the game is better off on the real
        // registry than on a dead one.
        if (RegQueryInfoKeyW(hive, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS) {
            DebugPrint("The registry hive %s loaded as a key that does not answer; the registry is not redirected\n",
                       (root + "Cloud\\hkcu.hive").c_str());
            return;
        }
        HiveKey = hive;
    } catch (...) {  // no memory inside process attach
        return;
    }
    InstallRegistryHooks();
}

}  // namespace tevra
