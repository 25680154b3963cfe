// Free of windows.h; the CRC-32C step is the SSE4.2 instruction (reflected polynomial 0x82F63B78, no inversions).
#include "Redirection/RedirectFolderHash.h"

#include <nmmintrin.h>

namespace tevra {
namespace {

// Byte k of the text in UTF-16LE. wchar_t is 16 bits on Windows and 32 natively; only the low 16 bits are a unit.
uint8_t Utf16LeByte(std::wstring_view text, size_t k)
{
    uint32_t unit = static_cast<uint32_t>(text[k / 2]) & 0xFFFF;
    return static_cast<uint8_t>(k % 2 == 0 ? unit : unit >> 8);
}

}  // namespace

[[gnu::target("sse4.2")]] uint64_t RedirectFolderHash(std::wstring_view text)
{
    const size_t bytes = text.size();  // N bytes of the 2N: the hash's defined oddity
    uint64_t state = RedirectFolderHashSeed;
    size_t k = 0;
    for (; k + 4 <= bytes; k += 4) {
        uint32_t group = 0;
        for (size_t i = 0; i < 4; ++i) group |= static_cast<uint32_t>(Utf16LeByte(text, k + i)) << (8 * i);
        uint64_t low = _mm_crc32_u32(static_cast<uint32_t>(state), group);
        state = (state & 0xFFFFFFFF00000000ull) | low;
        state = (state >> 16) | (state << 48);
    }
    uint32_t low = static_cast<uint32_t>(state);
    for (; k < bytes; ++k) low = _mm_crc32_u8(low, Utf16LeByte(text, k));
    return (state & 0xFFFFFFFF00000000ull) | low;
}

}  // namespace tevra
