// The fixed-function permutations: their keys, and that every permutation a declaration can ask for compiles and links
// with its partner stage and with the signature handed to a game's pixel shader.

#include "Rendering/D3D/Shader/OwnResource.h"
#include "Rendering/D3D9/Declarations/VertexElements.h"
#include "Rendering/D3D9/FixedFunction/FixedFunctionConstants.h"
#include "Rendering/D3D9/FixedFunction/FixedFunctionKeys.h"
#include "Rendering/D3D9/Shaders/ShaderRecords.h"
#include "ShaderModel4Intrinsics.h"
#include "ShaderSignature.h"

#include <d3dcompiler.h>
#include <gtest/gtest.h>
#include <wrl/client.h>

#include <set>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;
using namespace tevra;

namespace {

// Copies the shader text out of the module's own resources. The length is passed explicitly, as
// resource data need not end in a zero.
std::string FixedFunctionSource()
{
    std::span<const std::byte> text = tevra::FindOwnResource(10084, MAKEINTRESOURCEW(10));  // RT_RCDATA
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// One field of a permutation key: the preprocessor macro that receives it and its width in bits.
// The position is not stored; it is the sum of the widths listed before it.
struct Macro {
    const char* name;
    uint32_t bits;
};
// The order is the layout of the vertex key: position is bit 0, transformed position bit 1, blend
// weights bits 2 and 3, blend indices bit 4, normal 5, point size 6, diffuse 7, specular 8, and
// the texture coordinate count bits 9 to 12. Moving an entry shifts the fields after it.
constexpr Macro VertexMacros[] = {
    {"TEVRA_VERTEX_DECL_POSITION", 1},     {"TEVRA_VERTEX_DECL_POSITIONT", 1}, {"TEVRA_VERTEX_DECL_BLENDWEIGHTS", 2},
    {"TEVRA_VERTEX_DECL_BLENDINDICES", 1}, {"TEVRA_VERTEX_DECL_NORMAL", 1},    {"TEVRA_VERTEX_DECL_PSIZE", 1},
    {"TEVRA_VERTEX_DECL_DIFFUSE", 1},      {"TEVRA_VERTEX_DECL_SPECULAR", 1},  {"TEVRA_VERTEX_DECL_TEXCOUNT", 4}};
// Pixel key layout: normal bit 0, diffuse bit 1, specular bit 2, texture coordinate count bits 3
// to 6, alpha test bits 7 to 9. The count therefore sits at a different shift than in the vertex
// key.
constexpr Macro PixelMacros[] = {{"TEVRA_VERTEX_DECL_NORMAL", 1},
                                 {"TEVRA_VERTEX_DECL_DIFFUSE", 1},
                                 {"TEVRA_VERTEX_DECL_SPECULAR", 1},
                                 {"TEVRA_VERTEX_DECL_TEXCOUNT", 4},
                                 {"TEVRA_PIXEL_DECL_ALPHATESTING", 3}};

// Compiles one permutation the way the shader manager does: each macro from its bit field, lowest first.
template <size_t N>
ComPtr<ID3DBlob> Compile(const Macro (&macros)[N], uint32_t permutation, const char* entry, const char* target)
{
    // Loaded on the first call and kept; each instantiation of the template holds its own copy.
    static const std::string source = FixedFunctionSource();
    std::vector<std::string> values;
    values.reserve(N);
    uint32_t shift = 0;
    for (const Macro& macro : macros) {
        // For vertex key 0x481 the last macro has shift 9 and width 4, so (0x481 >> 9) & 15 gives
        // "2".
        values.push_back(std::to_string((permutation >> shift) & ((1u << macro.bits) - 1)));
        shift += macro.bits;
    }
    std::vector<D3D_SHADER_MACRO> defines;
    defines.reserve(N + 1);
    // The defines point into the strings of values, so that vector is complete before the first
    // pointer is taken and must not change until D3DCompile returns.
    for (size_t i = 0; i < N; ++i) defines.push_back({macros[i].name, values[i].c_str()});
    // D3DCompile finds the end of the macro list by this null entry.
    defines.push_back({nullptr, nullptr});
    ComPtr<ID3DBlob> code;
    ComPtr<ID3DBlob> errors;
    // The entry name also serves as the source name in error messages. No include handler is
    // given, so the shader text has to be self-contained.
    HRESULT result = D3DCompile(source.data(), source.size(), entry, defines.data(), nullptr, entry, target,
                                D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &errors);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed compile is
    // recorded and the caller still gets the blob pointer, which may be null.
    EXPECT_EQ(result, S_OK) << entry << " " << permutation << ": "
                            << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    return code;
}

using tests::Signature;
using Parameter = tests::SignatureParameter;

// Builds an element on stream 0 with the default method. The offset may stay 0 where a test looks
// only at types and usages.
D3DVERTEXELEMENT9 Element(BYTE type, BYTE usage, BYTE index, WORD offset = 0)
{
    return {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

}  // namespace

TEST(FixedFunctionKeys, FollowTheDeclarationTextureAndAlphaTest)
{
    // TEXCOORD1 without a TEXCOORD0 still has to give a count of 2, the highest index plus one.
    const std::vector<D3DVERTEXELEMENT9> withTexCoord1 = {Element(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0),
                                                          Element(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0),
                                                          Element(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1)};
    // The highest set counts, not the last element: a declaration that lists TEXCOORD1 before TEXCOORD0 reads 2.
    const std::vector<D3DVERTEXELEMENT9> reversed = {Element(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0),
                                                     Element(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
                                                     Element(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
                                                     Element(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1),
                                                     Element(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0),
                                                     Element(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT, 0)};
    struct Case {
        const std::vector<D3DVERTEXELEMENT9>* elements;
        bool texture;
        uint32_t alphaEnable;
        uint32_t alphaFunction;
        uint32_t vertexKey;
        uint32_t pixelKey;
    };
    // In 0x481, 0x400 is a count of 2 at bit 9, 0x80 diffuse and 0x1 position. Without a texture
    // the count drops to 0 in both keys, leaving 0x81. The alpha field holds the comparison minus
    // one: GREATEREQUAL is 7, so 6 << 7 gives 0x300, and NEVER gives 0. With the test disabled it
    // is 7, the same as ALWAYS. The last case has a normal, yet its pixel key is expected to leave
    // bit 0 clear.
    const Case cases[] = {
        {&withTexCoord1, true, 0, D3DCMP_ALWAYS, 0x481, 0x392},
        {&withTexCoord1, false, 0, D3DCMP_ALWAYS, 0x81, 0x382},
        {&withTexCoord1, false, 1, D3DCMP_GREATEREQUAL, 0x81, 0x302},
        {&withTexCoord1, false, 1, D3DCMP_NEVER, 0x81, 0x002},
        {&reversed, true, 0, D3DCMP_ALWAYS, 0x2 | 0x4 | 0x20 | 0x100 | (2 << 9), 0x4 | (2 << 3) | 0x380},
    };
    for (const Case& c : cases) {
        FixedFunctionKeys keys = ComputeFixedFunctionKeys(*c.elements, c.texture, c.alphaEnable, c.alphaFunction);
        EXPECT_EQ(keys.vertexKey, c.vertexKey);
        EXPECT_EQ(keys.pixelKey, c.pixelKey);
    }
}

TEST(FixedFunctionConstants, TextureFactorOnlyForItsStageOperation)
{
    // 512 entries reach the last world matrix, as D3DTS_WORLDMATRIX(255) is index 511.
    D3DMATRIX transforms[512]{};
    transforms[D3DTS_PROJECTION].m[3][0] = 7.0f;
    uint32_t stage0[18]{};
    // An operation and its two arguments; the second argument is the one the test changes further
    // down.
    stage0[3] = D3DTOP_MODULATE;
    stage0[4] = D3DTA_TEXTURE;
    stage0[5] = D3DTA_TFACTOR;
    D3D11_VIEWPORT viewport{10, 20, 640, 480, 0, 1};
    FixedFunctionConstants constants{};
    // 0x80FF0000 is ARGB, so the factor should come out as red 1, green 0 and alpha 128/255. The
    // last argument is the alpha reference, scaled by 255 in the same way.
    FillFixedFunctionConstants(constants, viewport, transforms, stage0, 0x80FF0000, 128);
    EXPECT_FLOAT_EQ(constants.textureFactor[0], 1.0f);
    EXPECT_FLOAT_EQ(constants.textureFactor[1], 0.0f);
    EXPECT_FLOAT_EQ(constants.textureFactor[3], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(constants.viewport[0], 640.0f);
    EXPECT_FLOAT_EQ(constants.viewport[2], 10.0f);
    EXPECT_FLOAT_EQ(constants.projection[3], 7.0f);  // transposed: row 3 column 0 lands in column 3 row 0
    EXPECT_FLOAT_EQ(constants.alphaTestRef, 128.0f / 255.0f);
    // With no argument naming the texture factor, it must become all ones although the same colour
    // is passed. Reusing constants also shows that the earlier values are overwritten.
    stage0[5] = D3DTA_DIFFUSE;
    FillFixedFunctionConstants(constants, viewport, transforms, stage0, 0x80FF0000, 0);
    for (float component : constants.textureFactor) EXPECT_FLOAT_EQ(component, 1.0f);
}

// Every FVF a game can set, as keys: the vertex shader compiles, the pixel shader of the same declaration reads a
// prefix of its outputs, and the signature given to a converted pixel shader is exactly those outputs.
TEST(FixedFunctionShaders, EveryFVFPermutationCompilesAndLinks)
{
    // Stops here if the resource is missing, rather than failing again in each compile below.
    ASSERT_FALSE(FixedFunctionSource().empty());
    // Only what both systems' compilers accept at shader model 4.0.
    EXPECT_EQ(tests::IntrinsicsAboveShaderModel4(FixedFunctionSource()), std::set<std::string>{});
    // Untransformed, pretransformed, blended with one weight plus indices, and no position at all.
    // With five extras and three alpha functions this makes 60 shader pairs.
    const uint32_t positions[] = {D3DFVF_XYZ, D3DFVF_XYZRHW, D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4, 0};
    const uint32_t extras[] = {0, D3DFVF_DIFFUSE, D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                               D3DFVF_SPECULAR | D3DFVF_TEX2,
                               D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX8};
    for (uint32_t position : positions) {
        for (uint32_t extra : extras) {
            D3DVERTEXELEMENT9 elements[MaxDeclarationElements];
            uint32_t count = FVFToElements(position | extra, elements);
            // FVFToElements returns 0 for a format it refuses, and count - 1 would then wrap
            // around.
            ASSERT_GT(count, 0u);
            // The keys are computed from the elements without the end marker. For format 0 only
            // the marker exists, so the span is empty.
            std::span<const D3DVERTEXELEMENT9> body(elements, count - 1);
            // ALWAYS runs with the alpha test disabled, the other two with it enabled.
            for (uint32_t alpha : {D3DCMP_NEVER, D3DCMP_LESSEQUAL, D3DCMP_ALWAYS}) {
                FixedFunctionKeys keys = ComputeFixedFunctionKeys(body, true, alpha != D3DCMP_ALWAYS, alpha);
                SCOPED_TRACE("fvf " + std::to_string(position | extra) + " alpha " + std::to_string(alpha));
                ComPtr<ID3DBlob> vertex = Compile(VertexMacros, keys.vertexKey, "VSMain", "vs_4_0");
                ComPtr<ID3DBlob> pixel = Compile(PixelMacros, keys.pixelKey, "PSMain", "ps_4_0");
                std::vector<Parameter> outputs = Signature(vertex.Get(), true);
                std::vector<Parameter> inputs = Signature(pixel.Get(), false);
                // The pixel shader may read fewer values than the vertex shader writes, but never
                // more. The check is fatal because the loop indexes outputs by the position of
                // each input.
                ASSERT_LE(inputs.size(), outputs.size());
                for (size_t i = 0; i < inputs.size(); ++i) {
                    EXPECT_EQ(inputs[i].semantic, outputs[i].semantic);
                    EXPECT_EQ(inputs[i].index, outputs[i].index);
                    // Equal names are not enough: stages link through registers, so each input
                    // must also sit in the register its output was given.
                    EXPECT_EQ(inputs[i].reg, outputs[i].reg);
                }
                ShaderDeclaration records[32];
                // Derived from the vertex key alone, without the compiled shader, so the two
                // descriptions are compared entry by entry in the same order.
                uint32_t recordCount = FixedFunctionOutputSignature(keys.vertexKey, records);
                ASSERT_EQ(recordCount, outputs.size());
                for (uint32_t i = 0; i < recordCount; ++i) {
                    // Texture coordinates are recognised by their kind before usage is looked at.
                    // The transformed position appears in the compiled signature under its
                    // system-value name, and the rest take their name from the table.
                    std::string semantic = records[i].kind == ShaderKindOutTexCoord ? "TEXCOORD"
                                           : records[i].usage == ShaderUsagePositionT
                                               ? "SV_POSITION"
                                               : ShaderSemanticNames[records[i].usage];
                    EXPECT_EQ(semantic, outputs[i].semantic) << i;
                    EXPECT_EQ(records[i].Index(), outputs[i].index) << i;
                }
            }
        }
    }
}

TEST(FVFToElements, LaysOutElementsInFormatOrder)
{
    // The fields of an element that vary between cases; offset is in bytes from the start of the
    // vertex.
    struct Expected {
        BYTE type;
        BYTE usage;
        BYTE index;
        WORD offset;
    };
    struct Case {
        uint32_t fvf;
        std::vector<Expected> elements;
    };
    // Offsets are running sums of the sizes before them: in the first case 12 for the position, 12
    // for the normal and 4 for the colour put the texture coordinates at 28. In the second, the
    // last of three betas holds the indices, leaving two float weights at 12 and the indices at
    // 20.
    const Case cases[] = {
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
         {{D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 0},
          {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12},
          {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 24},
          {D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0, 28}}},
        {D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4,
         {{D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 0},
          {D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_BLENDWEIGHT, 0, 12},
          {D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0, 20}}},
        // The only beta is the indices; everything after them moves by their 4 bytes.
        {D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR | D3DFVF_DIFFUSE,
         {{D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 0},
          {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0, 12},
          {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 16}}},
        {D3DFVF_XYZB5,
         {{D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 0}, {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDWEIGHT, 0, 12}}},
        // Specular alone is still the second colour.
        {D3DFVF_XYZRHW | D3DFVF_SPECULAR,
         {{D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 0}, {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 16}}},
        {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE1(0),
         {{D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 0},
          {D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, 0, 12},
          {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 1, 16}}},
        {D3DFVF_DIFFUSE, {{D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 0}}},
    };
    for (const Case& c : cases) {
        D3DVERTEXELEMENT9 elements[MaxDeclarationElements];
        uint32_t count = FVFToElements(c.fvf, elements);
        // One more than the listed elements, for the end marker. A wrong count ends the test
        // before the loop reads entries that were not written.
        ASSERT_EQ(count, c.elements.size() + 1) << std::hex << c.fvf;
        for (size_t i = 0; i < c.elements.size(); ++i) {
            EXPECT_EQ(elements[i].Stream, 0);
            EXPECT_EQ(elements[i].Type, c.elements[i].type) << std::hex << c.fvf << " " << i;
            EXPECT_EQ(elements[i].Usage, c.elements[i].usage) << std::hex << c.fvf << " " << i;
            EXPECT_EQ(elements[i].UsageIndex, c.elements[i].index) << std::hex << c.fvf << " " << i;
            EXPECT_EQ(elements[i].Offset, c.elements[i].offset) << std::hex << c.fvf << " " << i;
        }
        EXPECT_TRUE(IsDeclarationEnd(elements[count - 1]));
    }
    D3DVERTEXELEMENT9 elements[MaxDeclarationElements];
    // Nine texture coordinate sets are one more than Direct3D 9 allows. Refusal is a count of 0,
    // distinct from an accepted format, which counts at least its end marker.
    EXPECT_EQ(FVFToElements(D3DFVF_XYZ | (9 << D3DFVF_TEXCOUNT_SHIFT), elements), 0u);
    EXPECT_EQ(FVFToElements(0x4004, elements), 0u);
}
