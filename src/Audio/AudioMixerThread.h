#pragma once
// The audio mixer thread and the registry of mixers it serves: about once a millisecond it advances every mixer
// that has inputs by the time elapsed on the audio clock. Started once in stage 2 when audio capture is on, stopped
// at detach.

#include <atomic>

namespace tevra {

class AudioMixer;

// Set by stage 2 from IsAudioEnabled; ShutdownAudio does nothing without it.
extern std::atomic<bool> AudioEnabled;

// Starts the thread once; false only when it cannot be created.
bool StartAudioMixerThread();
// Stops the thread (waiting a bounded time) and gives back the game port's audio start. At process exit, when the
// thread is already dead, it takes no lock and waits for nothing. Always true.
bool ShutdownAudio();

// Under the registry lock, never under a mixer's lock.
void RegisterMixer(AudioMixer* mixer);
void UnregisterMixer(AudioMixer* mixer);

}  // namespace tevra
