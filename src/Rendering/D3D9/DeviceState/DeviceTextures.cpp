// Textures, texture-stage and sampler states, palettes, render targets and the depth-stencil surface.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/DeviceState/EmulatedObject.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"
#include "Rendering/D3D9/StateBlocks/CloudDirect3DStateBlock9.h"
#include "Rendering/D3D9/States/DeviceStateUtilities.h"
#include "Rendering/D3D9/Textures/CloudDirect3DBaseTexture9.h"

#include <cstring>

namespace tevra {
namespace {

// Displacement-map and vertex-texture samplers, which the emulation does not have.
constexpr DWORD SpecialSamplerBit = 0x100;

}  // namespace

// Stages with the special bit are refused: D3DVERTEXTEXTURESAMPLER0 is 257, and 257 & 0x100 is not
// zero. Other stages past the range succeed with a null texture, whereas SetTexture refuses them.
HRESULT CloudDirect3DDevice9::GetTexture(DWORD stage, IDirect3DBaseTexture9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    if (stage & SpecialSamplerBit) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (stage >= MaxSamplers) return D3D_OK;
    // The slot holds the emulation's base class, so the public interface is reached by a
    // dynamic_cast from the complete object. The caller gets its own reference.
    if (CloudDirect3DBaseTexture9* texture = state.textures[stage].Get()) {
        *out = dynamic_cast<IDirect3DBaseTexture9*>(&texture->Object());
        (*out)->AddRef();
    }
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    DeviceLockGuard guard(lock);
    if (stage & SpecialSamplerBit) return D3DERR_INVALIDCALL;
    if (stage >= MaxSamplers) return D3DERR_INVALIDCALL;
    auto* emulated = EmulatedAs<CloudDirect3DBaseTexture9>(texture);
    // Two views of one texture are needed: the typed pointer for use and the D3D9Object that
    // carries the internal reference count. InternalRef keeps both, hence the two-argument Set
    // below.
    D3D9Object* object = EmulatedObject(texture);
    if (recordingStateBlock) {
        recordingStateBlock->RecordPointer(StateGroup::Texture, stage, texture, object);
        return D3D_OK;
    }
    state.textures[stage].Set(emulated, object);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    DeviceLockGuard guard(lock);
    if (!value) return E_POINTER;
    // An out-of-range stage is no error here: the call succeeds and the caller's value stays as it
    // was. SetTextureStageState refuses the same stage.
    if (stage < MaxTextureStages) GetTextureStageStateValue(state, stage, type, value);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    DeviceLockGuard guard(lock);
    if (stage >= MaxTextureStages) return D3DERR_INVALIDCALL;
    if (recordingStateBlock) {
        // The key packs the type into the upper 16 bits and the stage into the lower:
        // D3DTSS_COLORARG1 (2) on stage 1 gives 0x20001. The range test above keeps the stage from
        // spilling into the type.
        recordingStateBlock->Record(StateGroup::TextureStageState, static_cast<uint32_t>(type) << 16 | stage, &value,
                                    sizeof(value));
        return D3D_OK;
    }
    SetTextureStageStateValue(state, stage, type, value);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    DeviceLockGuard guard(lock);
    if (!value) return E_POINTER;
    // As with texture stages, a sampler outside the range leaves the value untouched and still
    // succeeds.
    if (sampler < MaxSamplers) GetSamplerStateValue(state, sampler, type, value);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    DeviceLockGuard guard(lock);
    if ((sampler & SpecialSamplerBit) || sampler >= MaxSamplers) return D3DERR_INVALIDCALL;
    if (recordingStateBlock) {
        // Same packing as for texture stages: D3DSAMP_MAGFILTER (5) on sampler 3 gives 0x50003.
        recordingStateBlock->Record(StateGroup::SamplerState, static_cast<uint32_t>(type) << 16 | sampler, &value,
                                    sizeof(value));
        return D3D_OK;
    }
    SetSamplerStateValue(state, sampler, type, value);
    // Marked for this sampler alone, and even when the value did not change. A recorded call
    // returns earlier and marks nothing.
    state.samplerDirty[sampler] = true;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetPaletteEntries(UINT number, const PALETTEENTRY* entries)
{
    DeviceLockGuard guard(lock);
    if (!entries) return E_POINTER;
    if (number >= PaletteCount) return D3DERR_INVALIDCALL;
    Palette palette;
    // Always reads all 256 entries of 4 bytes, 1024 bytes in total, so the caller's array must be
    // at least that long.
    std::memcpy(palette.data(), entries, sizeof(palette));
    try {
        // Storing a number for the first time allocates a map node, which can throw.
        state.palettes.Set(number, palette);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetPaletteEntries(UINT number, PALETTEENTRY* entries)
{
    DeviceLockGuard guard(lock);
    if (!entries) return E_POINTER;
    if (number >= PaletteCount) return D3DERR_INVALIDCALL;
    // Writes a full 1024 bytes. A palette that was never set succeeds as well and gives the filler
    // bytes.
    std::memcpy(entries, state.palettes.Get(number).data(), sizeof(Palette));
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetCurrentTexturePalette(UINT number)
{
    DeviceLockGuard guard(lock);
    if (recordingStateBlock)
        recordingStateBlock->Record(StateGroup::TexturePalette, 0, &number, sizeof(number));
    else
        state.currentTexturePalette = number;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetCurrentTexturePalette(UINT* number)
{
    DeviceLockGuard guard(lock);
    if (!number) return E_POINTER;
    *number = state.currentTexturePalette;
    return D3D_OK;
}

// Has no recording branch, so targets change at once even while a state block records.
HRESULT CloudDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* target)
{
    DeviceLockGuard guard(lock);
    // Slot 0 must always hold a target, so null is refused there; the other slots can be emptied
    // with null.
    if (index >= MaxRenderTargets || (index == 0 && !target)) return D3DERR_INVALIDCALL;
    auto* surface = EmulatedAs<CloudDirect3DSurface9>(target);
    // Setting the same surface again skips the dirty mark, but the viewport reset below still
    // runs.
    if (state.renderTargets[index].Get() != surface) {
        state.renderTargets[index].Set(surface);
        state.targetsDirty = true;
    }
    if (surface) {
        const D3DSURFACE_DESC& description = surface->Desc();
        // The viewport becomes the whole surface, whichever slot was set: 1280 by 720 gives 0, 0,
        // 1280, 720 with depth 0 to 1. A viewport chosen by the application must therefore be set
        // after the target.
        state.viewport = D3D11_VIEWPORT{
            0.0f, 0.0f, static_cast<float>(description.Width), static_cast<float>(description.Height), 0.0f, 1.0f};
        context->RSSetViewports(1, &state.viewport);
        state.shaderGlobalsDirty = true;
        // A new first target resets the scissor rectangle to the whole of it.
        if (index == 0) {
            state.scissorRect = RECT{0, 0, static_cast<LONG>(description.Width), static_cast<LONG>(description.Height)};
            state.scissorDirty = true;
        }
    }
    return D3D_OK;
}

// After the null test, out is cleared first, so every later failure returns null. An empty slot
// answers D3DERR_NOTFOUND, unlike an empty texture stage, which succeeds.
HRESULT CloudDirect3DDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index >= MaxRenderTargets) return D3DERR_INVALIDCALL;
    CloudDirect3DSurface9* surface = state.renderTargets[index].Get();
    if (!surface) return D3DERR_NOTFOUND;
    surface->AddRef();
    *out = surface;
    return D3D_OK;
}

// Null detaches the surface. Unlike SetRenderTarget, this leaves viewport and scissor rectangle
// alone.
HRESULT CloudDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9* target)
{
    DeviceLockGuard guard(lock);
    auto* surface = EmulatedAs<CloudDirect3DSurface9>(target);
    // Only a real change marks the targets dirty, so repeated calls with one surface cost no
    // rebinding.
    if (state.depthStencilSurface.Get() != surface) {
        state.depthStencilSurface.Set(surface);
        state.targetsDirty = true;
    }
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    *out = nullptr;
    CloudDirect3DSurface9* surface = state.depthStencilSurface.Get();
    if (!surface) return D3DERR_NOTFOUND;
    // The caller owns this reference and must release it.
    surface->AddRef();
    *out = surface;
    return D3D_OK;
}

}  // namespace tevra
