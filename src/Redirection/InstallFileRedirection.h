#pragma once
// File redirection: what the game writes under the user's folders goes into the player's own tree. Set up once,
// inside process attach.

namespace tevra {

// Set by the set-up when any rule list is configured, and the file replacements then go in; detach writes the "ok"
// marker when it is set.
extern bool FileRedirectionActive;

// Builds the rule list from Cloud.FileHook.RawFilteredPaths, TempFilteredPaths and CloudFilteredPaths, stores the user
// files root for the markers and, when any list is configured, installs the file replacements.
void InstallFileRedirection();

}  // namespace tevra
