#pragma once
// Executable room for relays and trampolines within 2 GiB of the functions they serve, so that a 5-byte jump
// reaches the relay and moved RIP-relative operands still reach their data. Records are never freed. Callers
// serialise all use (InstallHook's lock).

#include <cstddef>
#include <cstdint>

namespace tevra::hooks {

constexpr size_t HookRecordSize = 128;

// The next free record whose every byte lies within reach of address, allocating a block near it when needed; null
// when no memory is free within reach. The record stays free until Commit.
uint8_t* FindRecordNear(const void* address);
void CommitRecord(uint8_t* record);

// Copies bytes into a record; the page stays executable throughout, since other threads may run other records on it.
bool WriteRecord(uint8_t* record, const void* bytes, size_t count);

}  // namespace tevra::hooks
