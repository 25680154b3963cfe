#pragma once
// The copies between buffers that also copy the game's shadows, so that the next update of the destination is coded
// against what the renderer's buffer now holds. The immediate context makes them when it sends a copy, a command
// list when it replays one.

#include <d3d11.h>

#include <cstdint>

namespace tevra {

// Whether a copy may be sent at all: both resources of one kind, buffers of one size for a whole copy, and a
// region inside both buffers (or a texture box that is not empty). A copy that fails this sends nothing.
bool CopyResourceIsValid(ID3D11Resource* destination, ID3D11Resource* source);
bool CopyRegionIsValid(ID3D11Resource* destination, uint32_t dstX, ID3D11Resource* source, const D3D11_BOX* box);

// The shadow side of the copies; a destination whose shadow cannot follow is marked as diverged.
void CopyBufferShadow(ID3D11Resource* destination, ID3D11Resource* source);
void CopyBufferShadowRegion(ID3D11Resource* destination, uint32_t dstX, ID3D11Resource* source, const D3D11_BOX* box);

}  // namespace tevra
