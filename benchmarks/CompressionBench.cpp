// delta-encode: encoding an update of a 1 MiB buffer of which 1% of the 16-byte units changed (compare, index list,
// payload and shadow update), against a plain memcmp and memcpy of the same 1 MiB.

#include "Compression/CloudBufferCompression.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using tevra::CloudBufferCompression;

constexpr uint32_t bufferSize = 1 << 20;

// Two versions of the buffer that differ in 1% of their units, so that encoding them in turn always finds 1% changed.
struct Versions {
    Versions() : first(bufferSize), second(bufferSize)
    {
        std::mt19937 random(7);
        for (uint8_t& b : first) b = static_cast<uint8_t>(random());
        second = first;
        for (uint32_t n = 0; n < bufferSize / 16 / 100; ++n) second[(random() % (bufferSize / 16)) * 16 + 3] ^= 0x5A;
    }
    std::vector<uint8_t> first, second;
};

void DeltaEncodeOurs(benchmark::State& state)
{
    Versions versions;
    CloudBufferCompression coder;
    coder.Initialize(bufferSize);
    coder.SetData(versions.first.data(), bufferSize);
    std::vector<std::byte> out(CloudBufferCompression::MaxEncodedSize(bufferSize));
    const uint8_t* updates[2] = {versions.second.data(), versions.first.data()};
    size_t next = 0;
    for (auto iteration : state) {
        (void)iteration;
        const uint8_t* update = updates[next];
        coder.Initialize(bufferSize);
        uint32_t count = coder.Compress(0, update, bufferSize, out);
        coder.WriteCompressed(0, update, bufferSize, {out.data(), coder.GetCompressedSize()});
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
        next ^= 1;
    }
}

void DeltaEncodeReference(benchmark::State& state)
{
    Versions versions;
    std::vector<uint8_t> shadow = versions.first, copy(bufferSize);
    for (auto iteration : state) {
        (void)iteration;
        // Equal buffers, so that the comparison runs over the whole megabyte.
        int difference = std::memcmp(shadow.data(), versions.first.data(), bufferSize);
        std::memcpy(copy.data(), versions.second.data(), bufferSize);
        benchmark::DoNotOptimize(difference);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(DeltaEncodeOurs)->Name("delta-encode/ours");
BENCHMARK(DeltaEncodeReference)->Name("delta-encode/reference");

}  // namespace
