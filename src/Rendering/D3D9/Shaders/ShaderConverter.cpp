/*
 * Decodes a Direct3D 9 shader token stream into lists of inputs, outputs, constant definitions and
 * instructions that a derived converter turns into text. Decode walks the stream, stores the
 * shader type and version, then passes the tokens one instruction at a time to DecodeInstruction.
 * That version must be known first, because it decides how registers and operand counts are read.
 * Decoding a register also has side effects: it raises the highest index used of its type and adds
 * inputs or outputs that older shader models imply without declaring.
 */
#include "Rendering/D3D9/Shaders/ShaderConverter.h"

#include "Rendering/D3D9/Shaders/ShaderTokens.h"

#include <algorithm>

namespace tevra {

namespace {

// Opcodes that are walked over but produce no instruction.
constexpr bool ProducesNothing(uint32_t opcode)
{
    // The listed opcodes are dropped without an error, so one that is to be translated has to
    // leave this list first.
    switch (opcode) {
    case OpNop:
    case OpCall:
    case OpCallNz:
    case OpLabel:
    case OpTexCoord:
    case OpTexBem:
    case OpTexBemL:
    case OpTexM3x2Pad:
    case OpTexM3x2Tex:
    case OpTexM3x3Pad:
    case OpTexM3x3Tex:
    case OpReserved0:
    case OpTexM3x3Spec:
    case OpTexM3x3VSpec:
    case OpTexReg2Rgb:
    case OpTexDp3Tex:
    case OpTexM3x2Depth:
    case OpTexDp3:
    case OpTexM3x3:
    case OpTexDepth:
    case OpTexLdd:
        return true;
    default:
        // DecodeInstruction uses the opcode as an index into ShaderOpcodeLengths, so values past
        // the end of that table must be stopped here. Values 49 to 63 are a gap in the Direct3D 9
        // opcode numbering.
        return opcode > ShaderLastTableOpcode || (opcode >= 49 && opcode <= 63);
    }
}

// Maps the texture type field of a sampler declaration. Values outside those listed give
// ShaderUsageNone, which the HLSL writer declares as a 2D texture, as it does the unknown type.
int32_t SamplerUsage(uint32_t textureType)
{
    switch (textureType) {
    case 0:
        return ShaderUsageSamplerUnknown;
    case 2:
        return ShaderUsageSampler2D;
    case 3:
        return ShaderUsageSamplerCube;
    case 4:
        return ShaderUsageSamplerVolume;
    default:
        return ShaderUsageNone;
    }
}

// Index and register number are separate because they can differ: a shader model 3 "dcl_texcoord2
// v0" has index 2, its semantic index, and register number 0.
ShaderOperand MakeOperand(int32_t kind, uint32_t index, uint32_t mask, uint32_t registerNumber)
{
    ShaderOperand operand;
    operand.kind = kind;
    operand.SetIndex(index);
    operand.SetMask(mask);
    operand.registerNumber = registerNumber;
    return operand;
}

}  // namespace

// Writes no text and reports success with an empty result. Converters that produce output override
// it.
bool ShaderConverter::Convert(const ShaderConvertOptions&, ConvertedShader& out, std::string&)
{
    out = {};
    indirectAddressing = true;
    return true;
}

// Kind and index must both match, so a definition of c3 does not count as one of i3.
bool ShaderConverter::HasDefinition(int32_t kind, uint32_t index) const
{
    return std::any_of(constants.begin(), constants.end(),
                       [&](const ShaderConstantDefinition& d) { return d.kind == kind && d.Index() == index; });
}

// Raises the highest index of the operand's constant type and ignores other kinds. Registers with
// a literal definition are passed over, but only if that definition has already been stored, so
// the order of the tokens matters.
void ShaderConverter::CountConstant(const ShaderOperand& operand)
{
    int32_t* highest = operand.kind == ShaderKindConstFloat  ? &highestFloat
                       : operand.kind == ShaderKindConstInt  ? &highestInt
                       : operand.kind == ShaderKindConstBool ? &highestBool
                                                             : nullptr;
    if (!highest) return;
    int32_t index = static_cast<int32_t>(operand.Index());
    if (index > *highest && !HasDefinition(operand.kind, operand.Index())) *highest = index;
}

void ShaderConverter::AddOutput(const ShaderOperand& operand, int32_t usage)
{
    // Shader model 3 outputs are declared, never implied.
    if (!IsOutputKind(operand.kind) || operand.kind == ShaderKindOutput) return;
    // A register written in several steps is listed once and keeps the mask of its first write:
    // "mov oT0.xy" followed by "mov oT0.zw" leaves one entry with mask xy.
    for (const ShaderDeclaration& d : outputs)
        if (d.kind == operand.kind && d.Index() == operand.Index() && d.usage == usage) return;
    outputs.push_back({operand.kind, operand.packed, operand.registerNumber, usage, 0});
}

// Implied inputs are declared once for each register, however often it is read.
void ShaderConverter::AddInput(int32_t kind, uint32_t packed, uint32_t registerNumber, int32_t usage)
{
    // Usage is left out of the comparison on purpose: a sampler already declared as a cube keeps
    // that type when a texture instruction later implies a 2D one for the same register.
    for (const ShaderDeclaration& d : inputs)
        if (d.kind == kind && d.registerNumber == registerNumber) return;
    inputs.push_back({kind, packed, registerNumber, usage, 0});
}

// Translates the token's register type into a kind, which for some types depends on shader type
// and version. Index and register number start out equal. A type not listed leaves the operand's
// kind as it was.
void ShaderConverter::DecodeRegister(uint32_t token, ShaderOperand& operand)
{
    uint32_t number = ParamNumber(token);
    operand.registerNumber = number;
    operand.SetIndex(number);
    bool sm1Pixel = IsPixel() && major == 1;
    switch (ParamType(token)) {
    case RegTemp:
        operand.kind = ShaderKindTemp;
        highestTemp = std::max(highestTemp, static_cast<int32_t>(number));
        break;
    case RegInput:
        operand.kind = ShaderKindInput;
        // Shader model 1 pixel shaders have no declarations for their colour inputs, so the first
        // use of v1 is what declares COLOR1.
        if (sm1Pixel) AddInput(ShaderKindInput, MakeOperand(0, number, 0xF, number).packed, number, ShaderUsageColor);
        break;
    case RegConst:
        operand.kind = ShaderKindConstFloat;
        break;
    case RegAddr:
        // Address registers and pixel shader t registers share one type code. From shader model 2
        // on a t register is a plain coordinate input. In shader model 1 it also receives the
        // sampled colour, so it is kept as a writable address register: "tex t2" raises
        // highestAddress to 2.
        if (IsPixel() && major >= 2) {
            operand.kind = ShaderKindTexCoord;
        } else {
            operand.kind = ShaderKindAddress;
            highestAddress = std::max(highestAddress, static_cast<int32_t>(number));
        }
        break;
    case RegRastOut:
        operand.kind = number == 0 ? ShaderKindOutPosition : number == 1 ? ShaderKindOutFog : ShaderKindOutPointSize;
        // Numbers 0, 1 and 2 choose position, fog and point size, so they say nothing about a
        // semantic index. Clearing it gives names such as oFog0; registerNumber keeps the original
        // value.
        operand.SetIndex(0);
        break;
    case RegAttrOut:
        operand.kind = ShaderKindOutColor;
        break;
    case RegTexCrdOut:
        // The same type code means an oT register before shader model 3 and a general o register
        // from then on.
        operand.kind = major >= 3 ? ShaderKindOutput : ShaderKindOutTexCoord;
        break;
    case RegConstInt:
        operand.kind = ShaderKindConstInt;
        break;
    case RegColorOut:
        operand.kind = ShaderKindOutTarget;
        break;
    case RegDepthOut:
        operand.kind = ShaderKindOutDepth;
        break;
    case RegSampler:
        operand.kind = ShaderKindSampler;
        break;
    case RegConstBool:
        operand.kind = ShaderKindConstBool;
        break;
    case RegLoop:
        operand.kind = ShaderKindLoop;
        break;
    case RegMiscType:
        operand.kind = number == 0 ? ShaderKindPosition : ShaderKindFace;
        break;
    case RegPredicate:
        operand.kind = ShaderKindPredicate;
        break;
    default:
        break;
    }
}

void ShaderConverter::DecodeDestination(uint32_t token, const uint32_t* relativeToken, ShaderOperand& operand,
                                        ShaderOperand& relative)
{
    DecodeRegister(token, operand);
    // The mask has to be in place before AddOutput, which copies the packed word into the
    // declaration.
    operand.SetMask(ParamWriteMask(token));
    CountConstant(operand);
    AddOutput(operand, ShaderUsageNone);
    // A null relativeToken means the caller has no address token to offer; relative then stays
    // untouched.
    if (ParamRelative(token) && relativeToken) {
        DecodeRegister(*relativeToken, relative);
        relative.SetMask(ParamWriteMask(*relativeToken));
        CountConstant(relative);
        AddOutput(relative, ShaderUsageNone);
    }
}

void ShaderConverter::DecodeSource(uint32_t token, const uint32_t* relativeToken, ShaderOperand& operand,
                                   ShaderOperand& relative)
{
    DecodeRegister(token, operand);
    CountConstant(operand);
    // Lays out index in bits 0 to 15, swizzle in 16 to 23, mask in 24 to 27 and source modifier
    // from 28 up. A plain c5 with the identity swizzle 0xE4 becomes 0x0FE40005. The whole word is
    // assigned, so nothing set earlier in it survives.
    operand.packed = operand.Index() | ParamSwizzle(token) << 16 | 0xFu << 24 | ParamSourceModifier(token) << 28;
    if (!ParamRelative(token)) return;
    if (major >= 2) {
        if (!relativeToken) return;
        DecodeRegister(*relativeToken, relative);
        CountConstant(relative);
        relative.packed = relative.Index() | ParamSwizzle(*relativeToken) << 16 | 0xFu << 24 |
                          ParamSourceModifier(*relativeToken) << 28;
        relative.registerNumber = UINT32_MAX;
    } else {
        // Shader model 1 has a single address register and spends no token on it, so a0.x is
        // filled in here; swizzle 0 repeats x in all four components. It is counted as well, so
        // that the writer declares the addr array.
        relative = MakeOperand(ShaderKindAddress, 0, 0xF, 0);
        relative.SetSwizzle(0);
        highestAddress = std::max(highestAddress, 0);
    }
}

bool ShaderConverter::Decode(std::span<const std::byte> tokens, std::string& error)
{
    WalkedShaderTokens walked;
    if (!WalkShaderTokens(tokens, walked, error)) return false;
    // These must be set before the loop: DecodeRegister and DecodeInstruction branch on them for
    // nearly everything they read.
    shaderType = walked.IsPixelShader() ? 1 : 0;
    major = walked.Major();
    minor = walked.Minor();
    for (const ShaderTokenInstruction& at : walked.instructions)
        if (!DecodeInstruction(walked, at, error)) return false;
    if (IsPixel() && major == 1) {
        // The colour of a shader model 1 pixel shader is whatever r0 holds at its end.
        ShaderOperand target = MakeOperand(ShaderKindOutTarget, 0, 0xF, 0);
        // Adds a closing "mov oC0, r0" in record form. It has to come after the decoded
        // instructions to pick up the final value of r0.
        outputs.push_back({ShaderKindOutTarget, target.packed, 0, ShaderUsageColor, 0});
        ShaderInstruction move;
        move.opcode = OpMov;
        move.operands[0] = target;
        move.operands[1] = MakeOperand(ShaderKindTemp, 0, 0xF, 0);
        // Makes sure r[0] is declared even if the shader never names a temporary register.
        highestTemp = std::max(highestTemp, 0);
        instructions.push_back(move);
    }
    return true;
}

// Sorts one instruction into the right list: declarations go to inputs or outputs, definitions to
// constants and the rest to instructions. Returns false with error set for what cannot be
// translated; records added by earlier instructions then stay in the lists.
bool ShaderConverter::DecodeInstruction(const WalkedShaderTokens& walked, const ShaderTokenInstruction& at,
                                        std::string& error)
{
    const uint32_t opcode = TokenOpcode(at.token);
    const uint32_t* params = walked.tokens.data() + at.first;
    const uint32_t count = at.count;
    // Comes before the predicate test, so a predicated instruction that would be skipped anyway
    // does not make the shader fail.
    if (opcode == OpPhase || ProducesNothing(opcode)) return true;
    if (TokenPredicated(at.token)) {
        error = "predicated instructions are not translated";
        return false;
    }

    if (opcode == OpDcl) {
        if (count < 2) {
            error = "a declaration without its register";
            return false;
        }
        uint32_t usageToken = params[0], reg = params[1];
        // Usage is in the low five bits and its index in bits 16 to 19, so 0x80020005 reads as
        // usage 5, a texture coordinate, with index 2.
        uint32_t usage = usageToken & 0x1F, usageIndex = (usageToken >> 16) & 0xF, number = ParamNumber(reg);
        uint32_t type = ParamType(reg), mask = ParamWriteMask(reg);
        // A sampler declaration carries a texture type in bits 27 to 30 instead of a semantic, so
        // the usage test does not apply to it.
        bool isSampler = IsPixel() && type == RegSampler;
        if (!isSampler && usage >= static_cast<uint32_t>(ShaderSemanticCount)) {
            error = "a declaration with the unknown usage " + std::to_string(usage);
            return false;
        }
        // The index passed in is what stages are linked by, while number stays the register that
        // instructions refer to.
        auto declare = [&](std::vector<ShaderDeclaration>& into, int32_t kind, uint32_t index, int32_t declUsage) {
            into.push_back({kind, MakeOperand(kind, index, mask, number).packed, number, declUsage, 0});
        };
        if (IsPixel()) {
            if (type == RegSampler) {
                declare(inputs, ShaderKindSampler, number, SamplerUsage((usageToken >> 27) & 0xF));
            } else if (type == RegAddr) {
                // For t registers the register number itself serves as the coordinate index,
                // whatever the token's usage index says.
                declare(inputs, ShaderKindTexCoord, number, ShaderUsageTexCoord);
            } else if (type == RegInput) {
                // Shader model 2 colour inputs are told apart by register: v1 is COLOR1 whatever the usage token.
                if (major >= 3)
                    declare(inputs, ShaderKindInput, usageIndex, static_cast<int32_t>(usage));
                else
                    declare(inputs, ShaderKindInput, number, ShaderUsageColor);
            } else if (type == RegMiscType && major >= 3) {
                declare(inputs, number == 1 ? ShaderKindFace : ShaderKindPosition, usageIndex,
                        static_cast<int32_t>(usage));
            }
        } else if (type == RegInput) {
            declare(inputs, ShaderKindInput, usageIndex, static_cast<int32_t>(usage));
        } else if (type == RegTexCrdOut) {
            ShaderOperand out = MakeOperand(ShaderKindOutput, usageIndex, mask, number);
            // Matches the kind DecodeRegister gives this register type before shader model 3, so
            // declared and implied outputs compare equal.
            if (major < 3) out.kind = ShaderKindOutTexCoord;
            for (const ShaderDeclaration& d : outputs)
                if (d.kind == out.kind && d.Index() == out.Index() && d.usage == static_cast<int32_t>(usage))
                    return true;
            outputs.push_back({out.kind, out.packed, number, static_cast<int32_t>(usage), 0});
        }
        return true;
    }

    if (opcode == OpDef || opcode == OpDefI || opcode == OpDefB) {
        // A bool definition has one value and the others have four; the count tested below also
        // includes the register token.
        uint32_t values = opcode == OpDefB ? 1 : 4;
        if (count < 1 + values) {
            error = "a constant definition without its values";
            return false;
        }
        ShaderOperand reg;
        DecodeRegister(params[0], reg);
        reg.SetMask(ParamWriteMask(params[0]));
        int32_t expected = opcode == OpDef    ? ShaderKindConstFloat
                           : opcode == OpDefI ? ShaderKindConstInt
                                              : ShaderKindConstBool;
        // Rejects, for instance, a float definition aimed at an integer or temporary register,
        // which WriteStatics could not place in an array of the right type.
        if (reg.kind != expected) {
            error = "a constant definition of a register that is no such constant";
            return false;
        }
        // Runs before the definition is stored, so its first definition still raises the highest
        // index. A shader that uses nothing but literal constants therefore gets the constant
        // buffers declared too.
        CountConstant(reg);
        ShaderConstantDefinition definition{reg.kind, reg.packed, reg.registerNumber, {}};
        // Any nonzero word counts as true and is stored as 1; the remaining three values stay zero
        // from the initialiser.
        if (opcode == OpDefB)
            definition.value[0] = params[1] != 0;
        else
            std::copy(params + 1, params + 5, definition.value);
        // A register defined twice keeps its last value, so a range never holds one register twice.
        auto same = std::find_if(constants.begin(), constants.end(), [&](const ShaderConstantDefinition& d) {
            return d.kind == definition.kind && d.Index() == definition.Index();
        });
        if (same != constants.end())
            *same = definition;
        else
            constants.push_back(definition);
        return true;
    }

    // Collect the parameter tokens; from shader model 2 on a relative address takes a token of its own.
    const ShaderOpcodeLength& length = ShaderOpcodeLengths.entries[opcode];
    // Version 1.4 pixel shaders have their own source counts because their texture instructions
    // name the coordinate register explicitly, which earlier 1.x versions do not.
    bool sm1 = major == 1, ps14 = IsPixel() && sm1 && minor == 4;
    int hasDest = sm1 ? length.destSm1 : length.destSm2;
    int sources = sm1 ? (ps14 ? length.srcPs14 : length.srcSm1) : (major == 2 ? length.srcSm2 : length.srcSm3);
    uint32_t next = 0;
    const uint32_t* destToken = nullptr;
    const uint32_t* destRelative = nullptr;
    const uint32_t* sourceTokens[4] = {};
    const uint32_t* sourceRelative[4] = {};
    // An address token directly follows the register it belongs to. In shader model 2, "mov r0,
    // c[a0.x + 3]" has the tokens r0, c3 and a0, so the third becomes sourceRelative[0]. The tests
    // against count leave pointers null when the tokens run out, and later steps skip those
    // operands.
    if (hasDest > 0 && next < count) {
        destToken = &params[next++];
        if (!sm1 && ParamRelative(*destToken) && next < count) destRelative = &params[next++];
    }
    for (int i = 0; i < sources && i < 4 && next < count; ++i) {
        sourceTokens[i] = &params[next++];
        if (!sm1 && ParamRelative(*sourceTokens[i]) && next < count) sourceRelative[i] = &params[next++];
    }

    ShaderInstruction instruction;
    instruction.opcode = static_cast<int32_t>(opcode);
    instruction.controls = TokenControls(at.token);
    // Saturation and a result shift compete for the one modifier field. Saturation wins, and the
    // shift then goes to shiftUnderSaturate so it is not lost. Callers that pass false discard the
    // shift.
    auto decodeModifier = [&](bool keepShift) {
        if (!destToken) return;
        int32_t shift = ParamShift(*destToken);
        if (ParamSaturate(*destToken)) {
            instruction.modifier = ShaderModifierSaturate;
            if (keepShift) instruction.shiftUnderSaturate = shift;
        } else if (shift != 0 && keepShift) {
            instruction.modifier = shift + ShaderModifierShiftBase;
        }
    };
    auto source = [&](int i, int operand) {
        if (sourceTokens[i])
            DecodeSource(*sourceTokens[i], sourceRelative[i], instruction.operands[operand],
                         instruction.relative[operand]);
    };
    // Builds the sampler operand that older texture instructions leave unsaid, numbered like the
    // given register, and declares it as 2D unless that register already has a declaration.
    auto sampler = [&](const ShaderOperand& like) {
        ShaderOperand s = MakeOperand(ShaderKindSampler, like.Index(), like.Mask(), like.registerNumber);
        AddInput(ShaderKindSampler, s.packed, s.registerNumber, ShaderUsageSampler2D);
        return s;
    };
    // Gives a t register as a coordinate input and makes sure it is declared, since shader model 1
    // reads it without a declaration.
    auto coordinate = [&](uint32_t number, uint32_t mask) {
        ShaderOperand c = MakeOperand(ShaderKindTexCoord, number, mask, number);
        AddInput(ShaderKindTexCoord, c.packed, number, ShaderUsageTexCoord);
        return c;
    };
    ShaderOperand unused;

    if (opcode == OpSinCos) {
        if (destToken) DecodeDestination(*destToken, nullptr, instruction.operands[0], unused);
        decodeModifier(false);
        instruction.modifier = instruction.modifier == ShaderModifierSaturate ? ShaderModifierSaturate : 0;
        source(0, 1);
        source(1, 2);
        // Before shader model 3 the angle is followed by two constant registers. Both pass through
        // DecodeSource and are counted, but operand 2 keeps only the second.
        if (major < 3) source(2, 2);
    } else if (opcode == OpTex || opcode == OpTexReg2Ar || opcode == OpTexReg2Gb) {
        if (destToken) DecodeDestination(*destToken, nullptr, instruction.operands[0], unused);
        decodeModifier(false);
        if (instruction.modifier != ShaderModifierSaturate) instruction.modifier = 0;
        // The variants are all recorded as OpTex with the same layout: destination in operand 0,
        // coordinate in 1 and sampler in 2.
        instruction.opcode = OpTex;
        ShaderOperand& dest = instruction.operands[0];
        if (opcode != OpTex) {
            source(0, 1);
            // Picks the two colour channels used as coordinates, two bits for each component from
            // the lowest up: 0x03 reads as wxxx, alpha then red, and 0xA9 as yzzz, green then
            // blue.
            instruction.operands[1].SetSwizzle(opcode == OpTexReg2Ar ? 0x03 : 0xA9);
            instruction.operands[2] = sampler(dest);
        } else if (sm1 && !ps14) {
            // Here the destination says it all: "tex t2" reads TEXCOORD2 through sampler 2 and
            // leaves the colour in t2.
            instruction.operands[1] = coordinate(dest.registerNumber, dest.Mask());
            instruction.operands[2] = sampler(dest);
        } else if (ps14) {
            // texld of ps_1_4 reads the coordinate t register it names and the sampler of its destination's number.
            source(0, 1);
            ShaderOperand& c = instruction.operands[1];
            if (c.kind == ShaderKindAddress) {
                // coordinate returns a fresh operand, so the swizzle, mask and source modifier in
                // the upper 16 bits are saved first and put back around the new index. A source
                // that is an r register skips this and is read as it stands.
                uint32_t packed = c.packed;
                c = coordinate(c.registerNumber, 0xF);
                c.packed = (packed & ~0xFFFFu) | c.Index();
            }
            instruction.operands[2] = sampler(dest);
        } else {
            // From shader model 2 on the sampler is an explicit source, so nothing has to be
            // implied.
            source(0, 1);
            source(1, 2);
        }
    } else {
        if (destToken) {
            DecodeDestination(*destToken, destRelative, instruction.operands[0], instruction.relative[0]);
            decodeModifier(true);
        }
        // Without a destination the sources start at operand 0, so a comparing "if" has its two
        // values in operands 0 and 1.
        int first = destToken ? 1 : 0;
        for (int i = 0; i < sources && i < 4; ++i) source(i, first + i);
        // The comparison to make is held in the opcode token's control bits, and is passed on in
        // the modifier field.
        if (opcode == OpIfc || opcode == OpBreakC) instruction.modifier = static_cast<int32_t>(instruction.controls);
        // texkill of shader model 1 tests the coordinate of its t register, not what was sampled into it.
        if (opcode == OpTexKill && IsPixel() && sm1 && instruction.operands[0].kind == ShaderKindAddress)
            instruction.operands[0] = coordinate(instruction.operands[0].registerNumber, 7);
    }
    instructions.push_back(instruction);
    return true;
}

}  // namespace tevra
