/*
 * Turns the decoded records of one Direct3D 9 shader into HLSL text for Direct3D 11. Convert
 * relinks the inputs to the preceding stage if there is one, groups the literal constants, then
 * has the Write methods append their sections in order to one text buffer through Line, which
 * indents by the shared level. The order matters: WriteInputs leaves behind the member names and
 * the face and position flags that WriteEntryPoint and WriteEpilogue read. The epilogue adds in
 * shader code what Direct3D 9 did in fixed hardware, such as alpha test, fog and the pixel offset.
 */
#include "Rendering/D3D9/Shaders/HLSL3ShaderConverter.h"

#include "Rendering/D3D9/Shaders/ShaderFloatText.h"

#include <algorithm>

namespace tevra {

namespace {

std::string Num(int64_t value)
{
    return std::to_string(value);
}

// Packs the register number above the low 16 bits that hold the kind, so registers of different
// kinds with the same number get separate entries in inputNames. Number 3 with kind 1 gives
// 0x30001.
uint32_t Key(uint32_t registerNumber, int32_t kind)
{
    return registerNumber << 16 | static_cast<uint32_t>(kind);
}

// Must hold before a usage indexes ShaderSemanticNames. The type is signed, so the lower bound has
// to be tested too.
bool KnownUsage(int32_t usage)
{
    return usage >= 0 && usage < ShaderSemanticCount;
}

// POSITIONT feeds what reads POSITION, so the fixed-function stage's transformed position reaches vPos.
int32_t LinkUsage(int32_t usage)
{
    return usage == ShaderUsagePositionT ? ShaderUsagePosition : usage;
}

}  // namespace

void HLSL3ShaderConverter::Line(const std::string& line)
{
    // A negative level would turn into a huge size_t count, hence the clamp to zero.
    text.append(static_cast<size_t>(std::max(level, 0)), '\t');
    text += line;
    text += '\n';
}

// Searches the copy that Convert took, because inputs no longer holds this shader's samplers once
// MatchInputs has replaced it. Returns null for an undeclared index; the pointer is good only
// while samplers is not changed.
const ShaderDeclaration* HLSL3ShaderConverter::FindSampler(uint32_t index) const
{
    for (const ShaderDeclaration& s : samplers)
        if (s.Index() == index) return &s;
    return nullptr;
}

// Returns false with error set when an input cannot be linked or named; out is then still empty,
// since it is filled only at the end. Samplers and ranges are appended to and not cleared here, so
// both are expected to be empty on entry.
bool HLSL3ShaderConverter::Convert(const ShaderConvertOptions& options, ConvertedShader& out, std::string& error)
{
    out = {};
    indirectAddressing = false;
    splitConstants = options.splitConstants;
    // Has to run before MatchInputs, which swaps inputs for a list built from the previous stage's
    // outputs.
    for (const ShaderDeclaration& d : inputs)
        if (d.kind == ShaderKindSampler) samplers.push_back(d);
    std::vector<ShaderDeclaration> ownInputs = inputs;
    if (options.previousStage && !MatchInputs(*options.previousStage, error)) return false;
    BuildRanges();

    WriteStatics();
    Line("// Definition of DX9 to DX11 convert constants.");
    Line("cbuffer ShaderGlobalsConvert : register(b3)");
    Line("{");
    Line("   float4 FogColor;");
    Line("   float2 PixelOffsets;");
    Line("   float  AlphaRef;");
    Line("}");
    WriteConstantRegisters();
    WriteTemporaries();
    if (!WriteInputs(options, error)) return false;
    WriteOutputs();
    // A shader without instructions gets its declarations but no main.
    if (!instructions.empty()) WriteEntryPoint(options);

    out.text = std::move(text);
    if (!options.previousStage) {
        // Only a first stage reports its inputs. A sampler becomes a blank entry instead of being
        // dropped, so the declarations after it keep their positions in the list.
        for (ShaderDeclaration d : ownInputs) {
            if (d.kind == ShaderKindSampler)
                d = {ShaderKindNone, IdentitySwizzle << 16, UINT32_MAX, ShaderUsageNone, 0};
            out.inputs.push_back(d);
        }
    }
    out.outputs = outputs;
    out.indirectAddressing = indirectAddressing;
    return true;
}

// Replaces inputs with the previous stage's outputs in their own order, so both stages declare the
// same sequence of members even where this shader reads few of them. This shader's registers are
// then mapped to those members: if the previous stage writes position, COLOR0 and TEXCOORD0, a
// read of t0 becomes "v2". An input that nothing matches gets no entry in inputNames.
bool HLSL3ShaderConverter::MatchInputs(const std::vector<ShaderDeclaration>& previous, std::string& error)
{
    std::vector<ShaderDeclaration> copies;
    for (size_t j = 0; j < previous.size(); ++j) {
        ShaderDeclaration copy = previous[j];
        switch (copy.kind) {
        case ShaderKindOutPosition:
            copy.kind = ShaderKindInput, copy.usage = ShaderUsagePosition;
            break;
        case ShaderKindOutFog:
            copy.kind = ShaderKindInput, copy.usage = ShaderUsageFog;
            break;
        case ShaderKindOutPointSize:
            copy.kind = ShaderKindInput, copy.usage = ShaderUsagePointSize;
            break;
        case ShaderKindOutColor:
        case ShaderKindOutTarget:
            copy.kind = ShaderKindInput, copy.usage = ShaderUsageColor;
            break;
        case ShaderKindOutDepth:
            copy.kind = ShaderKindInput, copy.usage = ShaderUsageDepth;
            break;
        case ShaderKindOutTexCoord:
            copy.kind = ShaderKindTexCoord, copy.usage = ShaderUsageTexCoord;
            break;
        case ShaderKindOutput:
            copy.kind = ShaderKindInput;
            break;
        default:
            break;
        }
        // The switch has given the other output kinds a fixed usage, so this mainly tests a
        // declared ShaderKindOutput, which keeps the usage it came with.
        if ((copy.kind == ShaderKindInput || copy.kind == ShaderKindTexCoord) && !KnownUsage(copy.usage)) {
            error = "the previous stage's signature holds the unknown usage " + Num(copy.usage);
            return false;
        }
        // Inputs are linked by what they mean, not by how each stage spells the register.
        for (const ShaderDeclaration& input : inputs) {
            // Usage and index must both agree, with POSITIONT counting as POSITION. Samplers are
            // passed over because their usage field holds a texture type, not a semantic.
            if (input.kind == ShaderKindSampler || LinkUsage(input.usage) != LinkUsage(copy.usage) ||
                input.Index() != copy.Index())
                continue;
            // Changing the kind of the copy makes WriteInputs declare it as SV_Position and set
            // positionWritten, which in turn brings in the half-pixel correction.
            if (input.kind == ShaderKindPosition) {
                copy.kind = ShaderKindPosition;
                inputNames[Key(input.registerNumber, ShaderKindPosition)] = "vpos";
            } else if (input.kind == ShaderKindInput || input.kind == ShaderKindTexCoord) {
                // The number is the place in the previous stage's list, not the register. It has
                // to equal the counter in WriteInputs, which advances for each input, coordinate,
                // position or face member it writes.
                inputNames[Key(input.registerNumber, input.kind)] = "v" + Num(static_cast<int64_t>(j));
            } else {
                continue;
            }
            break;
        }
        copies.push_back(copy);
    }
    // The face flag comes from the rasteriser and has no counterpart among the previous outputs.
    // It is appended last so that it does not shift the numbers already given out above.
    for (const ShaderDeclaration& input : inputs) {
        if (input.kind != ShaderKindFace) continue;
        copies.push_back(input);
        inputNames[Key(input.registerNumber, ShaderKindFace)] = "vface";
        break;
    }
    inputs = std::move(copies);
    return true;
}

// Groups literal constants of one kind with consecutive indices into runs, each of which becomes
// one static array. Float registers 4, 5 and 7 give the runs {4, count 2} and {7, count 1}. A
// sorted copy is used, so constants keeps its order.
void HLSL3ShaderConverter::BuildRanges()
{
    std::vector<ShaderConstantDefinition> sorted = constants;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.Index() < b.Index();
    });
    for (const ShaderConstantDefinition& d : sorted) {
        if (!ranges.empty() && ranges.back().kind == d.kind && d.Index() == ranges.back().first + ranges.back().count) {
            ++ranges.back().count;
        } else {
            ranges.push_back({d.kind, d.Index(), 1});
        }
    }
}

