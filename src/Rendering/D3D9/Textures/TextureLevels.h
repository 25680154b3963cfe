#pragma once
// Level counts and sizes shared by the texture kinds.

#include <cstdint>

namespace tevra {

// 2D and cube textures up to 8192 texels a side, volume textures up to 2048.
inline constexpr uint32_t MaxTextureLevels = 14;
inline constexpr uint32_t MaxVolumeLevels = 12;

// A full chain for the largest dimension: floor(log2(largest)) + 1, 0 for 0.
inline uint32_t FullChainLevels(uint32_t largest)
{
    uint32_t levels = 0;
    while (largest) {
        ++levels;
        largest >>= 1;
    }
    return levels;
}

inline uint32_t LevelSize(uint32_t size, uint32_t level)
{
    uint32_t shifted = level < 32 ? size >> level : 0;
    return shifted ? shifted : 1;
}

}  // namespace tevra
