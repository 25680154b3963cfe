#pragma once
// One setter and one getter for each Direct3D 9 render state, indexed by its number. A state with a Direct3D 11
// counterpart is converted at once into the blend, depth-stencil or rasterizer description of the device state and
// marks it dirty; the next draw makes the state object. Every other state is kept as given, for GetRenderState and
// state blocks.

#include <cstdint>

namespace tevra {

struct DeviceStateRecord;

inline constexpr uint32_t RenderStateCount = 210;

// False for a value that the state's conversion table does not hold; nothing is stored then.
using RenderStateSetter = bool (*)(DeviceStateRecord& state, uint32_t value);
// False when there is nothing to read back; the result is then left as it was.
using RenderStateGetter = bool (*)(const DeviceStateRecord& state, uint32_t* value);

// Null for numbers that are no Direct3D 9 render state, and for every number of 210 or more.
RenderStateSetter FindRenderStateSetter(uint32_t state);
RenderStateGetter FindRenderStateGetter(uint32_t state);

}  // namespace tevra
