#pragma once
// The last stage of a render client's capture chain: it hands the converted samples to the mixer through its slot.
// Until the game-port server attaches it (when the player's client is accepted) its samples are dropped.
//
// Lock order: the streamer lock, then this input's lock, then the mixer's lock, for attaching and leaving alike;
// this input's lock, then the mixer's, for Process.

#include "Audio/StreamFilter.h"
#include "Common/Networking/CriticalSection.h"

#include <cstdint>

namespace tevra {

class AudioMixer;

class MixerInputFilter : public StreamFilter {
public:
    MixerInputFilter() = default;
    // Leaves the mixer, or the server's list of inputs waiting for it.
    ~MixerInputFilter() override;

    // Writes bytes / 4 floats into the mixer; false (and the samples dropped) while unattached.
    bool Process(const void* data, uint32_t bytes) override;
    void DeleteChain() override;

    // Under this input's lock, registers with mixer; the caller holds the streamer lock.
    void AttachTo(AudioMixer& mixer);
    // Under this input's lock, leaves its mixer; the caller holds the streamer lock.
    void LeaveMixer();
    // For the mixer's destructor, which already holds its own lock.
    void Unattach() { mixer = nullptr; }

    bool Attached();

    CriticalSection lock;

private:
    void Leave();

    uint32_t slot = 0;
    AudioMixer* mixer = nullptr;
};

}  // namespace tevra
