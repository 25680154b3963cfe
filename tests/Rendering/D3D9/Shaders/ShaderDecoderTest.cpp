// The token decoder: hand-made and assembled streams of each shader model decode to the expected records, and
// malformed ones are refused.

#include "Rendering/D3D9/Shaders/ShaderConverter.h"
#include "Rendering/D3D9/Shaders/ShaderTokenWalker.h"
#include "ShaderAssembler.h"
#include "ShaderTokenBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace tests;
using tevra::ShaderConverter;

TEST(ShaderDecoder, VertexShader11DecodesRelativeReadsDefinitionsAndOutputsOnce)
{
    // Tokens of shader model 1 carry no length: Op leaves it 0, so the decoder must know how many
    // operands follow each opcode. A wrong count shows here, because the low halves of the first
    // two constants equal those of the end and comment tokens. Read as opcodes, 0x3F7FFFFF could
    // end the stream and 0x3F7FFFFE could skip 0x3F7F tokens.
    std::vector<uint32_t> tokens = {VsVersion(1, 1),
                                    Op(Dcl),
                                    0x80000000u,
                                    Dst(Input, 0),  // dcl_position v0
                                    Op(Def),
                                    Dst(Const, 4),
                                    0x3F7FFFFF,
                                    0x3F7FFFFE,
                                    0,
                                    0x3F800000,  // values ending in 0xFFFF and 0xFFFE
                                    Op(Mov),
                                    Dst(Temp, 0),
                                    Src(Const, 5) | Relative,  // mov r0, c[a0.x + 5]
                                    Comment(2),
                                    0x11111111,
                                    Op(Mov),  // a comment that holds a mov token
                                    Op(Frc),
                                    Dst(Temp, 1),
                                    Src(Temp, 0),
                                    Op(Mov),
                                    Dst(RastOut, 0),
                                    Src(Temp, 0),
                                    Op(Mov),
                                    Dst(RastOut, 0, 3),
                                    Src(Const, 2),
                                    Op(Mov),
                                    Dst(RastOut, 1, 1),
                                    Src(Const, 7, 0),  // oFog.x, c7.xxxx
                                    End};
    ShaderConverter decoder;
    std::string error;
    ASSERT_TRUE(decoder.Decode(Bytes(tokens), error)) << error;

    const auto& instructions = decoder.Instructions();
    // These are mov, frc and three more mov. The dcl and def go to Inputs and Constants instead,
    // and the comment leaves no record even though its second word is a mov token.
    ASSERT_EQ(instructions.size(), 5u);
    const auto& relativeMove = instructions[0];
    EXPECT_EQ(relativeMove.operands[1].kind, tevra::ShaderKindConstFloat);
    EXPECT_EQ(relativeMove.operands[1].Index(), 5u);
    // The Relative bit alone marks the read in this model, with no token for the address register,
    // so the decoder has to supply a0 with swizzle 0, which is .xxxx.
    EXPECT_EQ(relativeMove.relative[1].kind, tevra::ShaderKindAddress);
    EXPECT_EQ(relativeMove.relative[1].Swizzle(), 0u);
    EXPECT_EQ(instructions[1].opcode, 19);  // frc is walked with its own length
    EXPECT_EQ(instructions[2].operands[0].kind, tevra::ShaderKindOutPosition);

    ASSERT_EQ(decoder.Constants().size(), 1u);
    EXPECT_EQ(decoder.Constants()[0].value[0], 0x3F7FFFFFu);
    EXPECT_EQ(decoder.Constants()[0].value[3], 0x3F800000u);
    // c7 of the fog move sets this. The relative read c[a0.x + 5] must not raise it further: its
    // base 5 is all that the stream tells.
    EXPECT_EQ(decoder.HighestFloat(), 7);
    EXPECT_EQ(decoder.HighestTemp(), 1);
    // No token names a0 as an operand; the relative read alone has to count as its use.
    EXPECT_EQ(decoder.HighestAddress(), 0);
    ASSERT_EQ(decoder.Inputs().size(), 1u);
    EXPECT_EQ(decoder.Inputs()[0].usage, 0);
    ASSERT_EQ(decoder.Outputs().size(), 2u);  // oPos written twice, oFog once
    EXPECT_EQ(decoder.Outputs()[0].kind, tevra::ShaderKindOutPosition);
    EXPECT_EQ(decoder.Outputs()[1].kind, tevra::ShaderKindOutFog);

    tevra::WalkedShaderTokens walked;
    ASSERT_TRUE(tevra::WalkShaderTokens(Bytes(tokens), walked, error));
    EXPECT_EQ(walked.ByteSize(), tokens.size() * 4);
}

