#pragma once
// Registry redirection: the game's HKEY_CURRENT_USER is the player's own hive, "Cloud\hkcu.hive" below the user files
// root, loaded as an application hive. Set up once, inside process attach, before the file redirection.

#include <windows.h>

namespace tevra {

// The loaded hive's root key, or null. Set once before the replacements go in; open until the process ends.
extern HKEY HiveKey;

// Loads the hive and installs the registry replacements; without a root, or with a hive that does not load, nothing
// is replaced and the game works on the real HKEY_CURRENT_USER.
void InstallRegistryRedirection();

}  // namespace tevra