void HLSL3ShaderConverter::WriteStatics()
{
    for (const ConstantRange& range : ranges) {
        const char* type = range.kind == ShaderKindConstFloat ? "float4"
                           : range.kind == ShaderKindConstInt ? "int4"
                                                              : "bool";
        const char* name = ShaderKindNames[range.kind];
        Line(std::string("static const ") + type + " static_" + name + Num(range.first) + "[" + Num(range.count) +
             "] = ");
        Line("{");
        ++level;
        // The lookup finds a definition for each index, because the ranges were built from this
        // same list; d is therefore not tested for null.
        for (uint32_t index = range.first; index < range.first + range.count; ++index) {
            const ShaderConstantDefinition* d = nullptr;
            for (const ShaderConstantDefinition& c : constants)
                if (c.kind == range.kind && c.Index() == index) d = &c;
            if (range.kind == ShaderKindConstBool) {
                Line(d->value[0] ? "true," : "false,");
            } else if (range.kind == ShaderKindConstInt) {
                // The cast brings back the sign: a stored word of 0xFFFFFFFF is written as -1.
                Line("int4(" + Num(static_cast<int32_t>(d->value[0])) + ", " + Num(static_cast<int32_t>(d->value[1])) +
                     ", " + Num(static_cast<int32_t>(d->value[2])) + ", " + Num(static_cast<int32_t>(d->value[3])) +
                     "),");
            } else {
                Line("float4(" + ShaderFloatText(d->value[0]) + ", " + ShaderFloatText(d->value[1]) + ", " +
                     ShaderFloatText(d->value[2]) + ", " + ShaderFloatText(d->value[3]) + "),");
            }
        }
        --level;
        Line("};");
    }
}

