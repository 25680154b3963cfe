#pragma once
// The gamepad device of every variant: the player's controller (all four pads drive it) as a joystick state that
// each gamepad record replaces. It buffers nothing; the game reads its state and sets the range and dead zone of
// its axes.

#include "Input/DirectInput/CloudDirectInputDeviceBase.h"
#include "Input/DirectInput/GamepadAxisState.h"
#include "Input/DirectInput/GamepadDevice.h"

namespace tevra {

template <typename Derived, int W, typename D>
class CloudDirectInputGamepadBase : public CloudDirectInputDeviceBase<Derived, W, D> {
public:
    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override
    {
        ExclusiveSlimLock held(this->lock);
        return ReadGamepadState(this->dataFormat.Entries(), axes, size, data);
    }

    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID property, LPDIPROPHEADER header) override
    {
        if (!PropertyHeaderIsValid(header)) return E_INVALIDARG;
        ExclusiveSlimLock held(this->lock);
        if (std::optional<HRESULT> answer = GetGamepadProperty(property, header, axes)) return *answer;
        return GetDeviceProperty(property, header, this->buffer);
    }

    HRESULT STDMETHODCALLTYPE SetProperty(REFGUID property, LPCDIPROPHEADER header) override
    {
        if (!PropertyHeaderIsValid(header)) return E_INVALIDARG;
        ExclusiveSlimLock held(this->lock);
        if (std::optional<HRESULT> answer = SetGamepadProperty(property, header, axes, this->dataFormat.Entries())) {
            return *answer;
        }
        return SetDeviceProperty(property, header, this->buffer);
    }

protected:
    CloudDirectInputGamepadBase()  // NOLINT(bugprone-crtp-constructor-accessibility)
        : CloudDirectInputDeviceBase<Derived, W, D>(DescribeGamepad())
    {
    }

    // Called under the device's lock by the broadcast.
    bool AcceptEvent(const InputEvent& event) override
    {
        if (!IsGamepadEvent(event)) return false;
        axes.ConvertGamepadToJoystickState(event.gamepad.pad);
        return true;
    }
    void OnDataFormatSet(StoredDataFormat& format) override { NumberAnyInstanceEntries(format.Entries()); }
    DeviceObjectTable GetObjectTable() const override { return GamepadObjectTable(); }

private:
    GamepadAxisState axes;
};

}  // namespace tevra
