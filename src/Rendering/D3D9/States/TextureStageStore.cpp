/*
 * Keeps the texture-stage states of each stage in a dense array of 18 values. Both accessors turn
 * the state type into a slot first and refuse what has none, so the array is not indexed with an
 * unchecked type.
 */
#include "Rendering/D3D9/States/DeviceStateUtilities.h"

namespace tevra {

namespace {

// The slot of each Direct3D 9 texture-stage state in a stage's 18 values; -1 for types that are not states.
constexpr int StageSlot(D3DTEXTURESTAGESTATETYPE type)
{
    // The Direct3D 9 numbers have gaps, hence the mapping: D3DTSS_CONSTANT is 32 but takes slot
    // 17. SetDefaultDeviceState writes these slots by number, so both must change together.
    switch (type) {
    case D3DTSS_COLOROP:
        return 0;
    case D3DTSS_COLORARG1:
        return 1;
    case D3DTSS_COLORARG2:
        return 2;
    case D3DTSS_ALPHAOP:
        return 3;
    case D3DTSS_ALPHAARG1:
        return 4;
    case D3DTSS_ALPHAARG2:
        return 5;
    case D3DTSS_BUMPENVMAT00:
        return 6;
    case D3DTSS_BUMPENVMAT01:
        return 7;
    case D3DTSS_BUMPENVMAT10:
        return 8;
    case D3DTSS_BUMPENVMAT11:
        return 9;
    case D3DTSS_TEXCOORDINDEX:
        return 10;
    case D3DTSS_BUMPENVLSCALE:
        return 11;
    case D3DTSS_BUMPENVLOFFSET:
        return 12;
    case D3DTSS_TEXTURETRANSFORMFLAGS:
        return 13;
    case D3DTSS_COLORARG0:
        return 14;
    case D3DTSS_ALPHAARG0:
        return 15;
    case D3DTSS_RESULTARG:
        return 16;
    case D3DTSS_CONSTANT:
        return 17;
    default:
        return -1;
    }
}

}  // namespace

HRESULT GetTextureStageStateValue(const DeviceStateRecord& state, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                  DWORD* value)
{
    int slot = StageSlot(type);
    if (stage >= MaxTextureStages || slot < 0 || !value) return D3DERR_INVALIDCALL;
    *value = state.textureStages[stage][slot];
    return D3D_OK;
}

HRESULT SetTextureStageStateValue(DeviceStateRecord& state, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    int slot = StageSlot(type);
    // The slot must be tested before use, as -1 would index in front of the stage's values.
    if (stage >= MaxTextureStages || slot < 0) return D3DERR_INVALIDCALL;
    state.textureStages[stage][slot] = value;
    return D3D_OK;
}

}  // namespace tevra
