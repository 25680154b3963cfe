#pragma once
// The end of the mixer's chain: each block of Ogg pages goes to the player's client as one audio record of the
// game port, or waits in the server's pending output until the client may have it.

#include "Audio/StreamFilter.h"

namespace tevra {

class AudioStreamer : public StreamFilter {
public:
    bool Process(const void* data, uint32_t bytes) override;
};

}  // namespace tevra
