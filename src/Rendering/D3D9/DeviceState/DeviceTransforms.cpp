// Transforms, viewport, material, lights, clip planes, clip status and the scissor rectangle: stored for the next
// draw, or recorded while a state block records.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/StateBlocks/CloudDirect3DStateBlock9.h"

#include <cmath>
#include <cstring>

namespace tevra {
namespace {

// Guards the three transform methods, which use the value directly as an index into
// state.transforms. It accepts view (2), projection (3), the texture matrices (16 to 23) and the
// world matrices from 256 up to TransformCount - 1. Values such as 24 or 255 are refused.
bool IsValidTransform(uint32_t state)
{
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION || (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
           (state >= 256 && state < TransformCount);
}

// World matrices 1 to 255 bypass recording.
bool IsRecordableTransform(uint32_t state)
{
    // The value 256 is the first world matrix. A value of 257 passes IsValidTransform but not this
    // test, so its matrix changes the current state even while a block records.
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION || (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
           state == 256;
}

// Row by column product with a on the left; swapping the arguments gives a different matrix. The
// result is built in its own variable, so the caller may then overwrite either operand with it.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            out.m[i][j] = sum;
        }
    return out;
}

// Viewport numbers from the game reach integers clamped (NaN as 0).
DWORD FloatToDword(float value)
{
    // Written as a negated comparison because every comparison with NaN is false: NaN lands here
    // together with negative numbers such as -3.5.
    if (!(value >= 0.0f)) return 0;
    // 4294967040 is the largest float below 2^32. Converting a float outside the range of DWORD is
    // undefined, so the top of the range is answered before the cast.
    if (value >= 4294967040.0f) return UINT32_MAX;
    return static_cast<DWORD>(value);
}

}  // namespace

HRESULT CloudDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    // Held until return, so the test for a recording block and the write that follows it happen
    // under one lock. The other methods below start the same way.
    DeviceLockGuard guard(lock);
    uint32_t index = static_cast<uint32_t>(type);
    if (!matrix || !IsValidTransform(index)) return D3DERR_INVALIDCALL;
    // A recorded matrix goes to the block alone; the current one stays as it was, and GetTransform
    // keeps returning it.
    if (recordingStateBlock && IsRecordableTransform(index)) {
        recordingStateBlock->Record(StateGroup::Transform, index, matrix, sizeof(D3DMATRIX));
        return D3D_OK;
    }
    state.transforms[index] = *matrix;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix)
{
    DeviceLockGuard guard(lock);
    uint32_t index = static_cast<uint32_t>(type);
    if (!matrix || !IsValidTransform(index)) return D3DERR_INVALIDCALL;
    *matrix = state.transforms[index];
    return D3D_OK;
}

