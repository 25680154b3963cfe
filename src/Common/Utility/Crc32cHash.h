#pragma once
// The two 64-bit hashes on the processor's CRC32C instruction (SSE4.2). Both are formats: Crc32cHash64 names large
// payloads that the renderer computes in the same way, and Crc32cHashAppend keys shader cache entries on disk, so
// their values must never change.

#include <cstddef>
#include <cstdint>

namespace tevra {

// The start state of both hashes: 0x04C11DB7 in the high lane, 0xEDB88320 in the low one.
constexpr uint64_t Crc32cHashSeed = 0x04C11DB7EDB88320ull;

// Two CRC32C lanes over 8-byte blocks, the state rotated right by 16 bits after each block; then (length & 3) bytes
// after the last block go into the high lane. When length % 8 is 4 or more the last four bytes take no part.
uint64_t Crc32cHash64(const void* data, size_t length);

// Incremental: feed pieces in order, starting from Crc32cHashSeed. The top two bits of the state count the bytes
// still owed to an unfinished 4-byte group, but only from the piece just given: a piece that ends before the group
// is complete owes nothing afterwards, so the result depends on how pieces shorter than a group are cut.
uint64_t Crc32cHashAppend(const void* data, size_t length, uint64_t state);

}  // namespace tevra
