// Methods of the drawing half of the device that are not built yet: each answers D3DERR_INVALIDCALL (or nothing)
// so that everything links. Entries leave this file as they are built.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"

namespace tevra {

// Shaders
HRESULT CloudDirect3DDevice9::CreateVertexShader(const DWORD*, IDirect3DVertexShader9**)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::CreatePixelShader(const DWORD*, IDirect3DPixelShader9**)
{
    return D3DERR_INVALIDCALL;
}

}  // namespace tevra
