// The device's surface factories: render targets, depth-stencil surfaces and offscreen plain surfaces.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"

namespace tevra {

namespace {

// Writes the out pointer on both paths: the surface for a success code, null for a failure, so a
// caller that overlooks the HRESULT finds null instead of a stale pointer. The result passes
// through unchanged. It dereferences out without a test, so each factory must have refused a null
// out first.
HRESULT HandOut(HRESULT result, CloudDirect3DSurface9* surface, IDirect3DSurface9** out)
{
    *out = SUCCEEDED(result) ? surface : nullptr;
    return result;
}

}  // namespace

// Makes the surface with usage 0; CreateRenderTargetEx differs only in forwarding the caller's
// usage. The trailing HANDLE* is unnamed and ignored, so no shared handle is ever opened or
// returned.
HRESULT CloudDirect3DDevice9::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                                 D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL lockable,
                                                 IDirect3DSurface9** out, HANDLE*)
{
    // Tested before the lock because it needs no device state, and because HandOut writes through
    // out even when creation fails.
    if (!out) return E_POINTER;
    // The guard lives until the function returns, so it spans both the creation and the hand-out.
    DeviceLockGuard guard(lock);
    CloudDirect3DSurface9* surface = nullptr;
    HRESULT result = CloudDirect3DSurface9::CreateRenderTarget(this, width, height, format, multiSample, quality,
                                                               lockable, 0, &surface);
    return HandOut(result, surface, out);
}

HRESULT CloudDirect3DDevice9::CreateRenderTargetEx(UINT width, UINT height, D3DFORMAT format,
                                                   D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL lockable,
                                                   IDirect3DSurface9** out, HANDLE*, DWORD usage)
{
    if (!out) return E_POINTER;
    DeviceLockGuard guard(lock);
    CloudDirect3DSurface9* surface = nullptr;
    // The usage flags go on as given; nothing is added or masked here, unlike in
    // CreateOffscreenPlainSurfaceEx.
    HRESULT result = CloudDirect3DSurface9::CreateRenderTarget(this, width, height, format, multiSample, quality,
                                                               lockable, usage, &surface);
    return HandOut(result, surface, out);
}

// Same sequence as the render-target factories, but the BOOL is the discard flag and takes the
// place that lockable has there.
HRESULT CloudDirect3DDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                        D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                                        IDirect3DSurface9** out, HANDLE*)
{
    if (!out) return E_POINTER;
    DeviceLockGuard guard(lock);
    CloudDirect3DSurface9* surface = nullptr;
    HRESULT result = CloudDirect3DSurface9::CreateDepthStencil(this, width, height, format, multiSample, quality,
                                                               discard, 0, &surface);
    return HandOut(result, surface, out);
}

HRESULT CloudDirect3DDevice9::CreateDepthStencilSurfaceEx(UINT width, UINT height, D3DFORMAT format,
                                                          D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                                          IDirect3DSurface9** out, HANDLE*, DWORD usage)
{
    if (!out) return E_POINTER;
    DeviceLockGuard guard(lock);
    CloudDirect3DSurface9* surface = nullptr;
    HRESULT result = CloudDirect3DSurface9::CreateDepthStencil(this, width, height, format, multiSample, quality,
                                                               discard, usage, &surface);
    return HandOut(result, surface, out);
}

// The pool parameter is unnamed and has no effect: a request for D3DPOOL_SYSTEMMEM makes the same
// kind of surface as one for D3DPOOL_DEFAULT.
HRESULT CloudDirect3DDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL,
                                                          IDirect3DSurface9** out, HANDLE*)
{
    if (!out) return E_POINTER;
    DeviceLockGuard guard(lock);
    CloudDirect3DSurface9* surface = nullptr;
    // Offscreen surfaces have no multisampling parameters, so none and quality 0 are fixed here.
    // They are created with render-target usage although the caller never asked for it.
    HRESULT result = CloudDirect3DSurface9::Create(this, width, height, format, D3DMULTISAMPLE_NONE, 0,
                                                   D3DUSAGE_RENDERTARGET, &surface);
    return HandOut(result, surface, out);
}

HRESULT CloudDirect3DDevice9::CreateOffscreenPlainSurfaceEx(UINT width, UINT height, D3DFORMAT format, D3DPOOL,
                                                            IDirect3DSurface9** out, HANDLE*, DWORD usage)
{
    if (!out) return E_POINTER;
    DeviceLockGuard guard(lock);
    CloudDirect3DSurface9* surface = nullptr;
    // The render-target bit is added to whatever the caller passes: usage 0 becomes 0x1, and
    // D3DUSAGE_RESTRICTED_CONTENT (0x800) becomes 0x801.
    HRESULT result = CloudDirect3DSurface9::Create(this, width, height, format, D3DMULTISAMPLE_NONE, 0,
                                                   usage | D3DUSAGE_RENDERTARGET, &surface);
    return HandOut(result, surface, out);
}

}  // namespace tevra
