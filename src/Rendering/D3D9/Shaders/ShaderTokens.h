#pragma once
// The Direct3D 9 shader token format: opcodes, register types, the fields of each token and the parameter counts
// of every instruction by shader model.

#include <cstdint>

namespace tevra {

enum ShaderOpcode : uint32_t {
    OpNop = 0,
    OpMov,
    OpAdd,
    OpSub,
    OpMad,
    OpMul,
    OpRcp,
    OpRsq,
    OpDp3,
    OpDp4,
    OpMin,
    OpMax,
    OpSlt,
    OpSge,
    OpExp,
    OpLog,
    OpLit,
    OpDst,
    OpLrp,
    OpFrc,
    OpM4x4,
    OpM4x3,
    OpM3x4,
    OpM3x3,
    OpM3x2,
    OpCall,
    OpCallNz,
    OpLoop,
    OpRet,
    OpEndLoop,
    OpLabel,
    OpDcl,
    OpPow,
    OpCrs,
    OpSgn,
    OpAbs,
    OpNrm,
    OpSinCos,
    OpRep,
    OpEndRep,
    OpIf,
    OpIfc,
    OpElse,
    OpEndIf,
    OpBreak,
    OpBreakC,
    OpMova,
    OpDefB,
    OpDefI,
    OpTexCoord = 64,
    OpTexKill,
    OpTex,
    OpTexBem,
    OpTexBemL,
    OpTexReg2Ar,
    OpTexReg2Gb,
    OpTexM3x2Pad,
    OpTexM3x2Tex,
    OpTexM3x3Pad,
    OpTexM3x3Tex,
    OpReserved0,
    OpTexM3x3Spec,
    OpTexM3x3VSpec,
    OpExpp,
    OpLogp,
    OpCnd,
    OpDef,
    OpTexReg2Rgb,
    OpTexDp3Tex,
    OpTexM3x2Depth,
    OpTexDp3,
    OpTexM3x3,
    OpTexDepth,
    OpCmp,
    OpBem,
    OpDp2Add,
    OpDsx,
    OpDsy,
    OpTexLdd,
    OpSetP,
    OpTexLdl,
    OpBreakP,
    OpPhase = 0xFFFD,
    OpComment = 0xFFFE,
    OpEnd = 0xFFFF,
};

inline constexpr uint32_t ShaderLastTableOpcode = OpBreakP;

enum ShaderRegisterType : uint32_t {
    RegTemp = 0,
    RegInput,
    RegConst,
    RegAddr,
    RegRastOut,
    RegAttrOut,
    RegTexCrdOut,
    RegConstInt,
    RegColorOut,
    RegDepthOut,
    RegSampler,
    RegConst2,
    RegConst3,
    RegConst4,
    RegConstBool,
    RegLoop,
    RegTempFloat16,
    RegMiscType,
    RegLabel,
    RegPredicate,
};

inline constexpr uint32_t VertexShaderTag = 0xFFFE;
inline constexpr uint32_t PixelShaderTag = 0xFFFF;
inline constexpr uint32_t EndToken = 0x0000FFFF;

// Fields of an instruction token.
inline constexpr uint32_t TokenOpcode(uint32_t token)
{
    return token & 0xFFFF;
}
inline constexpr uint32_t TokenControls(uint32_t token)
{
    return (token >> 16) & 0xFF;
}
inline constexpr uint32_t TokenLength(uint32_t token)
{
    return (token >> 24) & 0xF;
}
inline constexpr uint32_t TokenCommentLength(uint32_t token)
{
    return (token >> 16) & 0x7FFF;
}
inline constexpr bool TokenPredicated(uint32_t token)
{
    return (token >> 28) & 1;
}

// Fields of a parameter token.
inline constexpr uint32_t ParamNumber(uint32_t token)
{
    return token & 0x7FF;
}
inline constexpr uint32_t ParamType(uint32_t token)
{
    return ((token >> 28) & 7) | (((token >> 11) & 3) << 3);
}
inline constexpr bool ParamRelative(uint32_t token)
{
    return (token >> 13) & 1;
}
inline constexpr uint32_t ParamWriteMask(uint32_t token)
{
    return (token >> 16) & 0xF;
}
inline constexpr bool ParamSaturate(uint32_t token)
{
    return (token >> 20) & 1;
}
inline constexpr int32_t ParamShift(uint32_t token)
{
    int32_t shift = static_cast<int32_t>((token >> 24) & 0xF);
    return shift >= 8 ? shift - 16 : shift;
}
inline constexpr uint32_t ParamSwizzle(uint32_t token)
{
    return (token >> 16) & 0xFF;
}
inline constexpr uint32_t ParamSourceModifier(uint32_t token)
{
    return (token >> 24) & 0xF;
}

// Parameters of one opcode: whether it has a destination and how many sources follow, in shader model 1 (the
// ps_1_4 column apart), 2 and 3. -1 where shader model 1 has no such instruction.
struct ShaderOpcodeLength {
    int8_t destSm1 = 0, srcSm1 = 0, srcPs14 = 0, destSm2 = 0, srcSm2 = 0, srcSm3 = 0;
};

namespace detail {
constexpr void SetLength(ShaderOpcodeLength* table, uint32_t opcode, int8_t dest, int8_t src)
{
    table[opcode] = {dest, src, src, dest, src, src};
}
constexpr auto MakeOpcodeLengths()
{
    struct Table {
        ShaderOpcodeLength entries[ShaderLastTableOpcode + 1]{};
    } t;
    for (uint32_t op :
         {OpMov,        OpRcp,        OpRsq,          OpExp,       OpLog,          OpLit,       OpAbs,
          OpNrm,        OpMova,       OpTexBem,       OpTexBemL,   OpTexReg2Ar,    OpTexReg2Gb, OpTexM3x2Pad,
          OpTexM3x2Tex, OpTexM3x3Pad, OpTexM3x3Tex,   OpReserved0, OpTexM3x3VSpec, OpExpp,      OpLogp,
          OpTexReg2Rgb, OpTexDp3Tex,  OpTexM3x2Depth, OpTexDp3,    OpTexM3x3,      OpDsx,       OpDsy})
        SetLength(t.entries, op, 1, 1);
    for (uint32_t op : {OpAdd,  OpSub,  OpMul,  OpDp3,  OpDp4, OpMin, OpMax,         OpSlt, OpSge,  OpDst,   OpM4x4,
                        OpM4x3, OpM3x4, OpM3x3, OpM3x2, OpPow, OpCrs, OpTexM3x3Spec, OpBem, OpSetP, OpTexLdl})
        SetLength(t.entries, op, 1, 2);
    for (uint32_t op : {OpMad, OpLrp, OpSgn, OpCnd, OpCmp, OpDp2Add}) SetLength(t.entries, op, 1, 3);
    for (uint32_t op : {OpCall, OpLabel, OpRep, OpEndRep, OpIf, OpBreakP}) SetLength(t.entries, op, 0, 1);
    for (uint32_t op : {OpCallNz, OpLoop, OpIfc, OpBreakC}) SetLength(t.entries, op, 0, 2);
    for (uint32_t op : {OpTexKill, OpTexDepth}) SetLength(t.entries, op, 1, 0);
    SetLength(t.entries, OpTexLdd, 1, 4);
    t.entries[OpDcl] = {1, 1, 1, 0, 0, 0};
    t.entries[OpDef] = {1, 4, 4, 0, 0, 0};
    // Shader model 1 rows the decoder's tables leave open take the format's own lengths: texld of ps_1_4 has one
    // source, frc one, texcrd a source only in ps_1_4, phase none. Integer and bool definitions do not exist there.
    t.entries[OpTex] = {1, 0, 1, 1, 2, 2};
    t.entries[OpFrc] = {1, 1, 1, 1, 1, 1};
    t.entries[OpSinCos] = {-1, -1, -1, 1, 3, 1};
    t.entries[OpTexCoord] = {1, 0, 1, 1, 2, 2};
    t.entries[OpDefI] = {-1, -1, -1, 0, 0, 0};
    t.entries[OpDefB] = {-1, -1, -1, 0, 0, 0};
    return t;
}
}  // namespace detail

inline constexpr auto ShaderOpcodeLengths = detail::MakeOpcodeLengths();

}  // namespace tevra
