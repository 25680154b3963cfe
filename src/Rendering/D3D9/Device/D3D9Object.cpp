#include "Rendering/D3D9/Device/D3D9Object.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Device/D3D9ComObject.h"

namespace tevra {

D3D9Object::D3D9Object(CloudDirect3DDevice9* device) : device(device)
{
    if (device) device->HoldForObject();
}

DeviceLock& D3D9Object::Lock() const
{
    return device->Lock();
}

void D3D9Object::HoldOwners()
{
    if (device) device->HoldForObject();
    if (owner) owner->AddInternalRef();
}

bool D3D9Object::DropOwners(CloudDirect3DDevice9* device, D3D9Object* owner)
{
    if (owner) owner->ReleaseInternalRef();
    return device && device->ReleaseObjectHold();
}

ULONG D3D9Object::AddGameRef()
{
    if (gameReferences++ == 0) HoldOwners();
    return gameReferences;
}

// The object may go here, and after it its container and then its device: the pointers are taken first.
ULONG D3D9Object::ReleaseGameRef(CloudDirect3DDevice9** deviceToFree)
{
    if (gameReferences == 0) return 0;
    uint32_t left = --gameReferences;
    if (left != 0) return left;
    CloudDirect3DDevice9* heldDevice = device;
    D3D9Object* heldOwner = owner;
    if (internalReferences == 0) delete this;
    if (DropOwners(heldDevice, heldOwner) && deviceToFree) *deviceToFree = heldDevice;
    return 0;
}

void D3D9Object::ReleaseInternalRef()
{
    if (internalReferences == 0) return;
    if (--internalReferences == 0 && gameReferences == 0) delete this;
}

// Only the device's own objects are adopted, while the device is held by its maker.
void D3D9Object::AdoptAsInternal()
{
    ++internalReferences;
    ReleaseGameRef(nullptr);
}

void D3D9Object::SetOwner(D3D9Object* newOwner)
{
    if (newOwner == owner) return;
    if (gameReferences != 0 && newOwner) newOwner->AddInternalRef();
    D3D9Object* old = owner;
    owner = newOwner;
    if (gameReferences != 0 && old) old->ReleaseInternalRef();
}

HRESULT GetDeviceOf(const D3D9Object& object, IDirect3DDevice9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    CloudDirect3DDevice9* device = object.Device();
    device->AddRef();
    *out = device;
    return D3D_OK;
}

}  // namespace tevra