TEST(ShaderDecoder, PixelShader1xSamplesIntoTRegistersAndEndsWithR0)
{
    std::vector<uint32_t> tokens = {PsVersion(1, 1), Op(Tex), Dst(Addr, 1), Op(Mul),      Dst(Temp, 0),  Src(Addr, 1),
                                    Src(Input, 1),   Op(Add), Dst(Temp, 0), Src(Temp, 0), Src(Input, 1), End};
    ShaderConverter decoder;
    std::string error;
    ASSERT_TRUE(decoder.Decode(Bytes(tokens), error)) << error;
    const auto& instructions = decoder.Instructions();
    // Three instructions in the stream, four records. Pixel shaders of this model leave their
    // colour in r0, so the decoder appends a mov (opcode 1) from r0 to the colour output, checked
    // at index 3.
    ASSERT_EQ(instructions.size(), 4u);
    // The token after tex names t1 alone. The record spells out what that implies: t1 as
    // destination, the texture coordinate as source, and the sampler of the same number, s1.
    EXPECT_EQ(instructions[0].operands[0].kind, tevra::ShaderKindAddress);
    EXPECT_EQ(instructions[0].operands[1].kind, tevra::ShaderKindTexCoord);
    EXPECT_EQ(instructions[0].operands[2].kind, tevra::ShaderKindSampler);
    EXPECT_EQ(instructions[0].operands[2].registerNumber, 1u);
    EXPECT_EQ(instructions[3].opcode, 1);
    EXPECT_EQ(instructions[3].operands[0].kind, tevra::ShaderKindOutTarget);
    EXPECT_EQ(instructions[3].operands[1].kind, tevra::ShaderKindTemp);

    // tex t1 reads TEXCOORD1; v1, read twice, is declared once as COLOR1.
    ASSERT_EQ(decoder.Inputs().size(), 3u);
    EXPECT_EQ(decoder.Inputs()[0].kind, tevra::ShaderKindTexCoord);
    EXPECT_EQ(decoder.Inputs()[0].Index(), 1u);
    EXPECT_EQ(decoder.Inputs()[1].kind, tevra::ShaderKindSampler);
    // No dcl gives a texture type in this stream, so 2D is what the decoder has to fall back on.
    EXPECT_EQ(decoder.Inputs()[1].usage, tevra::ShaderUsageSampler2D);
    EXPECT_EQ(decoder.Inputs()[2].kind, tevra::ShaderKindInput);
    EXPECT_EQ(decoder.Inputs()[2].usage, tevra::ShaderUsageColor);
    ASSERT_EQ(decoder.Outputs().size(), 1u);
    EXPECT_EQ(decoder.Outputs()[0].usage, tevra::ShaderUsageColor);
}

TEST(ShaderDecoder, LaterModelsFollowTheInstructionLength)
{
    // From shader model 2 on the opcode token holds the number of tokens after it from bit 24 up,
    // and ifc keeps its comparison from bit 16 up: Op(Ifc, 2, 4) is 0x02040029. The 4 has to come
    // back as the modifier.
    std::vector<uint32_t> tokens = {PsVersion(2, 0), Op(Dcl, 2),      0x80000000u,      Dst(Input, 1),  // dcl v1
                                    Op(Ifc, 2, 4),   Src(Temp, 0, 0), Src(Const, 0, 0),  // ifc_lt r0.x, c0.x
                                    Op(EndIf),       Op(Mov, 2),      Dst(ColorOut, 0), Src(Input, 1), End};
    ShaderConverter decoder;
    std::string error;
    ASSERT_TRUE(decoder.Decode(Bytes(tokens), error)) << error;
    ASSERT_EQ(decoder.Instructions().size(), 3u);
    EXPECT_EQ(decoder.Instructions()[0].modifier, 4);
    EXPECT_EQ(decoder.Instructions()[1].opcode, 43);
    ASSERT_EQ(decoder.Inputs().size(), 1u);
    EXPECT_EQ(decoder.Inputs()[0].Index(), 1u);  // COLOR1, from the register

    // sgn of shader model 3 holds one source where the table counts three.
    std::vector<uint32_t> sm3 = {VsVersion(3, 0), Op(Sgn, 2),   Dst(Temp, 0), Src(Temp, 1),
                                 Op(Mov, 2),      Dst(Temp, 2), Src(Temp, 0), End};
    ShaderConverter decoder3;
    ASSERT_TRUE(decoder3.Decode(Bytes(sm3), error)) << error;
    ASSERT_EQ(decoder3.Instructions().size(), 2u);
    EXPECT_EQ(decoder3.Instructions()[0].operands[2].kind, tevra::ShaderKindNone);
    // Reading three sources would have swallowed the mov that follows; its destination r2 shows
    // that the walk resumed at the right token.
    EXPECT_EQ(decoder3.Instructions()[1].operands[0].Index(), 2u);
}

