// Methods that do nothing here: scenes need no bracketing, and the rest is not supported.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"

namespace tevra {

// Neither surface is looked at and no lock is taken, since no device state is read or changed. The
// same holds for the other methods here that answer E_NOTIMPL.
HRESULT CloudDirect3DDevice9::UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*)
{
    return E_NOTIMPL;
}

// Keeps no record of an open scene, so nested calls, or an EndScene without a BeginScene, also
// succeed.
HRESULT CloudDirect3DDevice9::BeginScene()
{
    return S_OK;
}

HRESULT CloudDirect3DDevice9::EndScene()
{
    return S_OK;
}

// The pass count behind the pointer is not written, so a caller must test the HRESULT before
// reading it.
HRESULT CloudDirect3DDevice9::ValidateDevice(DWORD*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*,
                                              DWORD)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::DeletePatch(UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::SetConvolutionMonoKernel(UINT, UINT, float*, float*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::ComposeRects(IDirect3DSurface9*, IDirect3DSurface9*, IDirect3DVertexBuffer9*, UINT,
                                           IDirect3DVertexBuffer9*, D3DCOMPOSERECTSOP, INT, INT)
{
    return E_NOTIMPL;
}

// Leaves the caller's INT as it was; SetGPUThreadPriority stores nothing that could be read back.
HRESULT CloudDirect3DDevice9::GetGPUThreadPriority(INT*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::SetGPUThreadPriority(INT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::WaitForVBlank(UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::CheckResourceResidency(IDirect3DResource9**, UINT32)
{
    return E_NOTIMPL;
}

// The requested latency is dropped, not remembered, and GetMaximumFrameLatency likewise leaves its
// output alone.
HRESULT CloudDirect3DDevice9::SetMaximumFrameLatency(UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetMaximumFrameLatency(UINT*)
{
    return E_NOTIMPL;
}

// Neither the mode nor the rotation is filled in.
HRESULT CloudDirect3DDevice9::GetDisplayModeEx(UINT, D3DDISPLAYMODEEX*, D3DDISPLAYROTATION*)
{
    return E_NOTIMPL;
}

}  // namespace tevra
