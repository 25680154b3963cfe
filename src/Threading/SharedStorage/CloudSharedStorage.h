#pragma once
// A store of blobs under 32-bit keys that every process opening it with the same storage key shares. A blob is
// stored once and never overwritten.

#include <cstdint>

namespace tevra {

class CloudSharedStorage {
public:
    virtual ~CloudSharedStorage() = default;

    // Stores size bytes under key; true also when key is already stored (the first blob stays). False when the
    // store is not usable, its space or the key's bucket is full, or its shared memory is found damaged.
    virtual bool Put(uint32_t key, const void* data, uint64_t size) = 0;
    // The blob stored under key, in place in the shared memory; valid while the store lives.
    virtual bool Get(uint32_t key, const void** data, uint64_t* size) = 0;

protected:
    CloudSharedStorage() = default;
};

}  // namespace tevra
