#pragma once
// Hand-made Direct3D 9 token streams for the shader tests, spelt with the format's fields so that a fault in the
// decoder's own field tables cannot cancel itself out.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tests {

// Register types and opcodes as the format numbers them.
enum : uint32_t {
    Temp = 0,
    Input = 1,
    Const = 2,
    Addr = 3,
    RastOut = 4,
    AttrOut = 5,
    Output = 6,
    ConstInt = 7,
    ColorOut = 8,
    Sampler = 10,
    ConstBool = 14,
    Loop = 15,
    MiscType = 17
};
enum : uint32_t {
    Mov = 1,
    Add = 2,
    Mul = 5,
    Rsq = 7,
    Dp3 = 8,
    M4x4 = 20,
    Frc = 19,
    Dcl = 31,
    Sgn = 34,
    Ifc = 41,
    EndIf = 43,
    Tex = 66,
    Def = 81,
    Phase = 0xFFFD
};

inline uint32_t VsVersion(uint32_t major, uint32_t minor)
{
    return 0xFFFE0000u | major << 8 | minor;
}
inline uint32_t PsVersion(uint32_t major, uint32_t minor)
{
    return 0xFFFF0000u | major << 8 | minor;
}
inline uint32_t Op(uint32_t opcode, uint32_t length = 0, uint32_t controls = 0)
{
    return opcode | controls << 16 | length << 24;
}
inline uint32_t Reg(uint32_t type, uint32_t number)
{
    return 0x80000000u | (type & 7) << 28 | (type >> 3) << 11 | number;
}
inline uint32_t Dst(uint32_t type, uint32_t number, uint32_t mask = 0xF)
{
    return Reg(type, number) | mask << 16;
}
inline uint32_t Src(uint32_t type, uint32_t number, uint32_t swizzle = 0xE4, uint32_t modifier = 0)
{
    return Reg(type, number) | swizzle << 16 | modifier << 24;
}
inline uint32_t Comment(uint32_t length)
{
    return 0xFFFEu | length << 16;
}
constexpr uint32_t End = 0x0000FFFF;
constexpr uint32_t Relative = 1u << 13;

inline std::span<const std::byte> Bytes(const std::vector<uint32_t>& tokens)
{
    return std::as_bytes(std::span<const uint32_t>(tokens));
}

}  // namespace tests
