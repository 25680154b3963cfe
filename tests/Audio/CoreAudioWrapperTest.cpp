// The Core Audio replacements against a stand-in system audio client of the test's own: how the game is steered to
// the mix format, which render clients capture, and that a released block is only read when the game really
// obtained it, while the system always hears silence.

#include "Audio/CloudAudioClient.h"
#include "Audio/CloudAudioRenderClient.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <cstring>

namespace {

using Microsoft::WRL::ComPtr;
using namespace tevra;

constexpr HRESULT Forwarded = AUDCLNT_E_DEVICE_IN_USE;
constexpr UINT32 PageBytes = 4096;
// The sub-formats of WAVE_FORMAT_EXTENSIBLE: PCM and IEEE float.
constexpr GUID PcmSubFormat = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID FloatSubFormat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

WAVEFORMATEXTENSIBLE FloatMixFormat()
{
    WAVEFORMATEXTENSIBLE mix{};
    mix.Format = {WAVE_FORMAT_EXTENSIBLE, 2, 48000, 48000 * 8, 8, 32, sizeof(mix) - sizeof(WAVEFORMATEX)};
    mix.Samples.wValidBitsPerSample = 32;
    mix.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    mix.SubFormat = FloatSubFormat;
    return mix;
}

// A system render client whose buffer ends right before a page that cannot be read, so that reading past what
// GetBuffer handed out faults.
class SystemRenderClient : public ComObject<SystemRenderClient, IAudioRenderClient> {
public:
    SystemRenderClient()
    {
        pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * PageBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(pages + PageBytes, PageBytes, PAGE_NOACCESS, &old);
    }
    ~SystemRenderClient() override { VirtualFree(pages, 0, MEM_RELEASE); }

    HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 frames, BYTE** data) override
    {
        if (failGetBuffer) {
            // As a system may leave it: something other than null, which is no buffer.
            *data = reinterpret_cast<BYTE*>(16);
            return AUDCLNT_E_BUFFER_TOO_LARGE;
        }
        *data = pages + PageBytes - frames * blockAlign;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames, DWORD flags) override
    {
        releasedFrames = frames;
        releasedFlags = flags;
        return S_OK;
    }

    BYTE* pages = nullptr;
    UINT32 blockAlign = 8;
    bool failGetBuffer = false;
    UINT32 releasedFrames = 0;
    DWORD releasedFlags = 0;
};

class SystemAudioClient : public ComObject<SystemAudioClient, IAudioClient> {
public:
    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE, DWORD, REFERENCE_TIME, REFERENCE_TIME,
                                         const WAVEFORMATEX* format, LPCGUID) override
    {
        render->blockAlign = format->nBlockAlign;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*, WAVEFORMATEX**) override
    {
        return Forwarded;
    }
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override
    {
        if (failMixFormat) return E_OUTOFMEMORY;
        auto* copy = static_cast<WAVEFORMATEXTENSIBLE*>(CoTaskMemAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
        *copy = FloatMixFormat();
        *format = &copy->Format;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Start() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetService(REFIID interfaceId, void** service) override
    {
        if (interfaceId != __uuidof(IAudioRenderClient)) return E_NOINTERFACE;
        render->AddRef();
        *service = static_cast<IAudioRenderClient*>(render.Get());
        return S_OK;
    }

    ComPtr<SystemRenderClient> render = SystemRenderClient::Create();
    bool failMixFormat = false;
};

struct Wrapped {
    ComPtr<SystemAudioClient> system = SystemAudioClient::Create();
    ComPtr<CloudAudioClient> client = CloudAudioClient::Create(ComPtr<IAudioClient>(system.Get()));
};

TEST(CoreAudioWrappers, TheGameIsSteeredToTheMixFormat)
{
    Wrapped wrapped;
    const WAVEFORMATEXTENSIBLE mix = FloatMixFormat();
    WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    WAVEFORMATEXTENSIBLE pcmAtMixRate = mix;
    pcmAtMixRate.SubFormat = PcmSubFormat;

    for (const WAVEFORMATEX* other : {&pcm, &pcmAtMixRate.Format}) {
        WAVEFORMATEX* closest = nullptr;
        EXPECT_EQ(wrapped.client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, other, &closest), S_FALSE);
        ASSERT_NE(closest, nullptr);
        EXPECT_EQ(std::memcmp(closest, &mix, sizeof(mix)), 0);
        CoTaskMemFree(closest);
    }
    auto* closest = reinterpret_cast<WAVEFORMATEX*>(1);
    EXPECT_EQ(wrapped.client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &mix.Format, &closest), S_OK);
    EXPECT_EQ(closest, nullptr);

    // Without a place for the closest match, or without a format, nothing is written.
    EXPECT_EQ(wrapped.client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &pcm, nullptr), E_POINTER);
    EXPECT_EQ(wrapped.client->IsFormatSupported(AUDCLNT_SHAREMODE_EXCLUSIVE, &pcm, nullptr),
              AUDCLNT_E_UNSUPPORTED_FORMAT);
    EXPECT_EQ(wrapped.client->IsFormatSupported(AUDCLNT_SHAREMODE_EXCLUSIVE, &mix.Format, nullptr), S_OK);
    EXPECT_EQ(wrapped.client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, nullptr, &closest), E_POINTER);

    // Without a mix format the system answers.
    wrapped.system->failMixFormat = true;
    EXPECT_EQ(wrapped.client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &pcm, &closest), Forwarded);
}

