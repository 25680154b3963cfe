#pragma once
// The mouse device of every variant: three axes and eight buttons read from the virtual input state's mouse. The
// player's mouse reaches the game as window messages and raw input; this device takes no records.

#include "Input/DirectInput/CloudDirectInputDeviceBase.h"
#include "Input/DirectInput/MouseDevice.h"

namespace tevra {

template <typename Derived, int W, typename D>
class CloudDirectInputMouseBase : public CloudDirectInputDeviceBase<Derived, W, D> {
public:
    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override
    {
        ExclusiveSlimLock held(this->lock);
        return ReadMouseState(this->dataFormat.Entries(), size, data);
    }

protected:
    CloudDirectInputMouseBase()  // NOLINT(bugprone-crtp-constructor-accessibility)
        : CloudDirectInputDeviceBase<Derived, W, D>(DescribeMouse())
    {
    }

    DeviceObjectTable GetObjectTable() const override { return MouseObjectTable(); }
};

}  // namespace tevra
