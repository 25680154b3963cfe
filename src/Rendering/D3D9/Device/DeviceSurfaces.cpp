#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"

namespace tevra {

HRESULT CloudDirect3DDevice9::CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                 IDirect3DSurface9**, HANDLE*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                        IDirect3DSurface9**, HANDLE*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**, HANDLE*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::CreateRenderTargetEx(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                   IDirect3DSurface9**, HANDLE*, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::CreateOffscreenPlainSurfaceEx(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**,
                                                            HANDLE*, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::CreateDepthStencilSurfaceEx(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                          IDirect3DSurface9**, HANDLE*, DWORD)
{
    return E_NOTIMPL;
}

}  // namespace tevra
