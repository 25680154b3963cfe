#pragma once
// The mouse device of every variant: three axes and eight buttons read from the virtual input state's mouse. The
// player's mouse reaches the game as window messages and raw input; this device takes no records.

#include "Input/DirectInput/CloudDirectInputDeviceBase.h"
#include "Input/DirectInput/MouseDevice.h"

namespace tevra {

template <int W, typename D>
class CloudDirectInputMouseBase : public CloudDirectInputDeviceBase<W, D> {
public:
    CloudDirectInputMouseBase() : CloudDirectInputDeviceBase<W, D>(DescribeMouse()) {}

    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override
    {
        ExclusiveSlimLock held(this->lock);
        return ReadMouseState(this->dataFormat.Entries(), size, data);
    }

protected:
    DeviceObjectTable GetObjectTable() const override { return MouseObjectTable(); }
};

}  // namespace tevra
