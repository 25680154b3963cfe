#pragma once
// The game's audio client when audio capture is on. It records the format the game initialises its stream with,
// steers the game towards the device's mix format, and wraps the render client it hands out, which captures.

#include "Audio/CoreAudioWrapper.h"

#include <audioclient.h>
#include <mmreg.h>

namespace tevra {

class CloudAudioClient : public CoreAudioWrapper<CloudAudioClient, IAudioClient> {
public:
    explicit CloudAudioClient(Microsoft::WRL::ComPtr<IAudioClient> real) : CoreAudioWrapper(std::move(real)) {}

    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE shareMode, DWORD streamFlags, REFERENCE_TIME bufferDuration,
                                         REFERENCE_TIME periodicity, const WAVEFORMATEX* format,
                                         LPCGUID sessionGuid) override;
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* frames) override;
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME* latency) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* frames) override;
    // S_OK only for exactly the mix format; otherwise the mix format is the closest match (S_FALSE).
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE shareMode, const WAVEFORMATEX* format,
                                                WAVEFORMATEX** closestMatch) override;
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override;
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME* defaultPeriod, REFERENCE_TIME* minimumPeriod) override;
    HRESULT STDMETHODCALLTYPE Start() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE event) override;
    HRESULT STDMETHODCALLTYPE GetService(REFIID interfaceId, void** service) override;

private:
    WAVEFORMATEXTENSIBLE recordedFormat{};
    bool formatRecorded = false;
};

}  // namespace tevra