// A highest index of -1 stands for no register of that type. If a sampler or any constant is
// present, all the buffers are written at their full fixed size, whichever registers are in use.
void HLSL3ShaderConverter::WriteConstantRegisters()
{
    if (samplers.empty() && highestFloat == -1 && highestBool == -1 && highestInt == -1) return;
    Line("// Definitions of constant registers.");
    if (splitConstants) {
        // Eight blocks of 32 hold the same 256 registers as the single array below. They take
        // slots b5 to b12, clear of b1 to b3, which the other buffers use.
        for (int k = 0; k < 8; ++k) {
            Line("cbuffer ShaderGlobalsF" + Num(k) + " : register(b" + Num(k + 5) + ")");
            Line("{");
            Line("\tfloat4 cb" + Num(k) + "[32];");
            Line("}");
        }
    } else {
        Line("cbuffer ShaderGlobalsF : register(b4)");
        Line("{");
        Line("\tfloat4 cb[256];");
        Line("}");
    }
    Line("cbuffer ShaderGlobalsI : register(b1)");
    Line("{");
    Line("\tint4 i[16];");
    Line("}");
    Line("cbuffer ShaderGlobalsB : register(b2)");
    Line("{");
    Line("\tbool4 btmp[4];");
    Line("}");
    for (const ShaderDeclaration& s : samplers) {
        std::string n = Num(s.Index());
        // Anything not declared as cube or volume is treated as two-dimensional, including
        // samplers of unknown type and those implied by a texture instruction.
        const char* type = s.usage == ShaderUsageSamplerCube     ? "TextureCube"
                           : s.usage == ShaderUsageSamplerVolume ? "Texture3D"
                                                                 : "Texture2D";
        Line("SamplerState s" + n + ": register(s" + n + ");");
        Line(std::string(type) + " texture" + n + ": register(t" + n + ");");
    }
    Line("");
}

// The arrays are sized from the highest index seen, so r3 as the highest gives r[4]. They are
// static because a plain HLSL global is a read-only uniform, while the instructions must write to
// these.
void HLSL3ShaderConverter::WriteTemporaries()
{
    Line("// Definitions of temporary registers.");
    Line("static float4 tmp;");
    if (highestTemp != -1) {
        Line("static float4 r[" + Num(highestTemp + 1) + "];");
        Line("");
    }
    if (highestAddress != -1) {
        Line("static float4 addr[" + Num(highestAddress + 1) + "];");
        Line("");
    }
}

