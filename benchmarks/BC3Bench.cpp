// bc3-encode: CompressBC3 of a 1920 x 1080 frame against the plain form of the same algorithm, a pixel and a byte at
// a time, which gives the same bytes (checked before timing).

#include "Compression/CompressBC3.h"
#include "Compression/ScalarBC3.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <span>
#include <vector>

namespace {

constexpr int Width = 1920, Height = 1080;
constexpr size_t RowPitch = Width * 4;

// Smooth ramps with a little noise, like a rendered frame with some texture.
const std::vector<uint8_t>& Frame()
{
    static const std::vector<uint8_t> frame = [] {
        std::vector<uint8_t> pixels(RowPitch * Height);
        std::mt19937 random(3);
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                uint8_t* p = &pixels[y * RowPitch + x * 4];
                const int noise = int(random() % 16);
                p[0] = static_cast<uint8_t>(x * 255 / Width + noise);
                p[1] = static_cast<uint8_t>(y * 255 / Height + noise);
                p[2] = static_cast<uint8_t>((x + y) / 12 + noise);
                p[3] = static_cast<uint8_t>(x % 64 < 32 ? 255 : x % 32 * 8);
            }
        }
        return pixels;
    }();
    return frame;
}

void Bc3EncodeOurs(benchmark::State& state)
{
    const auto pixels = std::as_bytes(std::span(Frame()));
    std::vector<std::byte> out(tevra::CompressedBC3Size(Width, Height));
    std::vector<uint8_t> expected(out.size());
    tests::ScalarBC3(Frame().data(), RowPitch, Width, Height, expected.data());
    uint32_t size = 0;
    tevra::CompressBC3(pixels, RowPitch, out, Width, Height, &size);
    if (size != out.size() || std::memcmp(out.data(), expected.data(), size) != 0) {
        state.SkipWithError("the encoder's bytes differ from the plain algorithm's");
        return;
    }
    for (auto iteration : state) {
        (void)iteration;
        tevra::CompressBC3(pixels, RowPitch, out, Width, Height, &size);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void Bc3EncodeReference(benchmark::State& state)
{
    std::vector<uint8_t> out(tevra::CompressedBC3Size(Width, Height));
    for (auto iteration : state) {
        (void)iteration;
        tests::ScalarBC3(Frame().data(), RowPitch, Width, Height, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(Bc3EncodeOurs)->Name("bc3-encode/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Bc3EncodeReference)->Name("bc3-encode/reference")->Unit(benchmark::kMillisecond);

}  // namespace
