#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"

namespace tevra {

HRESULT CloudDirect3DDevice9::GetDisplayMode(UINT, D3DDISPLAYMODE*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9**)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetSwapChain(UINT, IDirect3DSwapChain9**)
{
    return E_NOTIMPL;
}

UINT CloudDirect3DDevice9::GetNumberOfSwapChains()
{
    return 0;
}

HRESULT CloudDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const RGNDATA*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetRasterStatus(UINT, D3DRASTER_STATUS*)
{
    return E_NOTIMPL;
}

void CloudDirect3DDevice9::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) {}

void CloudDirect3DDevice9::GetGammaRamp(UINT, D3DGAMMARAMP*) {}

HRESULT CloudDirect3DDevice9::GetFrontBufferData(UINT, IDirect3DSurface9*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*,
                                          D3DTEXTUREFILTERTYPE)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::ColorFill(IDirect3DSurface9*, const RECT*, D3DCOLOR)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::PresentEx(const RECT*, const RECT*, HWND, const RGNDATA*, DWORD)
{
    return E_NOTIMPL;
}

}  // namespace tevra
