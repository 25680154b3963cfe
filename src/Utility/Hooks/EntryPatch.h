#pragma once
// The patch that redirects a function: a 5-byte relative jump written over its entry in one store, so that a
// thread that runs the function at that moment sees either the old bytes or the whole jump.

#include <cstddef>
#include <cstdint>

namespace tevra::hooks {

constexpr size_t EntryPatchLength = 5;

// False, with the entry unchanged, when the destination is beyond a 32-bit displacement, the 5 bytes do not lie in
// one aligned 16-byte unit (no single store covers them), or the page cannot be made writable.
bool WriteEntryJump(uint8_t* entry, const uint8_t* destination);

}  // namespace tevra::hooks
