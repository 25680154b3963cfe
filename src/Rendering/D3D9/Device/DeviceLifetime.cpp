// The identity and life of the device: interfaces, references and the questions about its state.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Direct3D/AdapterTables.h"

namespace tevra {

namespace {
constexpr UINT AnnouncedTextureMemory = 0xFCE00000;
}  // namespace

bool CloudDirect3DDevice9::ReleaseObjectHold()
{
    if (objectHolds == 0) return false;
    return --objectHolds == 0 && gameReferences == 0;
}

void FreeDevice(CloudDirect3DDevice9* device)
{
    device->FinalRelease();
}

HRESULT CloudDirect3DDevice9::QueryInterface(REFIID interfaceId, void** out)
{
    if (!out) return E_POINTER;
    DeviceLockGuard guard(lock);
    if (interfaceId == __uuidof(IUnknown) || interfaceId == __uuidof(IDirect3DDevice9) ||
        (extended && interfaceId == __uuidof(IDirect3DDevice9Ex))) {
        ++gameReferences;
        *out = static_cast<IDirect3DDevice9Ex*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOTIMPL;
}

ULONG CloudDirect3DDevice9::AddRef()
{
    DeviceLockGuard guard(lock);
    return ++gameReferences;
}

// The device goes when the game holds neither it nor any object it made (see D3D9Object).
ULONG CloudDirect3DDevice9::Release()
{
    ULONG left;
    bool last;
    {
        DeviceLockGuard guard(lock);
        if (gameReferences == 0) return 0;
        left = --gameReferences;
        last = left == 0 && objectHolds == 0;
    }
    if (last) FinalRelease();
    return left;
}

HRESULT CloudDirect3DDevice9::TestCooperativeLevel()
{
    return S_OK;
}

UINT CloudDirect3DDevice9::GetAvailableTextureMem()
{
    return AnnouncedTextureMemory;
}

HRESULT CloudDirect3DDevice9::EvictManagedResources()
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::GetDirect3D(IDirect3D9** out)
{
    if (!out) return E_POINTER;
    DeviceLockGuard guard(lock);
    parent->AddRef();
    *out = parent.Get();
    return S_OK;
}

HRESULT CloudDirect3DDevice9::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = DeviceCaps();
    return S_OK;
}

HRESULT CloudDirect3DDevice9::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* out)
{
    if (!out) return D3DERR_INVALIDCALL;
    DeviceLockGuard guard(lock);
    *out = creationParameters;
    return S_OK;
}

// A reset changes nothing: the device has no lost state and keeps its swap chain.
HRESULT CloudDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS*)
{
    return S_OK;
}

HRESULT CloudDirect3DDevice9::CheckDeviceState(HWND)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DDevice9::ResetEx(D3DPRESENT_PARAMETERS*, D3DDISPLAYMODEEX*)
{
    return E_NOTIMPL;
}

}  // namespace tevra
