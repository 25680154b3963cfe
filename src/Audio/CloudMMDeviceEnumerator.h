#pragma once
// The game's device enumerator when audio capture is on: the devices it hands out are wrapped, so that the game's
// audio clients and render clients are too. Endpoint collections and the devices in them are the system's own.

#include "Audio/CoreAudioWrapper.h"

#include <mmdeviceapi.h>

namespace tevra {

class CloudMMDeviceEnumerator : public CoreAudioWrapper<CloudMMDeviceEnumerator, IMMDeviceEnumerator> {
public:
    explicit CloudMMDeviceEnumerator(Microsoft::WRL::ComPtr<IMMDeviceEnumerator> real)
        : CoreAudioWrapper(std::move(real))
    {
    }

    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow dataFlow, DWORD stateMask,
                                                 IMMDeviceCollection** devices) override;
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow dataFlow, ERole role, IMMDevice** endpoint) override;
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** device) override;
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient* client) override;
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient* client) override;
};

}  // namespace tevra
