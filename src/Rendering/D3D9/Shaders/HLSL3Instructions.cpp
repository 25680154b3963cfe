// The statement that each decoded instruction becomes, the text of its operands, and flow control.

#include "Rendering/D3D9/Shaders/HLSL3ShaderConverter.h"
#include "Rendering/D3D9/Shaders/ShaderFloatText.h"
#include "Rendering/D3D9/Shaders/ShaderTokens.h"

#include <algorithm>

namespace tevra {

namespace {

// Indexed by the four mask bits, x lowest: 5 is binary 0101 and gives .xz. A full mask needs no
// suffix, so 15 gives empty text, as 0 does.
constexpr const char* MaskTexts[] = {"",   ".x",  ".y",  ".xy",  ".z",  ".xz",  ".yz",  ".xyz",
                                     ".w", ".xw", ".yw", ".xyw", ".zw", ".xzw", ".yzw", ""};
constexpr const char Components[] = "xyzw";
// The index works as bits: 1 is greater, 2 equal and 4 less, so 3 is >=, 5 is != and 6 is <=.
constexpr const char* Comparisons[] = {" ", " > ", " == ", " >= ", " < ", " != ", " <= "};

std::string Num(int64_t value)
{
    return std::to_string(value);
}

const char* Comparison(int32_t modifier)
{
    // The range test keeps other modifier values from indexing past the table.
    return modifier >= 1 && modifier <= 6 ? Comparisons[modifier] : Comparisons[0];
}

// The letters a swizzle selects for the components of mask.
std::string Selection(uint32_t swizzle, uint32_t mask)
{
    // Each component takes two bits of the swizzle. With swizzle 0x1B (wzyx) and mask 3, x selects
    // 3 and y selects 2, giving ".wz". An empty mask gives no text, not a lone dot.
    std::string text;
    for (int c = 0; c < 4; ++c)
        if (mask & (1u << c)) text += Components[(swizzle >> (2 * c)) & 3];
    return text.empty() ? text : "." + text;
}

}  // namespace

// Finds the embedded constant array that holds a register. A range is half open: first 4 with
// count 3 covers registers 4 to 6. Null means that the constant comes from a buffer instead.
const HLSL3ShaderConverter::ConstantRange* HLSL3ShaderConverter::FindRange(int32_t kind, uint32_t index) const
{
    for (const ConstantRange& range : ranges)
        if (range.kind == kind && index >= range.first && index < range.first + range.count) return &range;
    return nullptr;
}

// Gives the HLSL name of a register without swizzle, mask or modifier. It is not a pure lookup:
// naming a relatively addressed float constant also sets indirectAddressing, which the caller of
// the conversion reports.
std::string HLSL3ShaderConverter::Name(const ShaderOperand& operand, const ShaderOperand* relative)
{
    uint32_t index = operand.Index();
    std::string offset;
    // The address register holds a float; the index is its value truncated, never its bits.
    if (relative && relative->kind == ShaderKindAddress)
        offset = " + (int)" + Operand(*relative, nullptr, 1);
    else if (relative && relative->kind != ShaderKindNone)
        offset = " + " + Operand(*relative, nullptr, 1);
    switch (operand.kind) {
    case ShaderKindConstFloat:
    case ShaderKindConstBool:
    case ShaderKindConstInt:
        // Embedded constants take precedence over the buffers. The array is named after its first
        // register and indexed from there, so register 5 in a range starting at 4 is element 1.
        if (const ConstantRange* range = FindRange(operand.kind, index))
            return std::string("static_") + ShaderKindNames[operand.kind] + Num(range->first) + "[" +
                   Num(index - range->first) + offset + "]";
        if (operand.kind == ShaderKindConstFloat) {
            if (!offset.empty()) indirectAddressing = true;
            // With split buffers, register 70 is 70 / 32 = 2 and 70 % 32 = 6, so cb2[6]; with a
            // single buffer it is cb[70].
            if (splitConstants) return "cb" + Num(index / 32) + "[" + Num(index % 32) + offset + "]";
            return "cb[" + Num(index) + offset + "]";
        }
        if (operand.kind == ShaderKindConstBool) {
            // Bools are packed four to a register: number 6 is btmp[1].z. A component letter
            // cannot be computed at run time, so a relative index uses the unpacked array b.
            if (offset.empty()) return "btmp[" + Num(index / 4) + "]." + Components[index % 4];
            return "b[" + Num(index) + offset + "]";
        }
        return "i[" + Num(index) + offset + "]";
    case ShaderKindTemp:
        return "r[" + Num(index) + "]";
    case ShaderKindAddress:
        return "addr[" + Num(index) + "]";
    case ShaderKindLoop:
        return "aL";
    case ShaderKindScratch:
        return "tmp";
    case ShaderKindPosition: {
        // Input names are keyed by the register number in the high 16 bits and the register kind
        // in the low 16, so registers of different kinds with the same number stay apart.
        auto found = inputNames.find(operand.registerNumber << 16 | ShaderKindPosition);
        return found == inputNames.end() ? "vpos" : "input." + found->second;
    }
    case ShaderKindFace: {
        auto found = inputNames.find(operand.registerNumber << 16 | ShaderKindFace);
        return found == inputNames.end() ? "vface" : found->second;
    }
    case ShaderKindInput:
    case ShaderKindTexCoord: {
        auto found = inputNames.find(operand.registerNumber << 16 | static_cast<uint32_t>(operand.kind));
        // What the previous stage does not write reads as zero, not as whichever member has the same number.
        if (found == inputNames.end()) return "((float4)0)";
        // Direct3D 9 arithmetic works on floats, so an integer member is converted by value: 3
        // becomes 3.0.
        if (integerMembers.count(found->second)) return "((float4)input." + found->second + ")";
        return "input." + found->second;
    }
    case ShaderKindPredicate:
    case ShaderKindSampler:
        return ShaderKindNames[operand.kind] + Num(index);
    default:
        if (IsOutputKind(operand.kind)) return std::string("output.") + ShaderKindNames[operand.kind] + Num(index);
        return "";
    }
}

// Adds to the name the components that remain after componentMask. A source with swizzle wzyx and
// componentMask 1 ends in .w, because the swizzle is applied to the components asked for.
std::string HLSL3ShaderConverter::Operand(const ShaderOperand& operand, const ShaderOperand* relative,
                                          uint32_t componentMask)
{
    std::string text = Name(operand, relative);
    uint32_t e = operand.Mask() & componentMask;
    // A bool read from its packed register is a scalar already.
    if (operand.kind == ShaderKindConstBool && text.compare(0, 4, "btmp") == 0) return text;
    // Outputs and identity swizzles take the plain mask suffix; spelling out a swizzle is needed
    // only where it reorders or repeats components.
    if (!IsOutputKind(operand.kind) && operand.Mask() != 0 && operand.Swizzle() != IdentitySwizzle)
        return text + Selection(operand.Swizzle(), e);
    return text + MaskTexts[e];
}

// Wraps the operand's text in its source modifier. The case numbers follow the order of Direct3D
// 9's D3DSPSM source modifiers. Modifier 3, for example, turns 0.75 into -(0.75 - 0.5) = -0.25.
std::string HLSL3ShaderConverter::Source(const ShaderInstruction& instruction, int index, uint32_t componentMask)
{
    const ShaderOperand& operand = instruction.operands[index];
    std::string x = Operand(operand, &instruction.relative[index], componentMask);
    switch (operand.Modifier()) {
    case 1:
        return "-" + x;
    case 2:
        return "(" + x + " - 0.5f)";
    case 3:
        return "-(" + x + " - 0.5f)";
    case 4:
        return "(2.0f * " + x + " - 1.0f)";
    case 5:
        return "-(2.0f * " + x + " - 1.0f)";
    case 6:
        return "(1.0f - " + x + ")";
    case 7:
        return "(2.0f * " + x + ")";
    case 8:
        return "(-2.0f * " + x + ")";
    case 9:
        // The divisor is built from the bare name, so it is the register's own z, whatever the
        // operand's swizzle selects.
        return "(" + x + " / " + Name(operand, &instruction.relative[index]) + ".z)";
    case 10:
        return "(" + x + " / " + Name(operand, &instruction.relative[index]) + ".w)";
    case 11:
        return "abs(" + x + ")";
    case 12:
        return "-abs(" + x + ")";
    case 13:
        return "!" + x;
    case 14:
    case 15:
        return "";
    default:
        return x;
    }
}

// Applies the instruction's result modifier to an expression. The inner parentheses keep an
// expression such as a + b whole under a factor.
std::string HLSL3ShaderConverter::Result(const ShaderInstruction& instruction, const std::string& expression) const
{
    auto factor = [](int32_t shift) {
        // Builds a power of two straight from the float's exponent, whose bias is 127: shift 2
        // gives 129 << 23 = 0x40800000, which is 4.0, and shift -1 gives 126 << 23 = 0x3F000000,
        // which is 0.5.
        uint32_t bits =
            shift >= 0 ? (127u + static_cast<uint32_t>(shift)) << 23 : (127u - static_cast<uint32_t>(-shift)) << 23;
        return ShaderFloatText(bits);
    };
    int32_t m = instruction.modifier;
    if (m == ShaderModifierSaturate) {
        // The scale goes inside the clamp: 0.75 doubled is 1.5 and saturates to 1. Clamping first
        // would let 1.5 through.
        if (instruction.shiftUnderSaturate)
            return "saturate(" + factor(instruction.shiftUnderSaturate) + " * (" + expression + "))";
        return "saturate(" + expression + ")";
    }
    if (m >= 8 && m <= 14) return factor(m - ShaderModifierShiftBase) + " * (" + expression + ")";
    // The parentheses matter even without a modifier, since assign appends the mask after them and
    // it must apply to the whole expression.
    return "(" + expression + ")";
}

// Writes one decoded instruction as HLSL. Operand 0 is the destination and S(n) reads operand n +
// 1; opcodes not handled in this switch go on to WriteFlowControl.
void HLSL3ShaderConverter::WriteInstruction(const ShaderInstruction& in)
{
    const ShaderOperand& dest = in.operands[0];
    uint32_t destMask = dest.Mask();
    std::string mask = destMask == 0xF ? "" : MaskTexts[destMask];
    auto D = [&] { return Source(in, 0); };
    auto S = [&](int n, uint32_t components = 0xF) { return Source(in, n + 1, components); };
    // Sources are written at full width and the mask is put on the result, so an add to r0.xz
    // becomes r[0].xz = (r[1] + r[2]).xz and each component keeps its place.
    auto assign = [&](const std::string& expression) { Line(D() + " = " + Result(in, expression) + mask + ";"); };
    auto call = [&](const char* function, const std::string& arguments) {
        assign(std::string(function) + "(" + arguments + ")");
    };
    // One row of a matrix product: component k of the destination is the dot product of the vector
    // with the k-th register after the matrix's first. With the matrix at c4, row 1 reads c5.
    auto row = [&](int k, bool three) {
        ShaderOperand matrix = in.operands[2];
        matrix.SetIndex(matrix.Index() + static_cast<uint32_t>(k));
        // Name reads Index() for constants but registerNumber for inputs, so both must advance.
        // The changes are made on copies, which leaves the instruction as it was for the next row.
        matrix.registerNumber += static_cast<uint32_t>(k);
        ShaderInstruction shifted = in;
        shifted.operands[2] = matrix;
        std::string a = three ? Source(in, 1, 7) : Source(in, 1);
        std::string b = three ? Source(shifted, 2, 7) : Source(shifted, 2);
        Line(Name(dest, &in.relative[0]) + "." + Components[k] + " = " + Result(in, "dot(" + a + ", " + b + ")") + ";");
    };

    switch (static_cast<uint32_t>(in.opcode)) {
    case OpMov:
        assign(S(0));
        break;
    case OpMova:
        // Rounding here works with the (int) cast in Name: 1.7 is stored as 2.0 and then indexes
        // element 2, where truncation alone would give 1.
        call("round", S(0));
        break;
    case OpAdd:
        assign(S(0) + " + " + S(1));
        break;
    case OpSub:
        assign(S(0) + " - " + S(1));
        break;
    case OpMad:
        assign(" (" + S(0) + " * " + S(1) + ") + " + S(2) + " ");
        break;
    case OpMul:
        assign(S(0) + " * " + S(1));
        break;
    // Shader model 4 has no rcp() or dst() intrinsic in every compiler: both are written out.
    case OpRcp:
        assign("1.0f / " + S(0));
        break;
    // Direct3D 9 takes the magnitude where these would give NaN.
    case OpRsq:
        call("rsqrt", "abs(" + S(0) + ")");
        break;
    case OpLog:
    case OpLogp:
        call("log2", "abs(" + S(0) + ")");
        break;
    case OpPow:
        call("pow", "abs(" + S(0) + "), " + S(1));
        break;
    case OpExp:
    case OpExpp:
        call("exp2", S(0));
        break;
    case OpDp3:
        // A dot product is a scalar, which HLSL spreads over the destination's components. No mask
        // is appended, because a scalar has no .y to select.
        Line(D() + " = " + Result(in, "dot(" + S(0, 7) + ", " + S(1, 7) + ")") + ";");
        break;
    case OpDp4:
        Line(D() + " = " + Result(in, "dot(" + S(0) + ", " + S(1) + ")") + ";");
        break;
    case OpMin:
        call("min", S(0) + ", " + S(1));
        break;
    case OpMax:
        call("max", S(0) + ", " + S(1));
        break;
    // Whole-vector forms read every source before the destination changes.
    case OpSlt:
        // The cast turns each component's comparison into 1.0 or 0.0, the values that Direct3D 9
        // stores.
        Line(D() + " = ((float4)(" + S(0) + " < " + S(1) + "))" + mask + ";");
        break;
    case OpSge:
        Line(D() + " = ((float4)(" + S(0) + " >= " + S(1) + "))" + mask + ";");
        break;
    case OpCmp:
        // The choice is made for each component and zero counts as passing: (-1, 0, 2, -3) takes
        // the third source for x and w and the second for y and z.
        Line("tmp = " + S(0) + ";");
        assign("(tmp >= 0.0f) ? " + S(1) + " : " + S(2));
        break;
    case OpLit:
        // The intrinsic takes three scalars, which the instruction packs into x, y and w of one
        // source.
        call("lit", S(0, 1) + ", " + S(0, 2) + ", " + S(0, 8));
        break;
    case OpDst:
        // For a distance of 2, the sources carry 4 in y and z of the first and 0.5 in y and w of
        // the second, which gives (1, 2, 4, 0.5).
        assign("float4(1.0f, " + S(0, 2) + " * " + S(1, 2) + ", " + S(0, 4) + ", " + S(1, 8) + ")");
        break;
    case OpLrp:
        // The order is reversed because lerp(a, b, s) takes its weight last, while the instruction
        // has it first. A weight of 0.25 between 8 and 4 gives 4 + 0.25 * 4 = 5.
        call("lerp", S(2) + ", " + S(1) + ", " + S(0));
        break;
    case OpFrc:
        call("frac", S(0));
        break;
    case OpCrs:
        // cross gives three components; the added zero makes four, so that any destination mask
        // can be applied.
        assign("float4(cross(" + S(0, 7) + ", " + S(1, 7) + "), 0.0f)");
        break;
    case OpSgn:
        call("sign", S(0));
        break;
    case OpAbs:
        call("abs", S(0));
        break;
    case OpDsx:
        call("ddx", S(0));
        break;
    case OpDsy:
        call("ddy", S(0));
        break;
    case OpDp2Add:
        // Adding the scalar dot product to the whole third source gives a vector again, so the
        // mask suffix is valid.
        assign("dot(" + S(0, 3) + ", " + S(1, 3) + ") + " + S(2));
        break;
    case OpNrm:
        // The length is that of xyz whatever the mask; a zero vector gives (0, 0, 1, 0).
        Line("tmp = " + S(0) + " * rsqrt(dot(" + S(0, 7) + ", " + S(0, 7) + "));");
        // For a zero vector, rsqrt gives infinity and zero times infinity is NaN. Both have all
        // exponent bits set, which this test looks for in the bits.
        Line("tmp = ((asuint(tmp) & 0x7f800000) != 0x7f800000) ? tmp : float4(0.0f, 0.0f, 1.0f, 0.0f);");
        assign("tmp");
        break;
    case OpSinCos: {
        // The bare name is used because the statements add their own components: cosine goes to x
        // and sine to y, so an angle of 0 gives (1, 0).
        std::string name = Name(dest, nullptr);
        if (destMask == 1)
            Line(name + ".x = cos(" + S(0, 1) + ");");
        else if (destMask == 2)
            Line(name + ".y = sin(" + S(0, 1) + ");");
        else if (destMask == 3)
            Line("sincos(" + S(0, 1) + ", " + name + ".y, " + name + ".x);");
        break;
    }
    case OpTexKill:
        // clip drops the pixel when any component it is given is below zero, so the operand's mask
        // decides which ones are tested.
        Line("clip(" + D() + ");");
        break;
    case OpTex:
        WriteTexture(in, false);
        break;
    case OpTexLdl:
        WriteTexture(in, true);
        break;
    case OpM4x4:
        // In the matrix opcodes the first digit is the width of the vector and the second the
        // number of rows: m4x3 makes three dot products of four components, m3x4 four of three.
        for (int k = 0; k < 4; ++k) row(k, false);
        break;
    case OpM4x3:
        for (int k = 0; k < 3; ++k) row(k, false);
        break;
    case OpM3x4:
        for (int k = 0; k < 4; ++k) row(k, true);
        break;
    case OpM3x3:
        for (int k = 0; k < 3; ++k) row(k, true);
        break;
    case OpM3x2:
        for (int k = 0; k < 2; ++k) row(k, true);
        break;
    default:
        WriteFlowControl(in);
        break;
    }
}

// Writes a texture lookup. The parameter level asks for an explicit mip level taken from the
// coordinate's w, and hides the member of the same name that WriteFlowControl counts nesting with.
void HLSL3ShaderConverter::WriteTexture(const ShaderInstruction& in, bool level)
{
    const ShaderOperand& samplerOperand = in.operands[2];
    std::string n = Num(samplerOperand.Index());
    std::string selection;
    if (const ShaderDeclaration* sampler = FindSampler(samplerOperand.Index())) {
        // The declared sampler type sets how many coordinates the lookup takes: three for cube and
        // volume textures, two for the rest.
        selection =
            sampler->usage == ShaderUsageSamplerCube || sampler->usage == ShaderUsageSamplerVolume ? ".xyz" : ".xy";
    }
    // The parentheses let .xy or .w follow any source text, including one with a modifier, such as
    // (-r[0]).
    std::string coordinate = "(" + Source(in, 1) + ")";
    std::string lookup;
    if (level) {
        lookup = "texture" + n + ".SampleLevel(s" + n + ", " + coordinate + selection + ", " + coordinate + ".w)";
    } else if (in.controls & ShaderTexLoadBias) {
        lookup = "texture" + n + ".SampleBias(s" + n + ", " + coordinate + selection + ", " + coordinate + ".w)";
    } else if (in.controls & ShaderTexLoadProject) {
        // The division comes before the selection, while w is still there: (2, 4, 0, 2) is sampled
        // at (1, 2).
        lookup = "texture" + n + ".Sample(s" + n + ", (" + coordinate + " / " + coordinate + ".w)" + selection + " )";
    } else {
        lookup = "texture" + n + ".Sample(s" + n + ", " + coordinate + selection + " )";
    }
    // A swizzle on the sampler rearranges what was sampled.
    uint32_t destMask = in.operands[0].Mask();
    // With a sampler swizzle of wzyx and a destination mask of .xy the suffix is .wz; without a
    // swizzle it is just the mask.
    std::string result = samplerOperand.Swizzle() != IdentitySwizzle
                             ? Selection(samplerOperand.Swizzle(), destMask)
                             : std::string(destMask == 0xF ? "" : MaskTexts[destMask]);
    Line(Source(in, 0) + " = (" + lookup + ")" + result + ";");
}

// Writes loops, branches and breaks. blockEnds holds, for each open block, the statement to put
// before its closing brace, empty for none, so that one close serves all the block kinds.
void HLSL3ShaderConverter::WriteFlowControl(const ShaderInstruction& in)
{
    auto open = [&](const std::string& head, std::string end) {
        Line(head);
        Line("{");
        ++level;
        blockEnds.push_back(std::move(end));
    };
    auto close = [&] {
        // An end without an open block finds the stack empty, so nothing is popped, and the level
        // below is held at zero.
        if (!blockEnds.empty()) {
            if (!blockEnds.back().empty()) Line(blockEnds.back());
            blockEnds.pop_back();
        }
        level = std::max(level - 1, 0);
        Line("}");
    };
    // Taken before the new block is pushed, the depth gives nested loops different counter names:
    // a loop directly inside iLoop0 uses iLoop1.
    std::string depth = Num(static_cast<int64_t>(blockEnds.size()));
    switch (static_cast<uint32_t>(in.opcode)) {
    case OpLoop: {
        // aL counts i.x times from i.y in steps of i.z.
        std::string constant = Source(in, 1);
        std::string counter = "iLoop" + depth;
        // With i = (3, 10, 2) the body runs three times with aL at 10, 12 and 14. aL is declared
        // in the for head, so an inner loop has its own and the outer value returns after it.
        open("[loop] for(int " + counter + " = 0, aL = " + constant + ".y; " + counter + " < " + constant + ".x; ++" +
                 counter + ")",
             "aL += " + constant + ".z;");
        break;
    }
    case OpRep: {
        std::string counter = "iIteration" + depth;
        // A rep has no aL to advance, so its block end is empty.
        open("[loop] for(int " + counter + " = 0; " + counter + " < " + Source(in, 0) + ".x; ++" + counter + ")", "");
        break;
    }
    case OpIf:
        open("if (" + Source(in, 0) + ")", "");
        break;
    case OpIfc:
        // Mask 1 reduces both sides to one component, because an if needs a single bool and not a
        // vector of them.
        open("if (" + Source(in, 0, 1) + Comparison(in.modifier) + Source(in, 1, 1) + ")", "");
        break;
    case OpElse:
        // The braces are written by hand and blockEnds is left alone: both halves share the entry
        // pushed by the if, and the one endif removes it.
        level = std::max(level - 1, 0);
        Line("}");
        Line("else");
        Line("{");
        ++level;
        break;
    case OpEndLoop:
    case OpEndRep:
    case OpEndIf:
        // The entry on the stack tells the cases apart: for a loop it is the step of aL, for rep
        // and if it is empty.
        close();
        break;
    case OpBreak:
        Line("break;");
        break;
    case OpBreakC:
        Line("if (" + Source(in, 0, 1) + Comparison(in.modifier) + Source(in, 1, 1) + ")");
        Line("{");
        // This block opens and closes within the case, so only the level moves and blockEnds still
        // describes the enclosing loop.
        ++level;
        Line("break;");
        --level;
        Line("}");
        break;
    default:
        break;
    }
}

}  // namespace tevra
