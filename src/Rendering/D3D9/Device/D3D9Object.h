#pragma once
// The counts of every emulated Direct3D 9 object. The game's references (AddRef and Release) and the references
// that the device, a container or a state block keeps (internal ones) are counted apart: while the game holds an
// object, the object keeps its device alive, but what the device itself keeps alive does not keep the device alive,
// or a device and its bindings would never be freed. A level, face, volume or back buffer keeps its container alive
// while anything but the container itself holds it (the game, a device slot, a state block), so that its pointer
// to the container stays good. An object goes when both counts are 0; a device goes when the game holds neither it
// nor any of its objects.

#include <windows.h>

#include <cstdint>

namespace tevra {

class CloudDirect3DDevice9;
class DeviceLock;

class D3D9Object {
public:
    D3D9Object(const D3D9Object&) = delete;
    D3D9Object& operator=(const D3D9Object&) = delete;

    void AddInternalRef();
    void ReleaseInternalRef();

    // Turns the creation reference into an internal one, for objects that the device makes for itself.
    void AdoptAsInternal();

    CloudDirect3DDevice9* Device() const { return device; }
    uint32_t GameReferences() const { return gameReferences; }

protected:
    // Starts with one game reference, which holds the device.
    explicit D3D9Object(CloudDirect3DDevice9* device);
    virtual ~D3D9Object() = default;

    ULONG AddGameRef();
    // When the last game reference of the last object of a device goes, deviceToFree receives the device, which
    // the caller frees once it has left the device lock.
    ULONG ReleaseGameRef(CloudDirect3DDevice9** deviceToFree);

    // The container that the object keeps alive while anything else holds it (a texture for its levels); null for
    // none. heldByOwner: the container keeps one internal reference to the object, which does not count.
    void SetOwner(D3D9Object* newOwner, bool heldByOwner);
    D3D9Object* Owner() const { return owner; }

    DeviceLock& Lock() const;

private:
    // Whether the references other than the owner's own keep the owner alive.
    bool HoldsOwner() const { return owner && gameReferences + internalReferences > ownerReferences; }

    CloudDirect3DDevice9* device;
    D3D9Object* owner = nullptr;
    // Changed under the device lock; plain counts, since without a lock the game calls from one thread.
    uint32_t gameReferences = 1;
    uint32_t internalReferences = 0;
    uint32_t ownerReferences = 0;  // the internal references that the owner itself keeps
};

}  // namespace tevra
