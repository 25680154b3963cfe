// Methods of the drawing half of the device that are not built yet: each answers D3DERR_INVALIDCALL (or nothing)
// so that everything links. Entries leave this file as they are built.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Device/StateBlockRecording.h"

namespace tevra {

// State blocks
HRESULT RecordShaderConstants(CloudDirect3DStateBlock9*, ShaderConstantStage, ShaderConstantKind, UINT, const void*,
                              UINT)
{
    return D3D_OK;
}

// Cursor, dialog mode, software processing and N-patches

// Texture, buffer and query factories
HRESULT CloudDirect3DDevice9::CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                                  IDirect3DVolumeTexture9**, HANDLE*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**, HANDLE*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::UpdateTexture(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*)
{
    return D3DERR_INVALIDCALL;
}

// Render targets and depth-stencil surface
HRESULT CloudDirect3DDevice9::SetRenderTarget(DWORD, IDirect3DSurface9*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetRenderTarget(DWORD, IDirect3DSurface9**)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9**)
{
    return D3DERR_INVALIDCALL;
}

// Transforms, viewport, material, lights and clipping

// Render states

// State blocks

// Textures, texture stages, samplers and palettes
HRESULT CloudDirect3DDevice9::GetTexture(DWORD, IDirect3DBaseTexture9**)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetTexture(DWORD, IDirect3DBaseTexture9*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetPaletteEntries(UINT, const PALETTEENTRY*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetPaletteEntries(UINT, PALETTEENTRY*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetCurrentTexturePalette(UINT)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetCurrentTexturePalette(UINT*)
{
    return D3DERR_INVALIDCALL;
}

// Draws
HRESULT CloudDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT,
                                                     const void*, UINT)
{
    return D3DERR_INVALIDCALL;
}

// Vertex declarations and FVF
HRESULT CloudDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9**)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetFVF(DWORD)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetFVF(DWORD*)
{
    return D3DERR_INVALIDCALL;
}

// Shaders
HRESULT CloudDirect3DDevice9::CreateVertexShader(const DWORD*, IDirect3DVertexShader9**)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetVertexShader(IDirect3DVertexShader9**)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::CreatePixelShader(const DWORD*, IDirect3DPixelShader9**)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetPixelShader(IDirect3DPixelShader9*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetPixelShader(IDirect3DPixelShader9**)
{
    return D3DERR_INVALIDCALL;
}

// Streams and indices
HRESULT CloudDirect3DDevice9::SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetStreamSourceFreq(UINT, UINT)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetStreamSourceFreq(UINT, UINT*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetIndices(IDirect3DIndexBuffer9**)
{
    return D3DERR_INVALIDCALL;
}

}  // namespace tevra
