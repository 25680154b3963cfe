#include "Rendering/D3D9/Device/BackBufferSize.h"

#include "Utility/PropertyStore.h"

#include <cstdlib>

namespace tevra {

namespace {

// Like the C library's decimal conversion, without its undefined overflow: blanks, a sign, then digits.
uint32_t LeadingNumber(const char* text)
{
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        if (value > 16384) return 0;  // no swap chain is that large
    }
    return negative ? 0 : static_cast<uint32_t>(value);
}

}  // namespace

BackBufferSize ParseBackBufferSize(const std::string& text)
{
    size_t x = text.find('x');
    if (x == std::string::npos) return {};
    BackBufferSize size{LeadingNumber(text.substr(0, x).c_str()), LeadingNumber(text.c_str() + x + 1)};
    if (size.width == 0 || size.height == 0) return {};
    return size;
}

BackBufferSize ConfiguredBackBufferSize()
{
    std::string text;
    return ParseBackBufferSize(GetStringProperty(text, "Cloud.GPU.BackBufferSize", "0x0"));
}

}  // namespace tevra
