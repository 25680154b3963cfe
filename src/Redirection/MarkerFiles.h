#pragma once
// The marker files in the user files root: "lock" while saves are open, "ok" once the process has detached. They are
// written through the system functions past the file replacements, with no C stream: a marker is written under
// RedirectionLock, which a thread inside fopen must be able to take, and a pattern that covers the root must not move
// the marker.

#include <string>

namespace tevra {

// The root that the markers go to (UTF-8); empty when there is none. Set once by the file redirection set-up.
void StoreUserFilesRoot(const std::string& root);

// Creates or empties root + name and writes the name into it; false when there is no root or it cannot be written.
bool WriteMarkerFile(const char* name);

// Deletes root + "lock"; false when there is no root or it cannot be deleted.
bool RemoveLockMarker();

}  // namespace tevra