bool HLSL3ShaderConverter::WriteInputs(const ShaderConvertOptions& options, std::string& error)
{
    // Kept parallel to inputs, one slot for each declaration, because WriteEpilogue looks names up
    // by position in that list. Samplers, face and position leave theirs empty.
    memberNames.assign(inputs.size(), std::string());
    if (inputs.empty()) return true;
    Line("// Definitions of inputs.");
    Line("struct Inputs");
    Line("{");
    ++level;
    // Counts the members written, while n counts declarations. A sampler advances only n, so a
    // sampler followed by a colour input still yields "v0".
    int j = 0;
    for (size_t n = 0; n < inputs.size(); ++n) {
        const ShaderDeclaration& d = inputs[n];
        if (d.kind == ShaderKindInput || d.kind == ShaderKindTexCoord) {
            std::string name = "v" + Num(j);
            std::string type = "float4";
            // Direct3D 11 does not convert integer vertex data to float on the way in, so the
            // member's type has to follow the vertex element. The first element with the same
            // usage and index decides; without one the member stays float4.
            for (const ShaderDeclaration& element : options.vertexInputs) {
                if (element.usage != d.usage || element.Index() != d.Index()) continue;
                if (element.componentType == ShaderComponentUInt) type = "uint4";
                if (element.componentType == ShaderComponentSInt) type = "int4";
                break;
            }
            if (type != "float4") integerMembers.insert(name);
            std::string semantic;
            if (d.kind == ShaderKindTexCoord) {
                semantic = "TEXCOORD" + Num(d.Index());
            } else if (shaderType == 1 && d.usage == ShaderUsagePositionT) {
                semantic = "SV_Position";
            } else if (KnownUsage(d.usage)) {
                semantic = ShaderSemanticNames[d.usage] + Num(d.Index());
            } else {
                error = "an input with the unknown usage " + Num(d.usage);
                return false;
            }
            Line(type + " " + name + " : " + semantic + ";");
            // With a previous stage, d carries that stage's register number, not this shader's, so
            // adding it here would spoil the mapping MatchInputs has made.
            if (!options.previousStage) inputNames[Key(d.registerNumber, d.kind)] = name;
            memberNames[n] = name;
            ++j;
        } else if (d.kind == ShaderKindFace) {
            // The system value is a bool, whereas the shader expects a signed number. The prefix
            // leaves the name vface free for the float that WriteEntryPoint derives from it.
            Line("bool b_vface : SV_IsFrontFace;");
            if (!options.previousStage) inputNames[Key(d.registerNumber, ShaderKindFace)] = "vface";
            faceWritten = true;
            ++j;
        } else if (d.kind == ShaderKindPosition) {
            Line("float4 vpos : SV_Position;");
            if (!options.previousStage) inputNames[Key(d.registerNumber, ShaderKindPosition)] = "vpos";
            positionWritten = true;
            ++j;
        }
    }
    --level;
    Line("};");
    Line("");
    return true;
}

void HLSL3ShaderConverter::WriteOutputs()
{
    if (outputs.empty()) return;
    Line("// Definitions of outputs.");
    Line("struct Outputs");
    Line("{");
    ++level;
    for (const ShaderDeclaration& d : outputs) {
        std::string i = Num(d.Index());
        switch (d.kind) {
        case ShaderKindOutPosition:
            Line("float4 oPos" + i + " : SV_Position;");
            break;
        // Fog and point size are whole registers on both sides, so that the two stages pack them alike.
        case ShaderKindOutFog:
            Line("float4 oFog" + i + " : FOG" + i + ";");
            break;
        case ShaderKindOutPointSize:
            Line("float4 oPts" + i + " : PSIZE" + i + ";");
            break;
        case ShaderKindOutColor:
            Line("float4 oD" + i + " : COLOR" + i + ";");
            break;
        case ShaderKindOutTexCoord:
            Line("float4 oT" + i + " : TEXCOORD" + i + ";");
            break;
        case ShaderKindOutput:
            // Named by register number, unlike the other cases, since several o registers may
            // share a semantic index: COLOR0 and TEXCOORD0 both have index 0.
            if (KnownUsage(d.usage))
                Line("float4 o" + Num(d.registerNumber) + " : " + ShaderSemanticNames[d.usage] + i + ";");
            break;
        case ShaderKindOutTarget:
            Line("float4 oC" + i + " : SV_Target" + i + ";");
            break;
        case ShaderKindOutDepth:
            Line("float oDepth" + i + " : DEPTH" + i + ";");
            break;
        default:
            break;
        }
    }
    --level;
    Line("};");
    Line("");
}

