#include "Common/Utility/JsonInteger.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tevra::json {

std::string& Integer::Serialize(std::string& out, bool, uint32_t) const
{
    char text[16];
    auto [end, error] = std::to_chars(text, text + sizeof(text), value);
    out.append(text, end);
    return out;
}

const char* Integer::Parse(const char* text, uint32_t)
{
    if (std::strncmp(text, "null", 4) == 0) {
        value = 0;
        return text + 4;
    }
    const char* end = text;
    while ((*end >= '0' && *end <= '9') || *end == '-' || *end == 'n') ++end;
    // The decimal conversion stops at the first character that does not fit ("12-3" is 12) and clamps at the
    // 32-bit limits, as it does where long is 32 bits wide.
    long long number = std::strtoll(std::string(text, end).c_str(), nullptr, 10);
    if (number > std::numeric_limits<int32_t>::max()) number = std::numeric_limits<int32_t>::max();
    if (number < std::numeric_limits<int32_t>::min()) number = std::numeric_limits<int32_t>::min();
    value = static_cast<int32_t>(number);
    return end;
}

std::unique_ptr<Value> Integer::Clone() const
{
    return std::make_unique<Integer>(value);
}

}  // namespace tevra::json
