#include "Redirection/PathVariables.h"

namespace tevra {

std::wstring ReplacePathVariables(std::wstring text, const PathVariables& variables)
{
    for (const PathVariable& variable : variables) {
        if (variable.name.empty()) continue;
        for (size_t at = text.find(variable.name); at != std::wstring::npos;
             at = text.find(variable.name, at + variable.value.size())) {
            text.replace(at, variable.name.size(), variable.value);
        }
    }
    return text;
}

}  // namespace tevra
