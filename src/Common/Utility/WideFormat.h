#pragma once
// Every wide printf format of the library goes through here, with Microsoft's meaning of the conversions: %s is a
// wide string and %S a narrow one, so that format texts stand as written.

#include <cstdarg>
#include <cstddef>
#include <string>

namespace tevra {

// Formats into buffer (count wide characters including the terminator); longer text is cut. Returns the length
// written, without the terminator.
size_t FormatWideV(wchar_t* buffer, size_t count, const wchar_t* format, va_list arguments);
size_t FormatWide(wchar_t* buffer, size_t count, const wchar_t* format, ...);

// Formats text of any length.
std::wstring FormatWideStringV(const wchar_t* format, va_list arguments);
std::wstring FormatWideString(const wchar_t* format, ...);

}  // namespace tevra
