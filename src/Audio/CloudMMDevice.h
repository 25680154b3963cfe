#pragma once
// A device of the wrapped enumerator: the audio clients (and render clients) it activates are wrapped; every other
// interface is the system's own.

#include "Audio/CoreAudioWrapper.h"

#include <mmdeviceapi.h>

namespace tevra {

class CloudMMDevice : public CoreAudioWrapper<CloudMMDevice, IMMDevice> {
public:
    explicit CloudMMDevice(Microsoft::WRL::ComPtr<IMMDevice> real) : CoreAudioWrapper(std::move(real)) {}

    HRESULT STDMETHODCALLTYPE Activate(REFIID interfaceId, DWORD classContext, PROPVARIANT* activationParameters,
                                       void** object) override;
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** properties) override;
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override;
};

}  // namespace tevra
