/*
 * Turns the raw bits of a float constant into HLSL source text through the charconv functions,
 * which ignore the locale.
 */
#include "Rendering/D3D9/Shaders/ShaderFloatText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tevra {

std::string ShaderFloatText(uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    char text[40];
    if (!std::isfinite(value)) {
        auto end = std::to_chars(text, text + sizeof(text), bits, 16).ptr;
        return "asfloat(0x" + std::string(text, end) + "u)";
    }
    auto end = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 6).ptr;
    float back = 0;
    std::from_chars(text, end, back);
    // Nine significant digits identify every finite float: 0.1f survives as 0.1, but 1/3 needs
    // 0.333333343.
    if (back != value) end = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 9).ptr;
    return std::string(text, end);
}

}  // namespace tevra
