#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"

namespace tevra {

HRESULT CloudDirect3DDevice9::SetVertexShaderConstantF(UINT, const float*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetVertexShaderConstantF(UINT, float*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::SetVertexShaderConstantI(UINT, const int*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetVertexShaderConstantI(UINT, int*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::SetVertexShaderConstantB(UINT, const BOOL*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetVertexShaderConstantB(UINT, BOOL*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::SetPixelShaderConstantF(UINT, const float*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetPixelShaderConstantF(UINT, float*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::SetPixelShaderConstantI(UINT, const int*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetPixelShaderConstantI(UINT, int*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::SetPixelShaderConstantB(UINT, const BOOL*, UINT)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetPixelShaderConstantB(UINT, BOOL*, UINT)
{
    return E_NOTIMPL;
}

}  // namespace tevra
