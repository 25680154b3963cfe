#pragma once
// Byte-wise comparison of 16-byte units on vectors. Every load is unaligned: an update's bytes come from the game's
// memory or from a received block, which is only 4-byte aligned, and the result must not depend on where they lie.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tevra {

// Bit i is set when a[i] == b[i], for the 16 bytes at a and b.
inline uint32_t EqualByteMask(const uint8_t* a, const uint8_t* b)
{
#if defined(__SSE2__)
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
#else
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i) mask |= uint32_t(a[i] == b[i]) << i;
    return mask;
#endif
}

inline bool Equal16(const uint8_t* a, const uint8_t* b)
{
    return EqualByteMask(a, b) == 0xFFFF;
}

// Whether the 64 bytes at a and b are equal: four units in one test, for the long unchanged stretches.
inline bool Equal64(const uint8_t* a, const uint8_t* b)
{
#if defined(__SSE2__)
    __m128i e0 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
    __m128i e1 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16)));
    __m128i e2 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 32)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 32)));
    __m128i e3 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 48)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 48)));
    __m128i all = _mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3));
    return _mm_movemask_epi8(all) == 0xFFFF;
#else
    return std::memcmp(a, b, 64) == 0;
#endif
}

}  // namespace tevra
