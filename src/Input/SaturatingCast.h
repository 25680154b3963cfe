#pragma once
// The peer's floats become integers through this one conversion: truncation toward zero as a cast does, but a NaN
// gives 0 and values beyond the range give its end, where a plain cast would be undefined.

#include <cstdint>
#include <limits>

namespace tevra {

constexpr int32_t SaturatingToInt32(double value)
{
    if (value != value) return 0;
    if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

static_assert(SaturatingToInt32(99.5 + 0.5) == 100 && SaturatingToInt32(-1.9) == -1);
static_assert(SaturatingToInt32(1e30) == std::numeric_limits<int32_t>::max());
static_assert(SaturatingToInt32(-1e30) == std::numeric_limits<int32_t>::min());
static_assert(SaturatingToInt32(-2147483648.9) == std::numeric_limits<int32_t>::min());

}  // namespace tevra
