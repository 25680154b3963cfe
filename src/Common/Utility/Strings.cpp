// Formatting and case folding; free of windows.h so that it builds and is tested natively too.
#include "Common/Utility/Strings.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace tevra {

std::string& FormatString(std::string& out, const char* format, ...)
{
    // Most texts fit the stack buffer; a longer one is formatted a second time straight into out.
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    if (length < 0) {
        out.clear();
    } else if (static_cast<size_t>(length) < sizeof(buffer)) {
        out.assign(buffer, static_cast<size_t>(length));
    } else {
        out.resize(static_cast<size_t>(length));
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    return out;
}

std::string& FormatBitrate(std::string& out, double bitsPerSecond)
{
    static constexpr const char* units[] = {"bps", "Kbps", "Mbps", "Gbps", "Tbps", "Pbps", "Ebps"};
    constexpr size_t unitCount = sizeof(units) / sizeof(units[0]);
    size_t unit = 0;
    double value = bitsPerSecond;
    while (unit + 1 < unitCount && value * (1.0 / 1024.0) > 1.0) {
        value *= 1.0 / 1024.0;
        ++unit;
    }
    // to_chars, not printf: the decimal mark must not follow the game's locale.
    char digits[512];  // room for the largest double in fixed notation
    auto result = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, 2);
    out.assign(digits, result.ptr);
    out += ' ';
    out += units[unit];
    return out;
}

std::string& FormatUInt64(std::string& out, uint64_t value)
{
    char digits[20];
    auto result = std::to_chars(digits, digits + sizeof(digits), value);
    out.assign(digits, result.ptr);
    return out;
}

std::string& FormatFloat(std::string& out, float value)
{
    char text[32];
    auto result = std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::general, 6);
    out.assign(text, result.ptr);
    return out;
}

std::string& ToLowerCopy(std::string& out, const std::string& in)
{
    out = in;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace tevra