// Direct3D 9 multiplies the given matrix on the left of the current one.
HRESULT CloudDirect3DDevice9::MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    DeviceLockGuard guard(lock);
    uint32_t index = static_cast<uint32_t>(type);
    if (!matrix || !IsValidTransform(index)) return D3DERR_INVALIDCALL;
    // The right operand is the current matrix, also while a block records. With Direct3D's row
    // vectors this applies the given matrix first: a translation given over a current scale moves
    // the vertex, then scales it.
    D3DMATRIX product = Multiply(*matrix, state.transforms[index]);
    if (recordingStateBlock && IsRecordableTransform(index)) {
        recordingStateBlock->Record(StateGroup::Transform, index, &product, sizeof(product));
        return D3D_OK;
    }
    state.transforms[index] = product;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport)
{
    DeviceLockGuard guard(lock);
    if (!viewport) return D3DERR_INVALIDCALL;
    // The block gets the viewport in its Direct3D 9 form, before the conversion to floats below,
    // and neither the context nor the dirty flag is touched.
    if (recordingStateBlock) {
        recordingStateBlock->Record(StateGroup::Viewport, 0, viewport, sizeof(*viewport));
        return D3D_OK;
    }
    // Direct3D 11 keeps the rectangle as floats, which hold whole numbers exactly up to 16777216,
    // so usual sizes come back unchanged from GetViewport.
    state.viewport = D3D11_VIEWPORT{static_cast<float>(viewport->X),
                                    static_cast<float>(viewport->Y),
                                    static_cast<float>(viewport->Width),
                                    static_cast<float>(viewport->Height),
                                    viewport->MinZ,
                                    viewport->MaxZ};
    // Unlike the transforms, which are only stored, the viewport reaches the context at once.
    context->RSSetViewports(1, &state.viewport);
    state.shaderGlobalsDirty = true;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport)
{
    DeviceLockGuard guard(lock);
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = D3DVIEWPORT9{FloatToDword(state.viewport.TopLeftX),
                             FloatToDword(state.viewport.TopLeftY),
                             FloatToDword(state.viewport.Width),
                             FloatToDword(state.viewport.Height),
                             state.viewport.MinDepth,
                             state.viewport.MaxDepth};
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetMaterial(const D3DMATERIAL9* material)
{
    DeviceLockGuard guard(lock);
    if (!material) return D3DERR_INVALIDCALL;
    if (recordingStateBlock)
        recordingStateBlock->Record(StateGroup::Material, 0, material, sizeof(*material));
    else
        state.material = *material;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetMaterial(D3DMATERIAL9* material)
{
    DeviceLockGuard guard(lock);
    if (!material) return D3DERR_INVALIDCALL;
    *material = state.material;
    return D3D_OK;
}

// Direct3D 9 allows any light index; the eight that the fixed-function stage could use are kept, and the others are
// accepted without effect.
HRESULT CloudDirect3DDevice9::SetLight(DWORD index, const D3DLIGHT9* light)
{
    DeviceLockGuard guard(lock);
    if (!light) return D3DERR_INVALIDCALL;
    // Tested after the null check, so a null light fails for any index, and before both branches,
    // so neither the block nor the array sees an index past the end.
    if (index >= MaxLights) return D3D_OK;
    if (recordingStateBlock)
        recordingStateBlock->Record(StateGroup::Light, index, light, sizeof(*light));
    else
        state.lights[index] = *light;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetLight(DWORD index, D3DLIGHT9* light)
{
    DeviceLockGuard guard(lock);
    if (!light) return D3DERR_INVALIDCALL;
    // SetLight kept nothing for such an index, so the caller gets a zeroed light and success.
    if (index >= MaxLights) {
        *light = D3DLIGHT9{};
        return D3D_OK;
    }
    *light = state.lights[index];
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::LightEnable(DWORD index, BOOL enable)
{
    DeviceLockGuard guard(lock);
    if (index >= MaxLights) return D3D_OK;
    if (recordingStateBlock)
        recordingStateBlock->Record(StateGroup::LightEnable, index, &enable, sizeof(enable));
    else
        state.lightEnable[index] = static_cast<uint32_t>(enable);
    // The value is kept as given, not reduced to 0 or 1: enabling with 5 makes GetLightEnable
    // return 5.
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetLightEnable(DWORD index, BOOL* enable)
{
    DeviceLockGuard guard(lock);
    if (!enable) return D3DERR_INVALIDCALL;
    *enable = index < MaxLights ? static_cast<BOOL>(state.lightEnable[index]) : FALSE;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetClipPlane(DWORD index, const float* plane)
{
    DeviceLockGuard guard(lock);
    // The index is tested before the pointer here, while GetClipPlane tests the pointer first;
    // with both wrong, the two return different error codes.
    if (index >= MaxClipPlanes) return E_INVALIDARG;
    if (!plane) return D3DERR_INVALIDCALL;
    // The size comes from the stored plane, so the caller must supply that many bytes, the four
    // floats of a Direct3D 9 plane.
    if (recordingStateBlock)
        recordingStateBlock->Record(StateGroup::ClipPlane, index, plane, sizeof(state.clipPlanes[index]));
    else
        std::memcpy(state.clipPlanes[index], plane, sizeof(state.clipPlanes[index]));
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetClipPlane(DWORD index, float* plane)
{
    DeviceLockGuard guard(lock);
    if (!plane) return E_POINTER;
    if (index >= MaxClipPlanes) return E_INVALIDARG;
    std::memcpy(plane, state.clipPlanes[index], sizeof(state.clipPlanes[index]));
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetClipStatus(const D3DCLIPSTATUS9* status)
{
    DeviceLockGuard guard(lock);
    if (!status) return D3DERR_INVALIDCALL;
    // There is no recording branch: the clip status is stored directly even while a block records.
    state.clipStatus = *status;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetClipStatus(D3DCLIPSTATUS9* status)
{
    DeviceLockGuard guard(lock);
    if (!status) return E_POINTER;
    *status = state.clipStatus;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetScissorRect(const RECT* rect)
{
    DeviceLockGuard guard(lock);
    // A null pointer counts as an empty rectangle, settled before the branch so that recording and
    // direct storing treat it alike.
    RECT stored = rect ? *rect : RECT{};
    if (recordingStateBlock) {
        recordingStateBlock->Record(StateGroup::ScissorRect, 0, &stored, sizeof(stored));
        return D3D_OK;
    }
    state.scissorRect = stored;
    // The context is not called here; the flag marks the new rectangle as pending. A recorded
    // rectangle leaves it alone because the current one has not changed.
    state.scissorDirty = true;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetScissorRect(RECT* rect)
{
    DeviceLockGuard guard(lock);
    if (!rect) return E_POINTER;
    *rect = state.scissorRect;
    return D3D_OK;
}

}  // namespace tevra
