#pragma once
// The HLSL intrinsics and texture methods that Microsoft's compiler offers only above shader model 4.0, where
// Wine's compiler may accept them: HLSL meant for vs_4_0 and ps_4_0 on both must call none of them. The compiler
// of the other system cannot run here, so the texts are checked against the list.

#include <regex>
#include <set>
#include <string>

namespace tests {

inline std::set<std::string> IntrinsicsAboveShaderModel4(const std::string& text)
{
    static const std::set<std::string> above = {
        // Shader model 5.
        "AllMemoryBarrier", "AllMemoryBarrierWithGroupSync", "asdouble", "CheckAccessFullyMapped", "countbits",
        "ddx_coarse", "ddx_fine", "ddy_coarse", "ddy_fine", "DeviceMemoryBarrier", "DeviceMemoryBarrierWithGroupSync",
        "dst", "EvaluateAttributeAtCentroid", "EvaluateAttributeAtSample", "EvaluateAttributeSnapped", "f16tof32",
        "f32tof16", "firstbithigh", "firstbitlow", "fma", "GroupMemoryBarrier", "GroupMemoryBarrierWithGroupSync",
        "InterlockedAdd", "InterlockedAnd", "InterlockedCompareExchange", "InterlockedCompareStore",
        "InterlockedExchange", "InterlockedMax", "InterlockedMin", "InterlockedOr", "InterlockedXor", "mad", "msad4",
        "rcp", "reversebits",
        // Shader model 4.1.
        "Gather", "GatherRed", "GatherGreen", "GatherBlue", "GatherAlpha", "GatherCmp"};
    static const std::regex call(R"(([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
        if (above.count((*it)[1].str())) found.insert((*it)[1].str());
    return found;
}

}  // namespace tests
