#pragma once
// The texture palettes of one device.

#include <windows.h>

#include <array>
#include <cstdint>
#include <unordered_map>

namespace tevra {

inline constexpr uint32_t PaletteEntryCount = 256;
inline constexpr uint32_t PaletteCount = 65536;

using Palette = std::array<PALETTEENTRY, PaletteEntryCount>;

// A palette that was never set reads 0xCC in every byte; only palettes that were set take memory.
class PaletteStore {
public:
    const Palette& Get(uint32_t number) const;
    void Set(uint32_t number, const Palette& entries) { palettes[number] = entries; }
    void Clear() { palettes.clear(); }

private:
    std::unordered_map<uint32_t, Palette> palettes;
};

}  // namespace tevra
