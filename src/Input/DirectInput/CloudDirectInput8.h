#pragma once
// The DirectInput 8 object. Action maps and the configuration dialog are not emulated.

#include "Input/DirectInput/CloudDirectInputBase.h"
#include "Input/DirectInput/CloudDirectInputDevice8.h"

namespace tevra {

template <int W>
class CloudDirectInput8 final : public CloudDirectInputBase<CloudDirectInput8<W>, W, DirectInput8Interface<W>,
                                                            IDirectInputJoyConfig8, DirectInputDevice8Interface<W>> {
public:
    CloudDirectInput8()
    {
        this->template BuildDevices<CloudDirectInputKeyboard8<W>, CloudDirectInputMouse8<W>,
                                    CloudDirectInputGamepad8<W>>();
    }

    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, DirectInputDevice8Interface<W>** device,
                                           LPUNKNOWN outer) override
    {
        return this->CreateDeviceFor(instance, device, outer);
    }

    HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(DirectInputText<W>, ActionFormatRecord<W>* format,
                                                     EnumDevicesBySemanticsCallback<W> callback, LPVOID, DWORD) override
    {
        if (!format || !callback) return E_INVALIDARG;
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, ConfigureDevicesParameters<W>*, DWORD,
                                               LPVOID) override
    {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return E_NOTIMPL;
    }
};

}  // namespace tevra
