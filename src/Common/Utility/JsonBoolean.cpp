#include "Common/Utility/JsonBoolean.h"

#include <cstring>

namespace tevra::json {

std::string& Boolean::Serialize(std::string& out, bool, uint32_t) const
{
    out += value ? "true" : "false";
    return out;
}

const char* Boolean::Parse(const char* text, uint32_t)
{
    const char* end = std::strchr(text, 'e');
    if (!end) return nullptr;
    if (*text == 'T' || *text == 't')
        value = true;
    else if (*text == 'F' || *text == 'f')
        value = false;
    else
        return nullptr;
    return end + 1;
}

std::unique_ptr<Value> Boolean::Clone() const
{
    return std::make_unique<Boolean>(value);
}

}  // namespace tevra::json