TEST(CoreAudioWrappers, ReleasedBlocksAreReadOnlyWhereTheGameHadThemAndTheSystemHearsSilence)
{
    WAVEFORMATEX pcm16{WAVE_FORMAT_PCM, 2, 48000, 48000 * 4, 4, 16, 0};
    WAVEFORMATEX plainFloat{WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 48000 * 8, 8, 32, 0};
    const WAVEFORMATEXTENSIBLE mix = FloatMixFormat();
    struct Case {
        const char* name;
        const WAVEFORMATEX* format;
        bool captures;
    };
    const Case cases[] = {
        {"16-bit PCM", &pcm16, true},
        {"the float mix format", &mix.Format, true},
        {"plain float", &plainFloat, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Wrapped wrapped;
        ASSERT_EQ(wrapped.client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, 2000000, 0, each.format, nullptr), S_OK);
        ComPtr<IAudioRenderClient> render;
        ASSERT_EQ(wrapped.client->GetService(IID_PPV_ARGS(&render)), S_OK);
        EXPECT_EQ(static_cast<CloudAudioRenderClient*>(render.Get())->Captures(), each.captures);
        SystemRenderClient& system = *wrapped.system->render.Get();

        BYTE* data = nullptr;
        ASSERT_EQ(render->GetBuffer(480, &data), S_OK);
        std::memset(data, 0x11, 480 * system.blockAlign);
        EXPECT_EQ(render->ReleaseBuffer(480, 0), S_OK);
        EXPECT_EQ(system.releasedFrames, 480u);
        EXPECT_EQ(system.releasedFlags, DWORD(AUDCLNT_BUFFERFLAGS_SILENT));

        // Released without a buffer, after a failed GetBuffer, or with more frames than were obtained: a capturing
        // client that read the block would fault here.
        EXPECT_EQ(render->ReleaseBuffer(480, 0), S_OK);
        system.failGetBuffer = true;
        EXPECT_EQ(render->GetBuffer(480, &data), AUDCLNT_E_BUFFER_TOO_LARGE);
        EXPECT_EQ(render->ReleaseBuffer(480, 0), S_OK);
        system.failGetBuffer = false;
        ASSERT_EQ(render->GetBuffer(480, &data), S_OK);
        EXPECT_EQ(render->ReleaseBuffer(480 + 64, AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY), S_OK);
        EXPECT_EQ(system.releasedFrames, 480u + 64u);
        EXPECT_EQ(system.releasedFlags, DWORD(AUDCLNT_BUFFERFLAGS_SILENT | AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY));
    }
}

}  // namespace
