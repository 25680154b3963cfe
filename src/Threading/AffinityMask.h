#pragma once
// The arithmetic of process affinity: the fixed processor list, and the automatic spread of game instances over
// physical cores. Free of windows.h, so that the masks can be checked as tables.

#include <cstdint>
#include <string_view>

namespace tevra {

// The OR of 1 << ((first + k) mod modulo) for k = 0 .. count - 1; 0 when count or modulo is 0. Processors above 63 add
// no bit.
uint64_t MaskOfProcessors(uint32_t first, uint32_t count, uint32_t modulo);

uint32_t CountSetBits(uint64_t mask);

// A list such as "0-3,5": items separated by ',', each a processor number or a range of two numbers joined by '-' or
// by blanks, in either direction; white space is skipped. Processors above 63 add no bit and ranges are clamped to
// 0-63. False, with mask 0, for a character other than digits, white space, ',' and '-', a '-' that does not follow
// exactly one number, or a third number in one item.
bool ParseAffinityList(std::string_view list, uint64_t& mask);

struct ProcessorLayout {
    uint32_t cores = 0;
    uint32_t threadsPerCore = 0;
    uint32_t logical = 0;
};

// This instance's processors when `instances` game instances share the machine: instance r gets core r mod cores;
// instances on one core split its logical processors. A single instance gets every logical processor. Assumes that
// the logical processors of a core are numbered consecutively.
uint64_t AutomaticAffinityMask(uint32_t instances, uint32_t ordinal, const ProcessorLayout& layout);

}  // namespace tevra
