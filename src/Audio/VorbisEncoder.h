#pragma once
// Encodes the mixer's interleaved stereo floats at 44100 Hz as Ogg Vorbis (VBR, quality 0.1). Every packet is
// flushed into a page of its own at once, for latency, and each Process hands the pages it made to the next stage
// as one block of whole pages. A block without a frame ends the logical stream; the next one starts a new stream
// with the next serial number.

#include "Audio/CompactingBuffer.h"
#include "Audio/StreamFilter.h"

#include <vorbis/codec.h>

#include <cstdint>

namespace tevra {

class VorbisEncoder : public StreamFilter {
public:
    static constexpr int Channels = 2;
    static constexpr long Rate = 44100;
    static constexpr float Quality = 0.1f;

    VorbisEncoder();
    ~VorbisEncoder() override;

    // Sets the encoder up; every Process fails until this has succeeded.
    bool Initialize();

    bool Process(const void* data, uint32_t bytes) override;

private:
    bool WriteHeaders();
    // Appends every page that the stream can give (ogg_stream_flush) to the output; true when one ended the stream.
    bool FlushPages();
    bool Encode(const void* data, uint32_t bytes);
    void Clear();

    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool infoReady = false;
    bool analysisReady = false;
    bool streamReady = false;
    bool ready = false;
    bool headersWritten = false;
    uint32_t nextSerial = 1;
    CompactingBuffer<unsigned char> output;
};

}  // namespace tevra
