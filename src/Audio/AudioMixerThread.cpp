#include "Audio/AudioMixerThread.h"

#include "Audio/AudioClock.h"
#include "Audio/AudioMixer.h"
#include "Audio/GamePortServer.h"
#include "Common/Networking/CriticalSection.h"
#include "Common/Utility/Immortal.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/ProcessExit.h"

#include <windows.h>

#include <set>

namespace tevra {

std::atomic<bool> AudioEnabled{false};

namespace {

LoggerHolder mixerLogger(L"Ostwin.Audio.AudioMixerThread");

// The thread's wait after it was told to stop: it finishes its round and ends within a few milliseconds.
constexpr DWORD StopWaitMs = 2000;

struct MixerRegistry {
    CriticalSection lock;  // guards everything here
    std::set<AudioMixer*> mixers;
    bool running = false;
    HANDLE thread = nullptr;
};

MixerRegistry& Registry()
{
    static Immortal<MixerRegistry> registry;
    return *registry;
}

// Set by the thread as its last act; the stopping side waits on its address.
volatile LONG ThreadEnded = 0;

void MixRound()
{
    MixerRegistry& registry = Registry();
    CriticalSectionLock guard(registry.lock);
    double now = AudioClockMs();
    for (AudioMixer* mixer : registry.mixers) {
        CriticalSectionLock mixing(mixer->lock);
        mixer->Tick(now);
    }
}

DWORD WINAPI AudioMixerThread(void*)
{
    MixerRegistry& registry = Registry();
    for (;;) {
        {
            CriticalSectionLock guard(registry.lock);
            if (!registry.running) break;
        }
        Sleep(1);
        try {
            MixRound();
        } catch (...) {
            // Memory ran out somewhere in the chain; the next round tries again.
            TEVRA_LOG_ERROR(mixerLogger, L"An audio mixer round failed");
        }
    }
    InterlockedExchange(&ThreadEnded, 1);
    WakeByAddressAll(const_cast<LONG*>(&ThreadEnded));
    return 0;
}

}  // namespace

bool StartAudioMixerThread()
{
    MixerRegistry& registry = Registry();
    CriticalSectionLock guard(registry.lock);
    if (registry.running) return true;
    registry.running = true;
    // The clock restarts first: the thread reads it from its first round.
    RestartAudioClock();
    registry.thread = CreateThread(nullptr, 0, AudioMixerThread, nullptr, 0, nullptr);
    if (!registry.thread) {
        TEVRA_LOG_ERROR(mixerLogger, L"Cannot start the audio mixer thread: error %lu", GetLastError());
        return false;
    }
    return true;
}

namespace {

// Ends the mixer thread's loop and waits, bounded, for the thread to finish.
void StopMixerThread()
{
    MixerRegistry& registry = Registry();
    HANDLE thread;
    {
        CriticalSectionLock guard(registry.lock);
        registry.running = false;
        thread = registry.thread;
    }
    if (thread) {
        ULONGLONG deadline = GetTickCount64() + StopWaitMs;
        LONG notYet = 0;
        while (!ThreadEnded) {
            ULONGLONG now = GetTickCount64();
            if (now >= deadline) {
                TEVRA_LOG_WARN(mixerLogger, L"The audio mixer thread did not stop in time");
                break;
            }
            WaitOnAddress(&ThreadEnded, &notYet, sizeof(notYet), DWORD(deadline - now));
        }
    }
}

}  // namespace

bool ShutdownAudio()
{
    if (!AudioEnabled.load()) return true;
    // At process exit the thread is dead and may have died holding the registry lock: only the game port's start is
    // given back.
    if (!ProcessIsExiting()) StopMixerThread();
    if (GamePortServer* server = GamePortServer::Existing()) server->Stop();
    return true;
}

void RegisterMixer(AudioMixer* mixer)
{
    MixerRegistry& registry = Registry();
    CriticalSectionLock guard(registry.lock);
    registry.mixers.insert(mixer);
}

void UnregisterMixer(AudioMixer* mixer)
{
    MixerRegistry& registry = Registry();
    CriticalSectionLock guard(registry.lock);
    registry.mixers.erase(mixer);
}

}  // namespace tevra
