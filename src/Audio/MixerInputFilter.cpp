#include "Audio/MixerInputFilter.h"

#include "Audio/AudioMixer.h"
#include "Audio/GamePortServer.h"

namespace tevra {

MixerInputFilter::~MixerInputFilter()
{
    Leave();
}

bool MixerInputFilter::Process(const void* data, uint32_t bytes)
{
    CriticalSectionLock guard(lock);
    if (!mixer) return false;
    return mixer->Write(slot, data, bytes / 4);
}

void MixerInputFilter::DeleteChain()
{
    Leave();
    StreamFilter::DeleteChain();
}

void MixerInputFilter::AttachTo(AudioMixer& target)
{
    CriticalSectionLock guard(lock);
    if (mixer) return;
    slot = target.AddInput(this);
    mixer = &target;
}

void MixerInputFilter::LeaveMixer()
{
    CriticalSectionLock guard(lock);
    if (!mixer) return;
    mixer->RemoveInput(this);
    mixer = nullptr;
}

bool MixerInputFilter::Attached()
{
    CriticalSectionLock guard(lock);
    return mixer != nullptr;
}

void MixerInputFilter::Leave()
{
    GamePortServer::DetachMixerInput(this);
}

}  // namespace tevra
