#pragma once
// The DirectInput 7 object: it also answers for the older DirectInput interfaces, which its interface extends, and
// creates devices for a chosen interface.

#include "Input/DirectInput/CloudDirectInputBase.h"
#include "Input/DirectInput/CloudDirectInputDevice7.h"

namespace tevra {

template <int W>
class CloudDirectInput7 final : public CloudDirectInputBase<CloudDirectInput7<W>, W, DirectInput7Interface<W>,
                                                            IDirectInputJoyConfig, DirectInputDevice7Interface<W>> {
public:
    CloudDirectInput7()
    {
        this->template BuildDevices<CloudDirectInputKeyboard7<W>, CloudDirectInputMouse7<W>,
                                    CloudDirectInputGamepad7<W>>();
    }

    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, DirectInputDeviceInterface<W>** device,
                                           LPUNKNOWN outer) override
    {
        return this->CreateDeviceFor(instance, device, outer);
    }

    HRESULT STDMETHODCALLTYPE CreateDeviceEx(REFGUID instance, REFIID riid, LPVOID* device, LPUNKNOWN outer) override
    {
        Microsoft::WRL::ComPtr<DirectInputDevice7Interface<W>> created;
        HRESULT result = this->CreateDeviceFor(instance, created.GetAddressOf(), outer);
        if (FAILED(result)) return result;
        return created->QueryInterface(riid, device);
    }

protected:
    IUnknown* QueryExtraInterface(REFIID riid) override
    {
        if (riid == DirectInput2Id<W>() || riid == DirectInput1Id<W>()) {
            this->AddRef();
            return static_cast<DirectInput7Interface<W>*>(this);
        }
        return CloudDirectInput7::CloudDirectInputBase::QueryExtraInterface(riid);
    }
};

}  // namespace tevra
