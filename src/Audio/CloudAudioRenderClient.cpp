#include "Audio/CloudAudioRenderClient.h"

#include "Audio/CaptureFormatFilters.h"
#include "Audio/GamePortServer.h"
#include "Audio/MixerInputFilter.h"
#include "Audio/ResampleFilter.h"
#include "Audio/StreamFormat.h"
#include "Common/Utility/LoggerHolder.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace tevra {
namespace {

LoggerHolder captureLogger(L"Ostwin.Audio.CloudAudioRenderClient");

StreamFormat Describe(const WAVEFORMATEXTENSIBLE& format)
{
    StreamFormat described;
    described.formatTag = format.Format.wFormatTag;
    described.channels = format.Format.nChannels;
    described.samplesPerSecond = format.Format.nSamplesPerSec;
    described.blockAlign = format.Format.nBlockAlign;
    described.bitsPerSample = format.Format.wBitsPerSample;
    static_assert(sizeof(described.subFormat) == sizeof(format.SubFormat));
    std::memcpy(described.subFormat.data(), &format.SubFormat, sizeof(format.SubFormat));
    return described;
}

}  // namespace

CloudAudioRenderClient::CloudAudioRenderClient(Microsoft::WRL::ComPtr<IAudioRenderClient> real,
                                               const WAVEFORMATEXTENSIBLE* recorded)
    : CoreAudioWrapper(std::move(real))
{
    if (!recorded) return;
    format = *recorded;
    StreamFormat described = Describe(format);
    std::unique_ptr<StreamFilter> head = CreateCaptureFormatFilter(described);
    if (!head) return;
    std::unique_ptr<StreamFilter> resampler(new (std::nothrow) ResampleFilter(described.samplesPerSecond));
    std::unique_ptr<MixerInputFilter> input(new (std::nothrow) MixerInputFilter);
    if (!resampler || !input) return;
    MixerInputFilter& attached = *input;
    head->Append(std::move(resampler));
    head->Append(std::move(input));
    chain = std::move(head);
    // At once when the mixer exists, otherwise when the player's client is accepted.
    GamePortServer::Instance().AttachMixerInput(&attached);
}

CloudAudioRenderClient::~CloudAudioRenderClient()
{
    if (!chain) return;
    chain->DeleteChain();
    chain.reset();
}

HRESULT CloudAudioRenderClient::GetBuffer(UINT32 frames, BYTE** data)
{
    HRESULT result = wrapped->GetBuffer(frames, data);
    bool obtained = SUCCEEDED(result) && data && *data;
    buffer = obtained ? *data : nullptr;
    bufferFrames = obtained ? frames : 0;
    return result;
}

HRESULT CloudAudioRenderClient::ReleaseBuffer(UINT32 framesWritten, DWORD flags)
{
    uint64_t bytes = uint64_t(framesWritten) * format.Format.nBlockAlign;
    // More frames than were obtained would read past the game's buffer: nothing is captured then.
    if (bytes != 0 && bytes <= UINT32_MAX && chain && buffer && framesWritten <= bufferFrames &&
        !(flags & AUDCLNT_BUFFERFLAGS_SILENT)) {
        try {
            chain->Process(buffer, uint32_t(bytes));
        } catch (...) {
            // A block that cannot be captured is simply not heard by the player.
            TEVRA_LOG_ERROR(captureLogger, L"A block of the game's audio could not be captured");
        }
    }
    buffer = nullptr;
    bufferFrames = 0;
    return wrapped->ReleaseBuffer(framesWritten, flags | AUDCLNT_BUFFERFLAGS_SILENT);
}

}  // namespace tevra
