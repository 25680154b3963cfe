#pragma once
// Routines on the device state record: the Direct3D 9 defaults, the texture-stage and sampler stores (samplers are
// kept directly as Direct3D 11 descriptions), the filter mapping and the matrix product of MultiplyTransform.

#include "Rendering/D3D9/Device/DeviceStateRecord.h"

#include <d3d11.h>
#include <d3d9.h>

namespace tevra {

// out = a x b for row-major matrices; out must be neither a nor b.
D3DMATRIX* MatrixMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);

// D3DERR_INVALIDCALL for a stage of 16 or more and for a type outside the 18 stored states.
HRESULT GetTextureStageStateValue(const DeviceStateRecord& state, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                  DWORD* value);
HRESULT SetTextureStageStateValue(DeviceStateRecord& state, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);

// D3DERR_INVALIDCALL for a sampler of 16 or more and for a type outside D3DSAMP_ADDRESSU to D3DSAMP_DMAPOFFSET.
HRESULT SetSamplerStateValue(DeviceStateRecord& state, DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
HRESULT GetSamplerStateValue(const DeviceStateRecord& state, DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value);

D3D11_FILTER FilterFromD3D9(DWORD magnification, DWORD minification, DWORD mip);

// The Direct3D 9 default state; every object reference is dropped.
void SetDefaultDeviceState(DeviceStateRecord& state);

}  // namespace tevra
