// The device's shader methods: creation, and the vertex and pixel shader slots. The draw path makes the variants.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/DeviceState/EmulatedObject.h"
#include "Rendering/D3D9/Draw/DrawPath.h"
#include "Rendering/D3D9/ShaderObjects/CloudDirect3DPixelShader9.h"
#include "Rendering/D3D9/ShaderObjects/CloudDirect3DVertexShader9.h"
#include "Rendering/D3D9/StateBlocks/CloudDirect3DStateBlock9.h"

namespace tevra {

HRESULT CloudDirect3DDevice9::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    CloudDirect3DVertexShader9* made = nullptr;
    // Create clears made before anything else, so on failure the caller's pointer is set to null
    // and not left as it was.
    HRESULT result = CloudDirect3DVertexShader9::Create(this, function, &made);
    *out = made;
    return result;
}

HRESULT CloudDirect3DDevice9::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    CloudDirect3DPixelShader9* made = nullptr;
    // The pixel class accepts only streams whose version token has 0xFFFF in its high half; a
    // vertex shader's tokens are refused with D3DERR_INVALIDCALL.
    HRESULT result = CloudDirect3DPixelShader9::Create(this, function, &made);
    *out = made;
    return result;
}

HRESULT CloudDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9* shader)
{
    DeviceLockGuard guard(lock);
    auto* object = EmulatedAs<CloudDirect3DVertexShader9>(shader);
    // While a state block is being recorded, the call goes into the block alone and the device's
    // current shader stays in place.
    if (recordingStateBlock) {
        recordingStateBlock->RecordPointer(StateGroup::VertexShader, 0, shader, object);
        return D3D_OK;
    }
    state.vertexShader.Set(object);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetVertexShader(IDirect3DVertexShader9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return D3DERR_INVALIDCALL;
    CloudDirect3DVertexShader9* shader = state.vertexShader.Get();
    // The caller receives a reference of its own and must release it; with no shader set, the
    // answer is null and still D3D_OK.
    if (shader) shader->AddRef();
    *out = shader;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetPixelShader(IDirect3DPixelShader9* shader)
{
    DeviceLockGuard guard(lock);
    auto* object = EmulatedAs<CloudDirect3DPixelShader9>(shader);
    // Returning here also skips the unbinding below, since recording a null shader must not touch
    // the live context.
    if (recordingStateBlock) {
        recordingStateBlock->RecordPointer(StateGroup::PixelShader, 0, shader, object);
        return D3D_OK;
    }
    state.pixelShader.Set(object);
    if (!object) {
        // Direct3D 9 empties the pixel stage at once; the next draw then binds its own pixel shader again.
        context->PSSetShader(nullptr, nullptr, 0);
        // The draw path's record has to agree with the context, which now holds no pixel shader.
        // The draw path may not exist, hence the test.
        if (drawPath) drawPath->boundPixelShader = nullptr;
    }
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetPixelShader(IDirect3DPixelShader9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return D3DERR_INVALIDCALL;
    CloudDirect3DPixelShader9* shader = state.pixelShader.Get();
    // As with the vertex shader, the reference added here belongs to the caller.
    if (shader) shader->AddRef();
    *out = shader;
    return D3D_OK;
}

}  // namespace tevra
