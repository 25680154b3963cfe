// The Direct3D 9 entry points that a forwarding d3d9 library hands the game's calls to. Both start stage 2.

#include "Quorvel/Startup.h"
#include "Rendering/D3D9/Direct3D/CloudDirect3D9.h"

extern "C" {

IDirect3D9* WINAPI CloudDirect3DCreate9(UINT sdkVersion)
{
    tevra::EnsureDeferredInit();
    tevra::CloudDirect3D9* made = nullptr;
    if (FAILED(tevra::CloudDirect3D9::Create(sdkVersion, false, &made))) return nullptr;
    return made;
}

HRESULT WINAPI CloudDirect3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** out)
{
    tevra::EnsureDeferredInit();
    if (!out) return E_POINTER;
    *out = nullptr;
    tevra::CloudDirect3D9* made = nullptr;
    HRESULT result = tevra::CloudDirect3D9::Create(sdkVersion, true, &made);
    if (SUCCEEDED(result)) *out = made;
    return result;
}
}
