/*
 * Looks up a palette by number without inserting anything: a missing number yields one shared
 * filler palette, built on first use.
 */
#include "Rendering/D3D9/Device/PaletteStore.h"

#include <cstring>

namespace tevra {

namespace {
Palette MakeUnsetPalette()
{
    Palette palette;
    std::memset(palette.data(), 0xCC, sizeof(palette));
    return palette;
}
}  // namespace

const Palette& PaletteStore::Get(uint32_t number) const
{
    static const Palette unset = MakeUnsetPalette();
    auto found = palettes.find(number);
    // Both results are references, so neither is copied; a stored one is valid only until Clear.
    return found == palettes.end() ? unset : found->second;
}

}  // namespace tevra
