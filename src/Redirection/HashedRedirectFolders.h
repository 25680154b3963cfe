#pragma once
// The Temp and Cloud rules: one folder below the user files root for each configured pattern, named by the pattern's
// hash, and "hashes.txt" beside them, which says which pattern each folder holds.

#include "Redirection/PathVariables.h"
#include "Redirection/RedirectionRule.h"

#include <string>

namespace tevra {

// Appends one rule for every string of the array at key (a dotted property key) to the rule list, with its folder
// below destination (UTF-8, ending in '\'), which must exist. A list with a string sets FileRedirectionActive, even
// when its folder is missing.
void HashedRedirectFolders(const char* key, const std::string& destination, const PathVariables& variables,
                           RedirectionKind kind);

}  // namespace tevra
