/*
 * The variadic functions only wrap their va_list counterparts, and the string form measures the
 * text first, then formats it through the buffer form.
 */
#include "Common/Utility/WideFormat.h"

#include <cstdio>
#include <vector>

// The runtime's own _vsnwprintf keeps Microsoft's meaning of %s and %S whatever printf flavour the C++ headers select.

namespace tevra {

size_t FormatWideV(wchar_t* buffer, size_t count, const wchar_t* format, va_list arguments)
{
    if (count == 0) return 0;
    // When the text fills or exceeds the room given, _vsnwprintf writes no terminator, so one
    // place is held back for it. With count 4, "abcd" returns a negative value, length becomes 3
    // and the buffer holds "abc".
    int written = _vsnwprintf(buffer, count - 1, format, arguments);
    size_t length = written < 0 ? count - 1 : static_cast<size_t>(written);
    buffer[length] = L'\0';
    return length;
}

size_t FormatWide(wchar_t* buffer, size_t count, const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    size_t length = FormatWideV(buffer, count, format, arguments);
    va_end(arguments);
    return length;
}

std::wstring FormatWideStringV(const wchar_t* format, va_list arguments)
{
    va_list measure;
    // Measuring consumes a va_list, so it works on a copy and leaves arguments intact for the
    // formatting pass.
    va_copy(measure, arguments);
    int length = _vscwprintf(format, measure);
    va_end(measure);
    if (length <= 0) return {};
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    FormatWideV(text.data(), text.size(), format, arguments);
    return std::wstring(text.data(), static_cast<size_t>(length));
}

std::wstring FormatWideString(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::wstring text = FormatWideStringV(format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace tevra
