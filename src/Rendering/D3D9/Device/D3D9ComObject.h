#pragma once
// The COM side of every emulated Direct3D 9 object: AddRef and Release count the game's references under the
// device lock, and QueryInterface answers IUnknown and the listed interfaces. Any other id answers E_NOTIMPL and
// leaves the out pointer as it was, as the Direct3D 9 objects of this system always have.

#include "Common/Utility/ComObject.h"
#include "Rendering/D3D9/Device/D3D9Object.h"
#include "Rendering/D3D9/Device/DeviceLock.h"

#include <d3d9.h>

namespace tevra {

// The final release of a device that nothing holds any more.
void FreeDevice(CloudDirect3DDevice9* device);

template <typename Derived, typename Interface, typename... OtherInterfaces>
class D3D9ComObject : public Interface, public D3D9Object {
public:
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        DeviceLockGuard guard(Lock());
        return AddGameRef();
    }

    // The object may go here; its device goes after the lock is left, when this was the last thing holding it.
    ULONG STDMETHODCALLTYPE Release() override
    {
        CloudDirect3DDevice9* deviceToFree = nullptr;
        ULONG left;
        {
            DeviceLockGuard guard(Lock());
            left = ReleaseGameRef(&deviceToFree);
        }
        if (deviceToFree) FreeDevice(deviceToFree);
        return left;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** out) override
    {
        if (!out) return E_POINTER;
        DeviceLockGuard guard(Lock());
        void* found = FindComInterface<Interface, OtherInterfaces...>(static_cast<Interface*>(this), interfaceId);
        if (!found) return E_NOTIMPL;
        AddGameRef();
        *out = found;
        return S_OK;
    }

protected:
    explicit D3D9ComObject(CloudDirect3DDevice9* device)
        : D3D9Object(device) {}  // NOLINT(bugprone-crtp-constructor-accessibility)
    ~D3D9ComObject() override = default;
};

// Hands the device to the game with a reference, for the GetDevice methods of every object.
HRESULT GetDeviceOf(const D3D9Object& object, IDirect3DDevice9** out);

}  // namespace tevra
