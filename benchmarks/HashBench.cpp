// Crc32cHash64 against a bare loop on the CRC32 instruction over the same 4 MiB, in the form that the hash is built
// on: one 32-bit step for every 4 bytes, as many instructions as the hash issues.
#include "Common/Utility/Crc32cHash.h"

#include <benchmark/benchmark.h>
#include <nmmintrin.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr size_t PayloadSize = 4 << 20;

const std::vector<uint8_t>& Payload()
{
    static const std::vector<uint8_t> payload = [] {
        std::vector<uint8_t> bytes(PayloadSize);
        std::mt19937_64 random(1);
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        return bytes;
    }();
    return payload;
}

[[gnu::target("sse4.2")]] uint64_t BareCrc32Loop(const uint8_t* data, size_t length)
{
    uint32_t crc = 0;
    for (size_t offset = 0; offset + 4 <= length; offset += 4) {
        uint32_t word;
        std::memcpy(&word, data + offset, sizeof(word));
        crc = _mm_crc32_u32(crc, word);
    }
    return crc;
}

void Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& payload = Payload();
    while (state.KeepRunning()) benchmark::DoNotOptimize(tevra::Crc32cHash64(payload.data(), payload.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PayloadSize);
}

void Reference(benchmark::State& state)
{
    const std::vector<uint8_t>& payload = Payload();
    while (state.KeepRunning()) benchmark::DoNotOptimize(BareCrc32Loop(payload.data(), payload.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PayloadSize);
}

BENCHMARK(Ours)->Name("crc32c/ours");
BENCHMARK(Reference)->Name("crc32c/reference");

}  // namespace
