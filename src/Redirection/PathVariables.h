#pragma once
// The names that patterns and destinations may use for folders that differ between users and machines, such as
// "<Documents>", and their replacement.

#include <string>
#include <vector>

namespace tevra {

struct PathVariable {
    std::wstring name;
    std::wstring value;
};

using PathVariables = std::vector<PathVariable>;

// Every occurrence of each name, exactly and case included, replaced by its value. The variables apply in list order,
// so a value inserted by one is seen by the later ones; the search for a name goes on behind the value inserted for
// it, so a value that contains its own name is inserted once.
std::wstring ReplacePathVariables(std::wstring text, const PathVariables& variables);

}  // namespace tevra
