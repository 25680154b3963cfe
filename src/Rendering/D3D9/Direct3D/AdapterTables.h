#pragma once
// The one adapter that the emulation presents: its identity, display modes, capabilities and the answers to every
// format question. Fixed tables, the same for every object and call.

#include <windows.h>

#include <d3d9.h>

#include <cstdint>
#include <span>

namespace tevra {

const D3DADAPTER_IDENTIFIER9& AdapterIdentifier();
const D3DDISPLAYMODE& CurrentDisplayMode();
std::span<const D3DDISPLAYMODE> DisplayModes();
const D3DCAPS9& DeviceCaps();

// Index lookups; a value not in the list gets the list's length, which no table answers for.
uint32_t FormatIndex(D3DFORMAT format);
uint32_t AdapterFormatIndex(D3DFORMAT format);
uint32_t ResourceTypeIndex(D3DRESOURCETYPE type);
inline constexpr uint32_t FormatCount = 55;
inline constexpr uint32_t AdapterFormatCount = 4;
inline constexpr uint32_t ResourceTypeCount = 5;

// Back-buffer format indexes for an adapter format index, windowed or not.
uint64_t BackBufferSupport(uint32_t adapterFormat, bool windowed);
// Quality levels of a format index and multisample type; 0xFFFF for unsupported.
uint32_t MultisampleQualityLevels(uint32_t format, D3DMULTISAMPLE_TYPE type);
// The usage mask (bits as in UsageBit) of a format index for a resource type index.
uint16_t FormatSupport(uint32_t format, uint32_t resourceType);
// The bit of one usage flag in a support mask; 13 for flags the table does not know.
uint32_t UsageBit(DWORD usage);
// Target format indexes that a source format index converts to.
uint64_t ConversionTargets(uint32_t format);

}  // namespace tevra
