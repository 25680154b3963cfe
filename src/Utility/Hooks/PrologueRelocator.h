#pragma once
// Moves the first instructions of a function into a trampoline at another address so that they still do the same
// there: RIP-relative operands get new displacements, relative branches become absolute ones. Pure code transform,
// free of windows.h, so that it can be tested on plain byte arrays.

#include <cstddef>
#include <cstdint>

namespace tevra::hooks {

enum class RelocationStatus {
    Relocated,
    Undecodable,         // bytes that are not an instruction, or run past the readable code
    TooShort,            // the function ends before the patch length and what follows is not padding
    BranchIntoPatch,     // a branch lands inside the bytes that the patch overwrites
    UnsupportedBranch,   // jrcxz, loop and the like have no absolute form
    OutOfReach,          // a RIP-relative operand is more than 2 GiB away from the trampoline
    TrampolineTooLarge,  // the moved code does not fit the room given
};

struct RelocatedPrologue {
    size_t movedLength = 0;       // bytes of the original function that the trampoline replaces
    size_t trampolineLength = 0;  // bytes written to the trampoline, including the jump back
};

// Relocates whole instructions from code (readable for `available` bytes, at address codeAddress) until at least
// patchLength bytes are covered, writes them to trampoline (room for `capacity` bytes, to be run at
// trampolineAddress) and ends it with an absolute jump back to the first instruction not moved. A function that
// ends (ret or jump) within patchLength is accepted only when the rest of those bytes is int3 or nop padding.
RelocationStatus RelocatePrologue(const uint8_t* code, size_t available, uint64_t codeAddress, size_t patchLength,
                                  uint8_t* trampoline, size_t capacity, uint64_t trampolineAddress,
                                  RelocatedPrologue& result);

const char* RelocationStatusText(RelocationStatus status);

}  // namespace tevra::hooks
