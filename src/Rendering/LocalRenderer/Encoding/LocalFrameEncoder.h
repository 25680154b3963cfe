#pragma once
// Turns every captured frame into a JPEG file on worker threads, so that the render context thread at most converts
// and copies pixels. With one worker, formats that the codec reads as stored are encoded straight from the caller's
// mapped rows, which the caller keeps mapped until it needs that texture again; several frames may be read in place
// at once, each from its own mapping. Each Submit queues one frame and hands on, in frame-number order, every frame
// that has finished since: a frame is held until each earlier one has been handed on or dropped. A fixed number of
// frame slots bounds the frames queued or in encoding; Submit and the render loop wait for a free one, so a slow
// encoder slows the replay and through it the game.
//
// The render context thread alone calls Submit, ReleaseMapping and WaitForFrameSlot. The workers share only the
// state behind `shared`, which outlives them: when they cannot be stopped (the process is ending) it is left
// allocated.

#include "Networking/VideoPort/EncodedFrame.h"
#include "Rendering/LocalRenderer/Encoding/FramePixels.h"

#include <dxgiformat.h>

#include <cstdint>
#include <vector>

namespace tevra {

struct FrameSize {
    uint32_t width;
    uint32_t height;
};

// Where finished frames go, on the thread that calls Submit, outside the encoder's lock.
class LocalFrameSink {
public:
    virtual void SubmitFrame(const EncodedFrame& frame, double milliseconds) = 0;

protected:
    ~LocalFrameSink() = default;
};

// Cloud.Local.MaxEncodingFrames, at least 1: the frames queued for or in encoding before the replay waits.
int MaxEncodingFrames();

// The layout that a staging texture of this format is converted from; Unsupported for formats the stream cannot
// carry.
FramePixelLayout PixelLayoutOf(DXGI_FORMAT format);

class LocalFrameEncoder {
public:
    // Reads Cloud.Local.MaxEncodingFrames (at least 1).
    LocalFrameEncoder();
    // Stops the workers first.
    ~LocalFrameEncoder();
    LocalFrameEncoder(const LocalFrameEncoder&) = delete;
    LocalFrameEncoder& operator=(const LocalFrameEncoder&) = delete;

    // A mapped staging texture: rowPitch bytes a row. The first call starts Cloud.Local.EncoderThreads workers (1 to
    // 64). A format that cannot be converted drops the frame, with one error logged. True when a worker reads the
    // rows in place: they must then stay readable, unchanged, until ReleaseMapping has returned true for them.
    bool Submit(LocalFrameSink& sink, const void* data, uint32_t rowPitch, FrameSize size, DXGI_FORMAT format);
    // Lets the mapping whose rows start at data go: true once no worker reads a frame from it any more. Without wait,
    // false (and nothing changed) while a frame submitted in place is still to be read from it.
    bool ReleaseMapping(const void* data, bool wait);
    // Waits until a frame slot is free, without taking it.
    void WaitForFrameSlot();
    // Ends the workers; later frames are not encoded. Also done by the destructor.
    void Stop();

    struct Shared;

private:
    void StartWorkers();
    void HandOverFinished(LocalFrameSink& sink);
    enum class Queued : uint8_t { Nothing, Copied, InPlace };
    Queued QueueFrame(const void* data, uint32_t rowPitch, FrameSize size, DXGI_FORMAT format);
    void RecycleBuffer(std::vector<uint8_t>&& buffer);

    Shared* shared;
    bool formatErrorLogged = false;
};

}  // namespace tevra
