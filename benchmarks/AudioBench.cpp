// One second of the capture path in 1 ms steps, as the game and the mixer thread drive it: 16-bit stereo at
// 48000 Hz converted to float, resampled to 44100 Hz, mixed and encoded as Ogg Vorbis, against plain libvorbis
// encoding the same second, already at 44100 Hz, in the same steps with a page for each packet.
#include "CaptureChain.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::vector<int16_t> Tone(int rate)
{
    std::vector<int16_t> samples(size_t(rate) * 2);
    for (int i = 0; i < rate; ++i) {
        samples[2 * i] = int16_t(12000 * std::sin(2 * 3.14159265358979 * 1000.0 * i / rate));
        samples[2 * i + 1] = int16_t(12000 * std::sin(2 * 3.14159265358979 * 2000.0 * i / rate));
    }
    return samples;
}

void Ours(benchmark::State& state)
{
    static const std::vector<int16_t> tone = Tone(48000);
    tevra::AudioMixer mixer;
    bench::OggByteCount& counted = bench::EncodeMix(mixer);
    std::unique_ptr<tevra::StreamFilter> chain = bench::RenderClientChain(mixer);
    double now = 0.0;
    for ([[maybe_unused]] auto _ : state) {
        for (int step = 0; step < 1000; ++step) {
            chain->Process(tone.data() + size_t(step) * 96, 48 * 4);
            now += 1.0;
            tevra::CriticalSectionLock guard(mixer.lock);
            mixer.Tick(now);
        }
    }
    chain->DeleteChain();
    benchmark::DoNotOptimize(counted.total);
}

void Reference(benchmark::State& state)
{
    static const std::vector<int16_t> tone = Tone(44100);
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 2, 44100, 0.1f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    size_t total = 0;
    for ([[maybe_unused]] auto _ : state) {
        for (int step = 0, at = 0; step < 1000; ++step) {
            int frames = (step % 10 == 9) ? 45 : 44;
            float** buffer = vorbis_analysis_buffer(&dsp, frames);
            for (int i = 0; i < frames; ++i, ++at) {
                buffer[0][i] = tone[2 * (at % 44100)] * (1.0f / 32768.0f);
                buffer[1][i] = tone[2 * (at % 44100) + 1] * (1.0f / 32768.0f);
            }
            vorbis_analysis_wrote(&dsp, frames);
            while (vorbis_analysis_blockout(&dsp, &block) == 1) {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                    ogg_stream_packetin(&stream, &packet);
                    ogg_page page;
                    while (ogg_stream_flush(&stream, &page)) total += size_t(page.header_len + page.body_len);
                }
            }
        }
    }
    benchmark::DoNotOptimize(total);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

BENCHMARK(Ours)->Name("audio-encode/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->Name("audio-encode/reference")->Unit(benchmark::kMillisecond);

}  // namespace
