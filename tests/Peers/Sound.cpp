#include "Peers/Sound.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace peers {

namespace {

// vorbisfile reading from memory.
struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<Memory*>(source);
    size_t wanted = size * count, left = memory->bytes->size() - memory->position;
    size_t taken = std::min(wanted, left);
    std::memcpy(out, memory->bytes->data() + memory->position, taken);
    memory->position += taken;
    return size ? taken / size : 0;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* memory = static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(memory->position)
                                            : ogg_int64_t(memory->bytes->size());
    ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(memory->bytes->size())) return -1;
    memory->position = size_t(target);
    return 0;
}

long TellMemory(void* source)
{
    return long(static_cast<Memory*>(source)->position);
}

}  // namespace

DecodedSound DecodeOggVorbis(const std::vector<uint8_t>& ogg)
{
    DecodedSound decoded;
    Memory memory{&ogg};
    OggVorbis_File file;
    ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return decoded;
    decoded.opened = true;
    vorbis_info* info = ov_info(&file, -1);
    decoded.channels = info->channels;
    decoded.rate = info->rate;
    vorbis_comment* comment = ov_comment(&file, -1);
    for (int i = 0; i < comment->comments; ++i) decoded.comments.emplace_back(comment->user_comments[i]);
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames <= 0) break;
        for (int c = 0; c < std::min(info->channels, 2); ++c)
            decoded.channel[c].insert(decoded.channel[c].end(), pcm[c], pcm[c] + frames);
    }
    ov_clear(&file);
    return decoded;
}

double ToneLevel(const std::vector<float>& samples, long rate, double frequency)
{
    constexpr double TwoPi = 6.283185307179586;
    const size_t window = std::max<size_t>(16, size_t(rate) / 10);
    if (rate <= 0 || samples.size() < window) return 0.0;
    const double coefficient = 2.0 * std::cos(TwoPi * frequency / double(rate));
    double best = 0.0;
    for (size_t start = 0; start + window <= samples.size(); start += window / 2) {
        double previous = 0.0, beforePrevious = 0.0, weights = 0.0;
        for (size_t i = 0; i < window; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(TwoPi * double(i) / double(window - 1));
            weights += hann;
            const double next = double(samples[start + i]) * hann + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = next;
        }
        const double power =
            previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
        best = std::max(best, 2.0 * std::sqrt(std::max(power, 0.0)) / weights);
    }
    return best;
}

}  // namespace peers
