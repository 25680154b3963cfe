/*
 * Converts rows of pixels from several frame layouts to 8-bit RGBA. ConvertPixelRow copies or
 * swaps the common 8-bit layouts directly and takes the others one pixel at a time, using
 * BytesPerPixel as the source step. Packed integer channels are rescaled to 0 to 255, while half
 * floats are clamped and their colour is encoded as sRGB. No state is kept between calls.
 */
#include "Rendering/LocalRenderer/Encoding/FramePixels.h"

#include <cmath>
#include <cstring>

namespace tevra {
namespace {

uint16_t Load16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// The copy through memcpy allows a source address that is not a multiple of 4.
uint32_t Load32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// Scales an n-bit channel to 8 bits with rounding.
uint8_t Expand(uint32_t value, uint32_t bits)
{
    // For 5 bits the maximum is 31, and half of it is added for rounding: 16 becomes (4080 + 15) /
    // 31 = 132, and 31 becomes 255.
    uint32_t maximum = (1u << bits) - 1;
    return uint8_t((value * 255 + maximum / 2) / maximum);
}

// Splits the value into 1 sign, 5 exponent and 10 mantissa bits. For 0x3C00 the exponent is 15 and
// the mantissa 0, which gives 1024 * 2^-10 = 1.
float HalfToFloat(uint16_t half)
{
    uint32_t sign = half >> 15, exponent = (half >> 10) & 0x1F, mantissa = half & 0x3FF;
    float magnitude;
    if (exponent == 0) {
        // Zero and the subnormal values have no implied leading bit; their step is 2^-24.
        magnitude = std::ldexp(float(mantissa), -24);
    } else if (exponent == 31) {
        magnitude = mantissa ? 0.0f : INFINITY;  // NaN shows as black
    } else {
        // The 0x400 restores the implied leading bit. The mantissa is then an integer scaled by
        // 1024, so the exponent bias of 15 grows to 25.
        magnitude = std::ldexp(float(mantissa | 0x400), int(exponent) - 25);
    }
    return sign ? -magnitude : magnitude;
}

uint8_t LinearToSrgb8(float linear)
{
    // Written as a negated comparison so that NaN, like zero and negative values, gives 0.
    // Infinity is caught by the next test, before the conversion to an integer.
    if (!(linear > 0.0f)) return 0;
    if (linear >= 1.0f) return 255;
    // The sRGB curve is linear near black and a power above that: 0.5 encodes to about 0.735,
    // which is stored as 188.
    float encoded = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return uint8_t(encoded * 255.0f + 0.5f);
}

// Scales without the sRGB curve, for alpha: 0.5 becomes 128, where LinearToSrgb8 gives 188.
uint8_t Unit8(float value)
{
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

}  // namespace

// A result of 0 marks a layout that cannot be converted.
size_t BytesPerPixel(FramePixelLayout layout)
{
    switch (layout) {
    case FramePixelLayout::Rgba8:
    case FramePixelLayout::Bgra8:
    case FramePixelLayout::Bgrx8:
    case FramePixelLayout::Rgb10A2:
        return 4;
    case FramePixelLayout::Rgba16Unorm:
    case FramePixelLayout::Rgba16Float:
        return 8;
    case FramePixelLayout::B5G6R5:
    case FramePixelLayout::B5G5R5A1:
    case FramePixelLayout::B4G4R4A4:
        return 2;
    case FramePixelLayout::Unsupported:
        break;
    }
    return 0;
}

// Reads width times BytesPerPixel bytes and writes width * 4 bytes, in the order red, green, blue,
// alpha. The rows must not overlap, since memcpy is used. An unsupported layout leaves the target
// untouched.
void ConvertPixelRow(FramePixelLayout layout, const uint8_t* source, uint8_t* target, uint32_t width)
{
    if (layout == FramePixelLayout::Rgba8) {
        std::memcpy(target, source, size_t(width) * 4);
        return;
    }
    if (layout == FramePixelLayout::Bgra8 || layout == FramePixelLayout::Bgrx8) {
        // Red and blue exchanged a word at a time, which the compiler vectorises.
        uint32_t alpha = layout == FramePixelLayout::Bgrx8 ? 0xFF000000u : 0;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t value = Load32(source + 4 * size_t(x));
            // The bytes 10 20 30 40 (hex) load as 0x40302010. Green and alpha stay, the outer two
            // colours change places, and 0x40102030 is stored as 30 20 10 40.
            value = (value & 0xFF00FF00u) | ((value >> 16) & 0xFFu) | ((value & 0xFFu) << 16) | alpha;
            std::memcpy(target + 4 * size_t(x), &value, 4);
        }
        return;
    }
    size_t stride = BytesPerPixel(layout);
    for (uint32_t x = 0; x < width; ++x, source += stride, target += 4) {
        switch (layout) {
        case FramePixelLayout::Rgba8:
            std::memcpy(target, source, 4);
            break;
        case FramePixelLayout::Bgra8:
        case FramePixelLayout::Bgrx8:
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            target[3] = layout == FramePixelLayout::Bgra8 ? source[3] : 255;
            break;
        case FramePixelLayout::Rgb10A2: {
            uint32_t value = Load32(source);
            target[0] = Expand(value & 0x3FF, 10);
            target[1] = Expand((value >> 10) & 0x3FF, 10);
            target[2] = Expand((value >> 20) & 0x3FF, 10);
            // The two alpha bits 0, 1, 2 and 3 become 0, 85, 170 and 255.
            target[3] = Expand(value >> 30, 2);
            break;
        }
        case FramePixelLayout::Rgba16Unorm:
            // Adding 32767, half the divisor, rounds to nearest: 32768 becomes 128. The largest
            // product, 65535 * 255, still fits 32 bits.
            for (int c = 0; c < 4; ++c) target[c] = uint8_t((uint32_t(Load16(source + 2 * c)) * 255 + 32767) / 65535);
            break;
        case FramePixelLayout::Rgba16Float:
            for (int c = 0; c < 3; ++c) target[c] = LinearToSrgb8(HalfToFloat(Load16(source + 2 * c)));
            // Alpha is a coverage value and not a light level, so it skips the sRGB curve.
            target[3] = Unit8(HalfToFloat(Load16(source + 6)));
            break;
        case FramePixelLayout::B5G6R5: {
            uint16_t value = Load16(source);
            // Red is in the top five bits and blue in the lowest five: 0xF800 is pure red. Green
            // has six bits and so its own maximum of 63.
            target[0] = Expand(value >> 11, 5);
            target[1] = Expand((value >> 5) & 0x3F, 6);
            target[2] = Expand(value & 0x1F, 5);
            target[3] = 255;
            break;
        }
        case FramePixelLayout::B5G5R5A1: {
            uint16_t value = Load16(source);
            target[0] = Expand((value >> 10) & 0x1F, 5);
            target[1] = Expand((value >> 5) & 0x1F, 5);
            target[2] = Expand(value & 0x1F, 5);
            // The single alpha bit is either fully opaque or fully transparent.
            target[3] = (value >> 15) ? 255 : 0;
            break;
        }
        case FramePixelLayout::B4G4R4A4: {
            uint16_t value = Load16(source);
            target[0] = Expand((value >> 8) & 0xF, 4);
            target[1] = Expand((value >> 4) & 0xF, 4);
            target[2] = Expand(value & 0xF, 4);
            // Alpha is the top nibble, above red, green and blue. A nibble of 8 becomes (2040 + 7)
            // / 15 = 136.
            target[3] = Expand(value >> 12, 4);
            break;
        }
        case FramePixelLayout::Unsupported:
            return;
        }
    }
}

}  // namespace tevra
