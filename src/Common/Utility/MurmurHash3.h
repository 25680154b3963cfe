#pragma once
// The 32-bit x86 form of the published MurmurHash3: it names the shared storage of one game executable by the hash
// of its program path, so every process of that game must compute the same value.

#include <cstddef>
#include <cstdint>

namespace tevra {

// Four-byte little-endian blocks, then the one to three tail bytes, the length and the final mix.
uint32_t MurmurHash3_x86_32(const void* data, size_t length, uint32_t seed);

}  // namespace tevra
