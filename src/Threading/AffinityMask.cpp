/*
 * Computes 64-bit masks in which bit p stands for processor p, either from a written list or by
 * spreading instances over cores. Single bits come from ProcessorBit, which gives nothing for
 * numbers above 63. The functions keep no state, so equal arguments give equal masks.
 */
#include "Threading/AffinityMask.h"

#include <algorithm>

namespace tevra {
namespace {

constexpr uint32_t MaxProcessor = 63;
// Digits beyond this add nothing: such a processor sets no bit anyway, and the value cannot overflow.
constexpr uint32_t NumberCeiling = 1000000;

uint64_t ProcessorBit(uint64_t processor)
{
    // Shifting a 64-bit value by 64 or more is undefined, so the range is tested first.
    return processor <= MaxProcessor ? uint64_t{1} << processor : 0;
}

uint64_t RangeMask(uint32_t from, uint32_t to)
{
    if (from > to) std::swap(from, to);
    uint64_t mask = 0;
    // The clamp bounds the loop: 0-1000000 takes 64 rounds, and a range that starts above 63 takes
    // none.
    for (uint32_t processor = from; processor <= std::min(to, MaxProcessor); ++processor)
        mask |= ProcessorBit(processor);
    return mask;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

uint64_t MaskOfProcessors(uint32_t first, uint32_t count, uint32_t modulo)
{
    if (modulo == 0) return 0;
    // Processor p is reached when its distance from first, counted modulo, is below count: 64 tests at most.
    uint64_t mask = 0;
    for (uint64_t processor = 0; processor <= MaxProcessor && processor < modulo; ++processor) {
        // Adding modulo first keeps the difference from going below 0. With first 6, count 4 and
        // modulo 8, processor 1 has distance 3 and is set, processor 2 has distance 4 and is not;
        // the mask is 0xC3.
        uint64_t distance = (processor + modulo - first % modulo) % modulo;
        if (distance < count) mask |= ProcessorBit(processor);
    }
    return mask;
}

uint32_t CountSetBits(uint64_t mask)
{
    return static_cast<uint32_t>(__builtin_popcountll(mask));
}

bool ParseAffinityList(std::string_view list, uint64_t& mask)
{
    mask = 0;
    uint64_t result = 0;
    uint32_t numbers[2] = {};
    int count = 0;
    bool joined = false;  // a '-' after the first number
    // An empty item adds nothing, and "3-" counts as processor 3 alone. "0-3,5" gives 0xF and
    // 0x20, together 0x2F.
    auto closeItem = [&] {
        if (count == 1) result |= ProcessorBit(numbers[0]);
        if (count == 2) result |= RangeMask(numbers[0], numbers[1]);
        count = 0;
        joined = false;
    };
    for (size_t i = 0; i < list.size();) {
        char c = list[i];
        if (c >= '0' && c <= '9') {
            if (count == 2) return false;
            uint32_t value = 0;
            for (; i < list.size() && list[i] >= '0' && list[i] <= '9'; ++i)
                value = std::min(value * 10 + static_cast<uint32_t>(list[i] - '0'), NumberCeiling);
            numbers[count++] = value;
            continue;
        }
        if (c == '-') {
            if (count != 1 || joined) return false;
            joined = true;
        } else if (c == ',') {
            closeItem();
        } else if (!IsBlank(c)) {
            return false;
        }
        ++i;
    }
    closeItem();
    mask = result;
    return true;
}

uint64_t AutomaticAffinityMask(uint32_t instances, uint32_t ordinal, const ProcessorLayout& layout)
{
    const uint32_t cores = layout.cores;
    const uint32_t threads = layout.threadsPerCore;
    if (instances == 0 || ordinal >= instances || cores == 0 || threads == 0) return 0;
    if (instances == 1) return MaskOfProcessors(0, layout.logical, layout.logical);

    const uint32_t slot = ordinal % cores;
    const uint32_t sharing = instances / cores + (slot < instances % cores ? 1 : 0);  // instances on this core
    const uint32_t position = ordinal / cores;                                        // among them
    // Low rounds down and high rounds up, so each instance gets at least one thread. Three
    // instances on a core with two threads get thread 0, both threads, and thread 1.
    const uint32_t low = position * threads / sharing;
    const uint32_t high = (sharing - 1 + (position + 1) * threads) / sharing;
    uint64_t coreMask = 0;
    for (uint32_t j = low; j < high; ++j) coreMask |= ProcessorBit(j % threads);
    const uint64_t shift = uint64_t{slot} * threads;
    return shift <= MaxProcessor ? coreMask << shift : 0;
}

}  // namespace tevra
