#include "Audio/VorbisEncoder.h"

#include <vorbis/vorbisenc.h>

#include <cstring>

namespace tevra {

VorbisEncoder::VorbisEncoder()
{
    std::memset(&info, 0, sizeof(info));
    std::memset(&comment, 0, sizeof(comment));
    std::memset(&dsp, 0, sizeof(dsp));
    std::memset(&block, 0, sizeof(block));
    std::memset(&stream, 0, sizeof(stream));
}

VorbisEncoder::~VorbisEncoder()
{
    Clear();
}

void VorbisEncoder::Clear()
{
    if (streamReady) ogg_stream_clear(&stream);
    if (analysisReady) {
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
    }
    if (infoReady) vorbis_info_clear(&info);
    streamReady = analysisReady = infoReady = ready = false;
}

bool VorbisEncoder::Initialize()
{
    if (ready) return true;
    vorbis_info_init(&info);
    if (vorbis_encode_setup_vbr(&info, Channels, Rate, Quality) != 0 || vorbis_encode_setup_init(&info) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    infoReady = true;
    if (vorbis_analysis_init(&dsp, &info) != 0) return false;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "Tevra vorbis encoder");
    if (vorbis_block_init(&dsp, &block) != 0) {
        vorbis_comment_clear(&comment);
        vorbis_dsp_clear(&dsp);
        return false;
    }
    analysisReady = true;
    output.Reserve(64 * 1024);
    ready = true;
    return true;
}

bool VorbisEncoder::FlushPages()
{
    bool ended = false;
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        if (!output.Append(page.header, size_t(page.header_len)) || !output.Append(page.body, size_t(page.body_len)))
            return ended;
        if (page.header[5] & 0x04) ended = true;
    }
    return ended;
}

bool VorbisEncoder::WriteHeaders()
{
    if (streamReady) ogg_stream_clear(&stream);
    streamReady = ogg_stream_init(&stream, int(nextSerial++)) == 0;
    if (!streamReady) return false;
    ogg_packet identification, commentHeader, setup;
    if (vorbis_analysis_headerout(&dsp, &comment, &identification, &commentHeader, &setup) != 0) return false;
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &setup);
    FlushPages();
    headersWritten = true;
    return true;
}

bool VorbisEncoder::Encode(const void* data, uint32_t bytes)
{
    if (!headersWritten && !WriteHeaders()) return false;
    int frames = int(bytes / 8);
    if (frames > 0) {
        float** buffer = vorbis_analysis_buffer(&dsp, frames);
        if (!buffer) return false;
        const auto* in = static_cast<const std::byte*>(data);
        for (int i = 0; i < frames; ++i) {
            std::memcpy(&buffer[0][i], in + size_t(i) * 8, sizeof(float));
            std::memcpy(&buffer[1][i], in + size_t(i) * 8 + 4, sizeof(float));
        }
    }
    if (vorbis_analysis_wrote(&dsp, frames) != 0) return false;
    bool ended = false;
    while (!ended && vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (!ended && vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
            ogg_stream_packetin(&stream, &packet);
            ended = FlushPages();
        }
    }
    if (ended) {
        // The next Process starts a new logical stream.
        headersWritten = false;
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        if (vorbis_analysis_init(&dsp, &info) != 0 || vorbis_block_init(&dsp, &block) != 0) {
            analysisReady = false;
            ready = false;
            vorbis_comment_clear(&comment);
        }
    }
    return true;
}

bool VorbisEncoder::Process(const void* data, uint32_t bytes)
{
    if (!ready) return false;
    bool encoded = Encode(data, bytes);
    bool forwarded = true;
    if (output.UnreadSize() > 0) forwarded = Forward(output.Unread(), uint32_t(output.UnreadSize()));
    output.Clear();
    return encoded && forwarded;
}

}  // namespace tevra
