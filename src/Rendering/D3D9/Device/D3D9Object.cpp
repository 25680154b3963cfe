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

void D3D9Object::AddInternalRef()
{
    bool held = HoldsOwner();
    ++internalReferences;
    if (!held && HoldsOwner()) owner->AddInternalRef();
}

ULONG D3D9Object::AddGameRef()
{
    bool held = HoldsOwner();
    if (gameReferences++ == 0 && device) device->HoldForObject();
    if (!held && HoldsOwner()) owner->AddInternalRef();
    return gameReferences;
}

// The object may go here, and after it its container and then its device: the pointers are taken first.
ULONG D3D9Object::ReleaseGameRef(CloudDirect3DDevice9** deviceToFree)
{
    if (gameReferences == 0) return 0;
    bool held = HoldsOwner();
    uint32_t left = --gameReferences;
    if (left != 0) return left;
    CloudDirect3DDevice9* heldDevice = device;
    D3D9Object* heldOwner = held && !HoldsOwner() ? owner : nullptr;
    if (internalReferences == 0) delete this;
    if (heldOwner) heldOwner->ReleaseInternalRef();
    if (heldDevice && heldDevice->ReleaseObjectHold() && deviceToFree) *deviceToFree = heldDevice;
    return 0;
}

// The owner may go here too, and take this object with it, so nothing of this object is read after it is dropped.
void D3D9Object::ReleaseInternalRef()
{
    if (internalReferences == 0) return;
    bool held = HoldsOwner();
    --internalReferences;
    D3D9Object* heldOwner = held && !HoldsOwner() ? owner : nullptr;
    if (internalReferences == 0 && gameReferences == 0) delete this;
    if (heldOwner) heldOwner->ReleaseInternalRef();
}

// Only the device's own objects are adopted, while the device is held by its maker.
void D3D9Object::AdoptAsInternal()
{
    AddInternalRef();
    ReleaseGameRef(nullptr);
}

void D3D9Object::SetOwner(D3D9Object* newOwner, bool heldByOwner)
{
    D3D9Object* old = HoldsOwner() ? owner : nullptr;
    owner = newOwner;
    ownerReferences = heldByOwner ? 1 : 0;
    if (HoldsOwner()) owner->AddInternalRef();
    if (old) old->ReleaseInternalRef();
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
