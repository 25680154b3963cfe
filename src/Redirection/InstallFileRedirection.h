#pragma once
// File redirection: what the game writes under the user's folders goes into the player's own tree. Set up once,
// inside process attach.

namespace tevra {

// True once the file replacements are installed; detach then writes the "ok" marker.
extern bool FileRedirectionActive;

// Builds the rule list from Cloud.FileHook.RawFilteredPaths, TempFilteredPaths and CloudFilteredPaths, stores the user
// files root for the markers and, when any list is configured, installs the file replacements.
void InstallFileRedirection();

}  // namespace tevra
