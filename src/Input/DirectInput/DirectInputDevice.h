#pragma once
// What an object and the broadcast need of a device, whatever its kind: the device interface D of its variant, its
// instance record and its intake of the player's records. A device answers QueryInterface with D's id.

#include "Input/DirectInput/DirectInputInterfaces.h"
#include "Input/InputEvent.h"

#include <cstdint>

namespace tevra {

template <int W, typename D>
class DirectInputDevice : public D {
public:
    // The record that EnumDevices hands out; it never changes.
    virtual const DeviceInstanceRecord<W>& InstanceRecord() const = 0;

    // Takes one input record on the socket thread, stamped with its object's sequence number.
    virtual void OfferEventToDevice(const InputEvent& event, uint32_t sequence) = 0;

protected:
    ~DirectInputDevice() = default;
};

template <int W, typename D>
struct InterfaceId<DirectInputDevice<W, D>> {
    static const IID& Get() { return InterfaceId<D>::Get(); }
};

}  // namespace tevra