TEST(ShaderDecoder, AssembledShaderModel3DeclaresItsSemantics)
{
    std::string errors;
    std::vector<uint32_t> tokens = Assemble(R"(vs_3_0
dcl_position v0
dcl_texcoord3 v4
dcl_position o0
dcl_texcoord1 o3
defi i0, 3, 0, 1, 0
mova a0.x, v4.x
loop aL, i0
add r0, v0, c[aL + 2]
endloop
mov o0, r0
mov o3, c[a0.x + 8]
)",
                                            errors);
    ASSERT_FALSE(tokens.empty()) << errors;
    ShaderConverter decoder;
    std::string error;
    ASSERT_TRUE(decoder.Decode(Bytes(tokens), error)) << error;
    ASSERT_EQ(decoder.Inputs().size(), 2u);
    // Semantic index 3 and register 4 differ for v4, as do 1 and 3 for o3, so swapping the two
    // fields cannot go unnoticed.
    EXPECT_EQ(decoder.Inputs()[1].usage, 5);
    EXPECT_EQ(decoder.Inputs()[1].Index(), 3u);
    EXPECT_EQ(decoder.Inputs()[1].registerNumber, 4u);
    ASSERT_EQ(decoder.Outputs().size(), 2u);
    EXPECT_EQ(decoder.Outputs()[1].kind, tevra::ShaderKindOutput);
    EXPECT_EQ(decoder.Outputs()[1].registerNumber, 3u);
    EXPECT_EQ(decoder.HighestInt(), 0);
    EXPECT_EQ(decoder.HighestFloat(), 8);
    // defi leaves no instruction record, so mova is 0, loop 1 and add 2. Entries of relative line
    // up with operands: index 2 is the second source, c[aL + 2].
    const auto& add = decoder.Instructions()[2];
    EXPECT_EQ(add.relative[2].kind, tevra::ShaderKindLoop);
}

TEST(ShaderDecoder, RefusesMalformedStreams)
{
    // Each row breaks one rule. The mov of length 15 has two tokens left after it, the truncated
    // def holds two of its four values, and opcode 200 is fatal in shader model 1 because the
    // opcode alone must tell how far to skip.
    struct Case {
        const char* name;
        std::vector<uint32_t> tokens;
    } cases[] = {
        {"empty", {}},
        {"unknown version", {0xFFFE0400u, End}},
        {"no end token", {VsVersion(2, 0), Op(Mov, 2), Dst(Temp, 0), Src(Temp, 1)}},
        {"instruction past the end", {VsVersion(2, 0), Op(Mov, 15), Dst(Temp, 0), End}},
        {"huge comment", {VsVersion(3, 0), Comment(0x7FFF), End}},
        {"truncated definition", {VsVersion(1, 1), Op(Def), Dst(Const, 0), 0, 0}},
        {"shader model 1 opcode without a length", {VsVersion(1, 1), Op(200), End}},
        {"predicated", {VsVersion(3, 0), Op(Mov, 3) | 1u << 28, Src(19, 0, 0), Dst(Temp, 0), Src(Temp, 1), End}},
        {"unknown usage", {VsVersion(3, 0), Op(Dcl, 2), 0x80000015u, Dst(Input, 0), End}},
        {"definition of a temporary", {VsVersion(2, 0), Op(Def, 5), Dst(Temp, 0), 0, 0, 0, 0, End}},
    };
    for (const Case& c : cases) {
        // A fresh decoder for each row keeps one refusal from affecting the next.
        ShaderConverter decoder;
        std::string error;
        EXPECT_FALSE(decoder.Decode(Bytes(c.tokens), error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // Half a token at the end is no token.
    std::vector<uint32_t> tokens = {VsVersion(2, 0), End};
    ShaderConverter decoder;
    std::string error;
    // Two tokens are 8 bytes, so 7 cut the end token one byte short.
    EXPECT_FALSE(decoder.Decode(Bytes(tokens).first(7), error));
}

}  // namespace
