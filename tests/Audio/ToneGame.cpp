// A stand-in game that plays through the real Core Audio API: it loads a library and enters its stage 2, waits for
// the test's go-ahead (a named event), waits the given delay, then renders for the given time through two render
// clients in the device's mix format: 1 kHz on the left through the first, 2 kHz on the right through the second.
//
//   ToneGame LIBRARY EVENT DELAY_MS PLAY_MS
//
// Exit codes: 0 played, 2 bad arguments or library, 3 no go-ahead, 4 a Core Audio call failed, 5 the steering of
// IsFormatSupported was not as expected.

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <cmath>
#include <cstdio>
#include <cwchar>

using Microsoft::WRL::ComPtr;

namespace {

[[noreturn]] void Fail(int code, const char* what, HRESULT result)
{
    char line[192];
    std::snprintf(line, sizeof(line), "tone game: %s failed (0x%08lx)\n", what, static_cast<unsigned long>(result));
    OutputDebugStringA(line);
    ExitProcess(code);
}

void Check(HRESULT result, const char* what)
{
    if (FAILED(result)) Fail(4, what, result);
}

struct Stream {
    ComPtr<IAudioClient> client;
    ComPtr<IAudioRenderClient> render;
    UINT32 bufferFrames = 0;
    WORD channels = 0;
    DWORD rate = 0;
    int side = 0;  // 0 left, 1 right
    double frequency = 0.0;
    double phase = 0.0;
};

void Open(IMMDevice* device, Stream& stream)
{
    Check(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, &stream.client), "Activate");
    WAVEFORMATEX* mix = nullptr;
    Check(stream.client->GetMixFormat(&mix), "GetMixFormat");
    if (mix->wFormatTag != WAVE_FORMAT_EXTENSIBLE || mix->wBitsPerSample != 32) Fail(4, "a float mix format", E_FAIL);

    // A format other than the mix format is steered to it; the mix format itself is supported.
    WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    WAVEFORMATEX* closest = nullptr;
    HRESULT steered = stream.client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &pcm, &closest);
    if (steered != S_FALSE || !closest || closest->nSamplesPerSec != mix->nSamplesPerSec) {
        char what[96];
        std::snprintf(what, sizeof(what), "steering to the mix format (%lu Hz, closest %lu Hz)",
                      static_cast<unsigned long>(mix->nSamplesPerSec),
                      static_cast<unsigned long>(closest ? closest->nSamplesPerSec : 0));
        Fail(5, what, steered);
    }
    CoTaskMemFree(closest);
    closest = reinterpret_cast<WAVEFORMATEX*>(1);
    HRESULT same = stream.client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, mix, &closest);
    if (same != S_OK || closest) Fail(5, "the mix format", same);

    Check(stream.client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, 2000000, 0, mix, nullptr), "Initialize");
    stream.channels = mix->nChannels;
    stream.rate = mix->nSamplesPerSec;
    CoTaskMemFree(mix);
    Check(stream.client->GetBufferSize(&stream.bufferFrames), "GetBufferSize");
    Check(stream.client->GetService(__uuidof(IAudioRenderClient), &stream.render), "GetService");
    Check(stream.client->Start(), "Start");
}

void Fill(Stream& stream)
{
    UINT32 padding = 0;
    Check(stream.client->GetCurrentPadding(&padding), "GetCurrentPadding");
    UINT32 frames = stream.bufferFrames - padding;
    if (frames == 0) return;
    BYTE* data = nullptr;
    Check(stream.render->GetBuffer(frames, &data), "GetBuffer");
    auto* samples = reinterpret_cast<float*>(data);
    double step = 2.0 * 3.14159265358979323846 * stream.frequency / stream.rate;
    for (UINT32 i = 0; i < frames; ++i) {
        float value = float(0.5 * std::sin(stream.phase));
        stream.phase += step;
        for (WORD c = 0; c < stream.channels; ++c) samples[i * stream.channels + c] = c == stream.side ? value : 0.0f;
    }
    Check(stream.render->ReleaseBuffer(frames, 0), "ReleaseBuffer");
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5) return 2;
    HMODULE library = LoadLibraryW(argv[1]);
    auto enter =
        library ? reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "ProbeEnterStage2")))
                : nullptr;
    if (!enter) return 2;
    enter();
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
    if (!go || WaitForSingleObject(go, 30000) != WAIT_OBJECT_0) return 3;
    Sleep(static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    ULONGLONG playMs = std::wcstoul(argv[4], nullptr, 10);

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        ComPtr<IMMDeviceEnumerator> enumerator;
        Check(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&enumerator)),
              "CoCreateInstance");
        ComPtr<IMMDevice> device;
        Check(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device), "GetDefaultAudioEndpoint");
        Stream streams[2];
        streams[0].frequency = 1000.0;
        streams[1].frequency = 2000.0;
        streams[1].side = 1;
        for (Stream& stream : streams) Open(device.Get(), stream);
        OutputDebugStringA("tone game: playing\n");
        ULONGLONG end = GetTickCount64() + playMs;
        while (GetTickCount64() < end) {
            for (Stream& stream : streams) Fill(stream);
            Sleep(5);
        }
        for (Stream& stream : streams) stream.client->Stop();
    }
    OutputDebugStringA("tone game: done\n");
    return 0;
}
