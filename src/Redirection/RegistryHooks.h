#pragma once
// The 37 replacements of the advapi32 registry functions: wherever the game names HKEY_CURRENT_USER as the key to
// work on, the system function gets the player's hive instead, and the hive's key is never closed.

namespace tevra {

// Installs them all, in the table's order; each that cannot be found or hooked stays the system's. Run once, after
// HiveKey is set.
void InstallRegistryHooks();

}  // namespace tevra
