#pragma once
// The canned adapter that the game sees in place of a real one: its description, its one output, what each format
// supports, and the display modes of that output. Everything is answered in the game process from these tables;
// none of it reaches the command stream.

#include "Rendering/DXGI/DxgiFormatInfo.h"

#include <dxgi.h>

#include <cstdint>
#include <span>

namespace tevra {

// Words per format: [0] the D3D11_FORMAT_SUPPORT bits, [1] the D3D11_FORMAT_SUPPORT2 bits, [2 + n] the number of
// multisample quality levels for n samples (n = 0 to 32).
constexpr uint32_t FormatCapsWords = 35;
constexpr uint32_t FormatCapsQualityBase = 2;
constexpr uint32_t MaxFormatCapsSamples = FormatCapsWords - FormatCapsQualityBase - 1;

struct GpuAdapterRecord {
    DXGI_ADAPTER_DESC adapter;
    DXGI_OUTPUT_DESC output;
    uint32_t formatCaps[DxgiFormatCount][FormatCapsWords];
};
static_assert(sizeof(GpuAdapterRecord) == 14400);

// The adapter record that every adapter and output proxy answers from.
const GpuAdapterRecord& CannedAdapterRecord();

// The device's capability answers, 0 for a format past the table and for a sample count above 32.
uint32_t CannedFormatSupport(uint32_t format);
uint32_t CannedFormatSupport2(uint32_t format);
uint32_t CannedMultisampleQualityLevels(uint32_t format, uint32_t sampleCount);

// The output's display modes: groups of twelve sizes, one group for each of seven formats, unsorted.
constexpr uint32_t DisplayModesPerFormat = 12;
constexpr uint32_t DisplayModeCount = 84;
std::span<const DXGI_MODE_DESC> DisplayModeTable();
// The group of format; empty when the table has none.
std::span<const DXGI_MODE_DESC> DisplayModesOf(DXGI_FORMAT format);

}  // namespace tevra
