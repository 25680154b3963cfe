#pragma once
// The keyboard device of every variant. Its state is the virtual key flags at the moment of the call, so it holds
// none of its own; it is the one device that buffers: a key record becomes an item when the data format names the key.

#include "Input/DirectInput/CloudDirectInputDeviceBase.h"
#include "Input/DirectInput/KeyboardDevice.h"

namespace tevra {

template <typename Derived, int W, typename D>
class CloudDirectInputKeyboardBase : public CloudDirectInputDeviceBase<Derived, W, D> {
public:
    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override
    {
        ExclusiveSlimLock held(this->lock);
        return ReadKeyboardState(this->dataFormat.Entries(), size, data);
    }

protected:
    CloudDirectInputKeyboardBase()  // NOLINT(bugprone-crtp-constructor-accessibility)
        : CloudDirectInputDeviceBase<Derived, W, D>(DescribeKeyboard())
    {
    }

    bool AcceptEvent(const InputEvent& event) override { return IsKeyboardEvent(event); }
    bool MakeBufferedItem(const InputEvent& event, DIDEVICEOBJECTDATA& item) override
    {
        return MakeKeyboardItem(this->dataFormat.Entries(), event, item);
    }
    DeviceObjectTable GetObjectTable() const override { return KeyboardObjectTable(); }
};

}  // namespace tevra
