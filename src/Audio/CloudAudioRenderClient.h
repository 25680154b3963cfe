#pragma once
// The game's render client when audio capture is on. Every block the game releases is copied down a capture chain
// (to float, to 44100 Hz, into the mixer), and the system is told that the block is silent, so nothing is heard on
// the server. A format outside the capture table gives no chain: the game's calls still succeed.

#include "Audio/CoreAudioWrapper.h"
#include "Audio/StreamFilter.h"

#include <audioclient.h>
#include <mmreg.h>

#include <memory>

namespace tevra {

class CloudAudioRenderClient : public CoreAudioWrapper<CloudAudioRenderClient, IAudioRenderClient> {
public:
    // format: the audio client's recorded format, or null (no chain).
    CloudAudioRenderClient(Microsoft::WRL::ComPtr<IAudioRenderClient> real, const WAVEFORMATEXTENSIBLE* format);
    // Its mixer input leaves the mixer first, then the chain is deleted.
    ~CloudAudioRenderClient() override;

    HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 frames, BYTE** data) override;
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 framesWritten, DWORD flags) override;

    bool Captures() const { return chain != nullptr; }

private:
    WAVEFORMATEXTENSIBLE format{};
    std::unique_ptr<StreamFilter> chain;
    // The last successful GetBuffer, until its ReleaseBuffer.
    BYTE* buffer = nullptr;
    UINT32 bufferFrames = 0;
};

}  // namespace tevra
