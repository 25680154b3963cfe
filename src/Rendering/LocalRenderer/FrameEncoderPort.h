#pragma once
// Where the render context hands each captured frame: the JPEG encoder threads in the system, a store of raw frames
// in the replay's tests. Finished frames come back, in frame order, through the sink given with each frame.

#include "Rendering/LocalRenderer/Encoding/LocalFrameEncoder.h"

#include <d3d11.h>

#include <memory>

namespace tevra {

class FrameEncoderPort {
public:
    // A staging texture mapped for reading, in its own format. True when the encoder reads the mapped rows in place:
    // the texture then stays mapped, and nothing writes to it, until ReleaseMapping has returned true for it.
    virtual bool Submit(LocalFrameSink& sink, const D3D11_MAPPED_SUBRESOURCE& mapped, FrameSize size,
                        DXGI_FORMAT format) = 0;
    // True once the encoder no longer reads the rows of a frame it took in place from this mapping; without wait,
    // false while it still has to.
    virtual bool ReleaseMapping(const D3D11_MAPPED_SUBRESOURCE& mapped, bool wait) = 0;
    // Returns once a frame slot is free, without taking it.
    virtual void WaitForFrameSlot() = 0;
    // Stops whatever works for it before anything it uses goes away.
    virtual ~FrameEncoderPort() = default;
};

// The JPEG encoder threads.
std::unique_ptr<FrameEncoderPort> CreateJpegFrameEncoder();

}  // namespace tevra
