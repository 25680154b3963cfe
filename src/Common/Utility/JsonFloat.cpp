#include "Common/Utility/JsonFloat.h"

#include <charconv>

namespace tevra::json {

std::string& Float::Serialize(std::string& out, bool, uint32_t) const
{
    // Six decimals as "%f" gives them, but without the locale's decimal mark.
    char text[64];
    auto [end, error] =
        std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::fixed, 6);
    out.append(text, error == std::errc() ? end : text);
    return out;
}

const char* Float::Parse(const char* text, uint32_t)
{
    const char* end = text;
    while ((*end >= '0' && *end <= '9') || *end == '-' || *end == '.' || *end == 'n') ++end;
    double number = 0.0;
    if (std::from_chars(text, end, number).ec != std::errc()) number = 0.0;
    value = static_cast<float>(number);
    return end;
}

std::unique_ptr<Value> Float::Clone() const
{
    return std::make_unique<Float>(value);
}

}  // namespace tevra::json
