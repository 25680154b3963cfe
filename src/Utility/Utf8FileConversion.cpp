#include "Utility/Utf8FileConversion.h"

#include <cstdint>

namespace tevra {

std::codecvt_base::result Utf8FileConversion::do_out(std::mbstate_t&, const wchar_t* from, const wchar_t* fromEnd,
                                                     const wchar_t*& fromNext, char* to, char* toEnd,
                                                     char*& toNext) const
{
    while (from < fromEnd) {
        uint32_t code = static_cast<uint16_t>(*from);
        size_t used = 1;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (from + 1 == fromEnd) break;  // the pair's second half comes with the next piece
            uint32_t low = static_cast<uint16_t>(from[1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                used = 2;
            } else {
                code = 0xFFFD;
            }
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        char bytes[4];
        size_t count;
        if (code < 0x80) {
            bytes[0] = static_cast<char>(code);
            count = 1;
        } else if (code < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (code >> 6));
            bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
            count = 2;
        } else if (code < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (code >> 12));
            bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
            count = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (code >> 18));
            bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
            count = 4;
        }
        if (static_cast<size_t>(toEnd - to) < count) break;
        for (size_t i = 0; i < count; ++i) *to++ = bytes[i];
        from += used;
    }
    fromNext = from;
    toNext = to;
    return from == fromEnd ? ok : partial;
}

std::codecvt_base::result Utf8FileConversion::do_in(std::mbstate_t&, const char* from, const char*,
                                                    const char*& fromNext, wchar_t* to, wchar_t*,
                                                    wchar_t*& toNext) const
{
    // Log files are only written.
    fromNext = from;
    toNext = to;
    return error;
}

}  // namespace tevra
