#include "Chimes.h"

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <cmath>
#include <cstdio>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double Loudness = 0.4;
constexpr double FadePerSecond = 5.0;           // a chime has faded after about half a second
constexpr REFERENCE_TIME BufferTime = 1000000;  // 100 ms, in units of 100 ns

// One voice: a sine with a quick fade and its octave for some brightness.
struct Voice {
    double frequency = 0;
    double time = 0;

    float Next(double rate)
    {
        if (frequency <= 0) return 0;
        const double envelope = Loudness * std::exp(-FadePerSecond * time);
        const double value =
            envelope * (0.8 * std::sin(TwoPi * frequency * time) + 0.2 * std::sin(2 * TwoPi * frequency * time));
        time += 1.0 / rate;
        if (envelope < 1e-4) frequency = 0;
        return static_cast<float>(value);
    }
};

// The extensible format's sub-type for floats: the format tag in the first field of the base GUID.
constexpr GUID FloatSubFormat = {
    WAVE_FORMAT_IEEE_FLOAT, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

bool IsFloat(const WAVEFORMATEX& format)
{
    if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return true;
    if (format.wFormatTag != WAVE_FORMAT_EXTENSIBLE || format.cbSize < 22) return false;
    const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
    return IsEqualGUID(extensible.SubFormat, FloatSubFormat);
}

void Report(const char* what, HRESULT result)
{
    char text[160];
    snprintf(text, sizeof(text), "Cube Garden: %s failed: 0x%08lx; no sound\n", what,
             static_cast<unsigned long>(result));
    fputs(text, stderr);
    OutputDebugStringA(text);
}

}  // namespace

Chimes::~Chimes()
{
    stopping.store(true);
    if (mixer.joinable()) mixer.join();
}

void Chimes::Start()
{
    mixer = std::thread([this] { Play(); });
}

void Chimes::Play()
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        ComPtr<IMMDeviceEnumerator> enumerator;
        ComPtr<IMMDevice> device;
        ComPtr<IAudioClient> client;
        ComPtr<IAudioRenderClient> render;
        WAVEFORMATEX* mix = nullptr;
        UINT32 bufferFrames = 0;
        HRESULT result = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&enumerator));
        if (SUCCEEDED(result)) result = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
        if (SUCCEEDED(result)) result = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, &client);
        if (SUCCEEDED(result)) result = client->GetMixFormat(&mix);
        const bool usable =
            SUCCEEDED(result) && (IsFloat(*mix) ? mix->wBitsPerSample == 32 : mix->wBitsPerSample == 16);
        if (SUCCEEDED(result) && !usable) result = AUDCLNT_E_UNSUPPORTED_FORMAT;
        if (SUCCEEDED(result)) result = client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, BufferTime, 0, mix, nullptr);
        if (SUCCEEDED(result)) result = client->GetBufferSize(&bufferFrames);
        if (SUCCEEDED(result)) result = client->GetService(IID_PPV_ARGS(&render));
        if (SUCCEEDED(result)) result = client->Start();
        if (FAILED(result)) Report("opening the sound device", result);

        const bool floats = mix && IsFloat(*mix);
        const WORD channels = mix ? mix->nChannels : 0;
        const double rate = mix ? mix->nSamplesPerSec : 0;
        CoTaskMemFree(mix);
        Voice voice;
        while (SUCCEEDED(result) && !stopping.load()) {
            const float chime = requested.exchange(0);
            if (chime > 0) voice = {chime, 0};
            UINT32 padding = 0;
            result = client->GetCurrentPadding(&padding);
            const UINT32 frames = SUCCEEDED(result) ? bufferFrames - padding : 0;
            BYTE* data = nullptr;
            if (frames > 0) result = render->GetBuffer(frames, &data);
            if (frames > 0 && SUCCEEDED(result)) {
                for (UINT32 i = 0; i < frames; ++i) {
                    const float value = voice.Next(rate);
                    for (WORD c = 0; c < channels; ++c) {
                        if (floats)
                            reinterpret_cast<float*>(data)[i * channels + c] = value;
                        else
                            reinterpret_cast<int16_t*>(data)[i * channels + c] = static_cast<int16_t>(value * 32767);
                    }
                }
                result = render->ReleaseBuffer(frames, 0);
            }
            if (FAILED(result)) Report("playing", result);
            Sleep(10);
        }
        if (client) client->Stop();
    }
    if (SUCCEEDED(com)) CoUninitialize();
}
