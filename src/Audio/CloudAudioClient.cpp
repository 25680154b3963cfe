#include "Audio/CloudAudioClient.h"

#include "Audio/CloudAudioRenderClient.h"

#include <objbase.h>

#include <cstring>

namespace tevra {
namespace {

// The WAVEFORMATEX with its cbSize field.
constexpr size_t BaseFormatSize = 18;
constexpr size_t ExtensionSize = sizeof(WAVEFORMATEXTENSIBLE) - BaseFormatSize;
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

bool IsExtensible(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= ExtensionSize;
}

}  // namespace

HRESULT CloudAudioClient::Initialize(AUDCLNT_SHAREMODE shareMode, DWORD streamFlags, REFERENCE_TIME bufferDuration,
                                     REFERENCE_TIME periodicity, const WAVEFORMATEX* format, LPCGUID sessionGuid)
{
    HRESULT result = wrapped->Initialize(shareMode, streamFlags, bufferDuration, periodicity, format, sessionGuid);
    if (SUCCEEDED(result) && format) {
        recordedFormat = {};
        std::memcpy(&recordedFormat, format, IsExtensible(*format) ? sizeof(recordedFormat) : BaseFormatSize);
        formatRecorded = true;
    }
    return result;
}

HRESULT CloudAudioClient::GetBufferSize(UINT32* frames)
{
    return wrapped->GetBufferSize(frames);
}

HRESULT CloudAudioClient::GetStreamLatency(REFERENCE_TIME* latency)
{
    return wrapped->GetStreamLatency(latency);
}

HRESULT CloudAudioClient::GetCurrentPadding(UINT32* frames)
{
    return wrapped->GetCurrentPadding(frames);
}

HRESULT CloudAudioClient::IsFormatSupported(AUDCLNT_SHAREMODE shareMode, const WAVEFORMATEX* format,
                                            WAVEFORMATEX** closestMatch)
{
    if (!format) return E_POINTER;
    WAVEFORMATEX* mix = nullptr;
    if (FAILED(wrapped->GetMixFormat(&mix)) || !mix) return wrapped->IsFormatSupported(shareMode, format, closestMatch);
    bool same = std::memcmp(format, mix, BaseFormatSize) == 0 &&
                (format->wFormatTag != WAVE_FORMAT_EXTENSIBLE ||
                 (IsExtensible(*format) && std::memcmp(format, mix, sizeof(WAVEFORMATEXTENSIBLE)) == 0));
    if (same) {
        CoTaskMemFree(mix);
        if (closestMatch) *closestMatch = nullptr;
        return S_OK;
    }
    if (closestMatch) {
        // The caller frees it; the game is led to render in the device's own format.
        *closestMatch = mix;
        return S_FALSE;
    }
    CoTaskMemFree(mix);
    return shareMode == AUDCLNT_SHAREMODE_EXCLUSIVE ? AUDCLNT_E_UNSUPPORTED_FORMAT : E_POINTER;
}

HRESULT CloudAudioClient::GetMixFormat(WAVEFORMATEX** format)
{
    return wrapped->GetMixFormat(format);
}

HRESULT CloudAudioClient::GetDevicePeriod(REFERENCE_TIME* defaultPeriod, REFERENCE_TIME* minimumPeriod)
{
    return wrapped->GetDevicePeriod(defaultPeriod, minimumPeriod);
}

HRESULT CloudAudioClient::Start()
{
    return wrapped->Start();
}

HRESULT CloudAudioClient::Stop()
{
    return wrapped->Stop();
}

HRESULT CloudAudioClient::Reset()
{
    return wrapped->Reset();
}

HRESULT CloudAudioClient::SetEventHandle(HANDLE event)
{
    return wrapped->SetEventHandle(event);
}

HRESULT CloudAudioClient::GetService(REFIID interfaceId, void** service)
{
    if (!service) return E_POINTER;
    void* real = nullptr;
    HRESULT result = wrapped->GetService(interfaceId, &real);
    if (interfaceId != __uuidof(IAudioRenderClient)) {
        *service = real;
        return result;
    }
    return Wrap<CloudAudioRenderClient>(result, static_cast<IAudioRenderClient*>(real),
                                        reinterpret_cast<IAudioRenderClient**>(service),
                                        formatRecorded ? &recordedFormat : nullptr);
}

}  // namespace tevra
