#pragma once
// Text helpers that every room shares: printf-style formatting into std::string, rate and number texts, an
// ASCII-only lower-case copy, and UTF-8 / UTF-16 conversion. Each writes into out and returns it. Nothing here
// depends on the process's locale.

#include <cstdint>
#include <string>

namespace tevra {

// printf-style formatting of any length. An encoding error in the arguments gives an empty string.
std::string& FormatString(std::string& out, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

// A rate in powers of 1024 with two decimals: "1.50 Kbps", "1024.00 bps" (a quotient of exactly 1.0 stays in the
// smaller unit), up to "Ebps".
std::string& FormatBitrate(std::string& out, double bitsPerSecond);

// The decimal digits of value, no sign, padding or separators.
std::string& FormatUInt64(std::string& out, uint64_t value);

// A float as a default-formatted stream writes it, printf's "%g" with six significant digits ("12.5", "0.333333",
// "1.23457e+06"), always with '.' as its mark.
std::string& FormatFloat(std::string& out, float value);

// A copy of in with A to Z turned into a to z; every other byte, UTF-8 included, unchanged.
std::string& ToLowerCopy(std::string& out, const std::string& in);

// UTF-8 to UTF-16, up to the first zero character; invalid sequences become U+FFFD. Empty when the system cannot
// convert the text.
std::wstring& Utf8ToWide(std::wstring& out, const std::string& in);

// UTF-16 to UTF-8; lone surrogates become U+FFFD. Empty when in is empty or the system cannot convert it.
std::string& WideToUtf8(std::string& out, const std::wstring& in);

}  // namespace tevra
