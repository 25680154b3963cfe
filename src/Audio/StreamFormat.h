#pragma once
// The parts of a wave format that the capture chain looks at, in a form free of the system's headers so that the
// filters can be built and tested anywhere. The Core Audio side fills it from the game's WAVEFORMATEXTENSIBLE.

#include <array>
#include <cstdint>

namespace tevra {

constexpr uint16_t WaveFormatPcm = 0x0001;
constexpr uint16_t WaveFormatIeeeFloat = 0x0003;
constexpr uint16_t WaveFormatExtensible = 0xFFFE;

// Sub-format GUIDs as they lie in memory (Data1, Data2 and Data3 little-endian, then Data4).
using FormatGuid = std::array<uint8_t, 16>;
constexpr FormatGuid SubFormatPcm = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr FormatGuid SubFormatIeeeFloat = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct StreamFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    FormatGuid subFormat{};  // meaningful for WaveFormatExtensible only
};

}  // namespace tevra
