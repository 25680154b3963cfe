#pragma once
// Loading the property tree at start-up from the first properties file that reads and parses.

#include <optional>
#include <string>

namespace tevra {

// Tries, in this order: the file named by TEVRA_CONFIG; the executable's path with ".exe" replaced by
// ".CloudProperties.json"; CloudProperties.json in the executable's folder; CloudProperties.json in the current
// folder. The first that parses becomes the tree, whatever its type, and the result is true. A file that exists but
// does not parse is passed over with one debug line naming it. With none, the tree is an empty object and the
// result is false.
bool LoadProperties();

// The whole file as text, read in text mode (CR LF reads as LF); nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const wchar_t* path);

}  // namespace tevra