// The corrections to face and position come before the instructions, which read the corrected
// values, and the epilogue comes after them, since it reworks the finished outputs.
void HLSL3ShaderConverter::WriteEntryPoint(const ShaderConvertOptions& options)
{
    Line("// Main entry point.");
    Line(std::string("Outputs main(") + (inputs.empty() ? "" : "Inputs input") + ")");
    Line("{");
    level = 1;
    // Zeroing the struct gives a value to components the shader never writes; HLSL rejects
    // returning an output that is not fully initialised.
    Line("Outputs output = (Outputs)0;");
    if (faceWritten) Line("float vface = input.b_vface ? 1 : -1;");
    // Direct3D 9 puts a pixel's position at its corner, Direct3D 11 at its centre.
    if (positionWritten) Line("input.vpos.xy -= 0.5f;");
    for (const ShaderInstruction& instruction : instructions) WriteInstruction(instruction);
    // Set again so the epilogue's indentation does not depend on where the instructions left the
    // level.
    level = 1;
    WriteEpilogue(options);
    Line("return output;");
    level = 0;
    Line("}");
    Line("");
}

void HLSL3ShaderConverter::WriteEpilogue(const ShaderConvertOptions& options)
{
    if (shaderType == 1 && options.pixelState) {
        const ShaderPixelState& state = *options.pixelState;
        // Indexed by the Direct3D 9 comparison function. Entries 0 and 1 are fillers, as those
        // values do not reach the lookup; 5 gives "clip( output.oC0.w > AlphaRef ? 1 : -1 );",
        // which discards the pixel when the test fails.
        static constexpr const char* comparisons[] = {"", "", "<", "==", "<=", ">", "!=", ">="};
        // Function 1 is "never", so each pixel is discarded. Function 8, "always", matches neither
        // branch and writes no test.
        if (state.alphaTestEnable && state.alphaFunc == 1) {
            Line("clip( -1 );");
        } else if (state.alphaTestEnable && state.alphaFunc >= 2 && state.alphaFunc <= 7) {
            Line(std::string("clip( output.oC0.w ") + comparisons[state.alphaFunc] + " AlphaRef ? 1 : -1 );");
        }
        if (state.fogEnable) {
            // Uses the first fog input. With a previous stage this can be a member the pixel
            // shader never reads itself, because MatchInputs carries over all the outputs. A
            // factor of 1 keeps the shaded colour and 0 gives pure FogColor.
            for (size_t p = 0; p < inputs.size(); ++p) {
                if (inputs[p].usage != ShaderUsageFog) continue;
                // Fog leaves alpha alone and never overshoots the two colours it blends.
                if (!memberNames[p].empty())
                    Line("output.oC0.xyz = lerp( FogColor.xyz, output.oC0.xyz, saturate(input." + memberNames[p] +
                         ".x));");
                break;
            }
        }
    }
    for (const ShaderDeclaration& d : outputs) {
        // Direct3D 9 clamps the vertex colours; a lit colour above 1 must not brighten the texture it modulates.
        if (d.kind == ShaderKindOutColor) {
            std::string name = "output.oD" + Num(d.Index());
            Line(name + " = saturate(" + name + ");");
        }
    }
    // Shifts the first position output and stops, so the offset is applied once. It is multiplied
    // by w to survive the perspective divide: with w = 4 an offset of 0.01 adds 0.04, which
    // divides back to 0.01.
    for (const ShaderDeclaration& d : outputs) {
        bool position = d.kind == ShaderKindOutPosition;
        if (!position &&
            !(d.kind == ShaderKindOutput && (d.usage == ShaderUsagePosition || d.usage == ShaderUsagePositionT)))
            continue;
        // DecodeRegister gives oPos both index 0 and register number 0, so this name agrees with
        // the one WriteOutputs builds from the index.
        std::string name = std::string("output.") + (position ? "oPos" : "o") + Num(d.registerNumber);
        Line(name + ".xy += PixelOffsets * " + name + ".ww;");
        break;
    }
}

}  // namespace tevra
