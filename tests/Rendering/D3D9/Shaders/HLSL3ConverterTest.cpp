// The HLSL writer: every row of a table of assembled shaders converts to text that the system compiler accepts,
// the text keeps the values and names that matter, and a few shaders draw the pixel worked out by hand.

#include "Rendering/D3D9/Shaders/ConvertShader.h"
#include "ShaderAssembler.h"
#include "ShaderModel4Intrinsics.h"
#include "ShaderTokenBuilder.h"

#include <d3d11.h>
#include <d3dcompiler.h>
#include <gtest/gtest.h>
#include <wrl/client.h>

#include <cstring>
#include <set>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

// The two stages travel together because converting the pixel shader reads the vertex stage's
// outputs through a pointer, so vertex has to be filled before pixel.
struct Converted {
    tevra::ConvertedShader vertex, pixel;
};

using CompileFunction = decltype(&D3DCompile);

// Finds the HLSL compiler at run time, so the test binary has no link-time dependency on it. The
// static local loads the library on the first call and keeps it for the life of the process, while
// the export is looked up on each call.
CompileFunction Compiler()
{
    static HMODULE library = LoadLibraryW(L"d3dcompiler_47.dll");
    return library ? reinterpret_cast<CompileFunction>(reinterpret_cast<void*>(GetProcAddress(library, "D3DCompile")))
                   : nullptr;
}

// Compiles text with the entry point "main". A failure is recorded without stopping the test, and
// callers then detect it by testing the returned blob for null.
ComPtr<ID3DBlob> Compile(const std::string& text, const char* profile)
{
    ComPtr<ID3DBlob> code, errors;
    HRESULT hr =
        Compiler()(text.data(), text.size(), "converted", nullptr, nullptr, "main", profile,
                   D3DCOMPILE_OPTIMIZATION_LEVEL3 | D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY, 0, &code, &errors);
    // The error blob can be null, hence the guard. The HLSL text is added to the message so that a
    // failing shader can be read straight from the test log.
    EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "") << text;
    return code;
}

// Assembles Direct3D 9 assembly into tokens and runs the converter on them. Both checks are
// non-fatal, so after a failure the caller still receives a result, possibly an empty one, and its
// own checks run on that. Assembler and converter messages are kept in separate strings to show
// which step failed.
tevra::ConvertedShader Convert(const std::string& assembly, const tevra::ShaderConvertOptions& options)
{
    std::string errors;
    std::vector<uint32_t> tokens = tests::Assemble(assembly, errors);
    EXPECT_FALSE(tokens.empty()) << errors << assembly;
    tevra::ConvertedShader out;
    std::string error;
    EXPECT_TRUE(tevra::ConvertShader(tests::Bytes(tokens), options, out, error)) << error;
    return out;
}

// The vertex shader first, then the pixel shader linked to its outputs, as the draw path converts them.
Converted ConvertPair(const std::string& vs, const std::string& ps, const tevra::ShaderPixelState* state = nullptr)
{
    Converted c;
    c.vertex = Convert(vs, {});
    tevra::ShaderConvertOptions options;
    options.previousStage = &c.vertex.outputs;
    options.pixelState = state;
    c.pixel = Convert(ps, options);
    return c;
}

// Writes a position and no colour or texture coordinate, so it suits pixel shaders that take their
// values from constants alone.
const char PassThroughVs3[] = R"(vs_3_0
dcl_position v0
dcl_position o0
mov o0, v0
)";

// The rows pack many instructions into a few shaders and check only that the text compiles and
// stays within shader model 4 intrinsics. Computed values are checked by the drawing tests further
// down.
TEST(HLSL3Converter, TableOfShadersCompiles)
{
    struct Row {
        const char* name;
        const char* vs;
        const char* ps;
    } rows[] = {
        {"vs_1_1 with ps_1_1", R"(vs_1_1
dcl_position v0
dcl_normal v1
def c90, 0.99609375, 16777215, -2, 0.5
m4x4 oPos, v0, c0
mov a0.x, v1.x
mov r0, c[a0.x + 40]
mul r1, r0, c90
dp3 r2.x, v1, c4
max r2.x, r2.x, c90.w
expp r3, r2.x
logp r3.y, r2.x
frc r3.zw, v1
lit r4, r2
dst r5, r4, r3
rcp r5.w, r2.x
sge r6, r5, r4
slt r6.xy, r6.yx, c5
mad oD0, r1, r2.x, r6
mov oD1, r3
mov oT0, v1
mov oT1.xy, v0
mov oFog, r2.x
)",
         R"(ps_1_1
tex t0
tex t1
texkill t2
mul r0, t0, v0
mad r0.rgb, t1, v1, r0
+mov r0.a, t0.a
)"},
        {"vs_2_0 with ps_2_0", R"(vs_2_0
dcl_position v0
dcl_texcoord0 v1
defi i0, 3, 0, 1, 0
def c100, 2.9999, 0, 0, 0
mov oFog, v1.x
mov oPts, v1.y
m4x4 oPos, v0, c0
mova a0.x, c100.x
mov r0, c[a0.x + 40]
sincos r1.xy, v1.z, c10, c11
nrm r2.xyz, r0
rsq r3.x, v1.w
pow r3.y, v1.x, v1.y
rep i0
add r0, r0, c4
endrep
if b0
mul r0, r0, c5
else
sub r0, r0, c5
endif
abs r4, r0
sgn r5, r4, r6, r7
crs r6.xyz, r1, r2
mov oD0, r0
mov oD1, r1
mov oT0, r2
mov oT1, r3
)",
         R"(ps_2_0
dcl v0
dcl v1
dcl t1
dcl_2d s0
dcl_cube s1
dcl_volume s2
def c0, -1, 0.5, 0, 1
texldp r0, t1, s0
texldb r1, t1, s0
texld r2, t1, s1
texld r3, t1, s2
cmp r0.xy, r1, r0.yx, c0
dp2add r4, r0, r1, c0.x
lrp r5, v0, r0, r1
mad r5, r5, v1, r2
add r5, r5, r3
min r5, r5, r4
rcp r5.w, r4.x
mov oC0, r5
)"},
        {"vs_3_0 with ps_3_0", R"(vs_3_0
dcl_position v0
dcl_texcoord0 v1
dcl_blendindices v2
dcl_position o0
dcl_color0 o1
dcl_texcoord0 o2
defi i0, 4, 2, 3, 0
mova a0.x, v2.x
mov r0, c0
loop aL, i0
add r0, r0, c[aL + 10]
break_ge r0.x, c1.x
endloop
m4x4 o0, v0, c[a0.x + 20]
mov o1, r0
mov o2, v1
)",
         R"(ps_3_0
dcl_color0 v0
dcl_texcoord0 v1
dcl_2d s0
mov r0, v0
if_lt v0.x, c0.x
mov r0, -v0
endif
texldl r1, v1, s0
texld r2, v1, s0.wzyx
dsx r3, v1
dsy r4, v1
mad r0, r3, r4, r0
mul r0, r0, r1
add oC0, r0, r2
)"},
        {"ps_1_4 behind vs_1_1", R"(vs_1_1
dcl_position v0
mov oPos, v0
mov oT0, v0
mov oD0, v0
)",
         R"(ps_1_4
texld r0, t0
texkill t0
add_x2 r0, r0_bx2, v0_bias
mul_sat r0, r0, 1-r0
)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tevra::ShaderPixelState state{1, 5, 1};
        Converted c = ConvertPair(row.vs, row.ps, &state);
        // The target profile is 4_0 for every row, whatever Direct3D 9 model the source was
        // written in.
        EXPECT_TRUE(Compile(c.vertex.text, "vs_4_0"));
        EXPECT_TRUE(Compile(c.pixel.text, "ps_4_0"));
        // What both systems' compilers accept at that model.
        EXPECT_EQ(tests::IntrinsicsAboveShaderModel4(c.vertex.text), std::set<std::string>{}) << c.vertex.text;
        EXPECT_EQ(tests::IntrinsicsAboveShaderModel4(c.pixel.text), std::set<std::string>{}) << c.pixel.text;
    }
}

// Searches the text for exact fragments, spacing included, so a pure formatting change in the
// writer also fails here.
TEST(HLSL3Converter, TextKeepsValuesNamesAndTheSplitForm)
{
    tevra::ShaderConvertOptions split;
    split.splitConstants = true;
    tevra::ConvertedShader vs = Convert(R"(vs_2_0
dcl_position v0
def c4, 0.99609375, 16777215, 3.5, 0.5
mov_sat r0.xyz, c1
dp3 r0.x, r1, c[a0.x + 10]
add r0, r0, c4
mov oPos, r0
)",
                                        split);
    // 16777215 is 2^24 - 1 and needs all 24 bits of a float's significand. Printing with six
    // significant digits would give 1.67772e+07, a different number.
    EXPECT_NE(vs.text.find("float4(0.99609375, 16777215, 3.5, 0.5)"), std::string::npos) << vs.text;
    // The write mask must appear on both sides: the saturated value has four components, and only
    // three are assigned.
    EXPECT_NE(vs.text.find("r[0].xyz = saturate(cb0[1]).xyz;"), std::string::npos) << vs.text;
    // The dp3 reads three components, so the relative read is cut to .xyz. The constant part of
    // the index comes first and the address register is converted to an integer.
    EXPECT_NE(vs.text.find("cb0[10 + (int)addr[0].x].xyz"), std::string::npos) << vs.text;
    EXPECT_NE(vs.text.find("cbuffer ShaderGlobalsF7 : register(b12)"), std::string::npos);
    EXPECT_TRUE(vs.indirectAddressing);
    // The offset is multiplied by w so that, after the divide by w, the shift is the same at every
    // depth.
    EXPECT_NE(vs.text.find("output.oPos0.xy += PixelOffsets * output.oPos0.ww;"), std::string::npos);

    // A definition containing infinity has no literal.
    std::vector<uint32_t> tokens = {
        tests::VsVersion(2, 0),   tests::Op(tests::Def, 5),      tests::Dst(tests::Const, 0), 0x7F800000, 0, 0, 0,
        tests::Op(tests::Mov, 2), tests::Dst(tests::RastOut, 0), tests::Src(tests::Const, 0), tests::End};
    tevra::ConvertedShader infinite;
    std::string error;
    // Fatal, unlike the checks in Convert, because the lines below examine the converted text.
    ASSERT_TRUE(tevra::ConvertShader(tests::Bytes(tokens), {}, infinite, error)) << error;
    // The value is carried as its bit pattern: exponent bits all set and a zero fraction is
    // positive infinity, which asfloat restores exactly.
    EXPECT_NE(infinite.text.find("asfloat(0x7f800000u)"), std::string::npos) << infinite.text;
    EXPECT_TRUE(Compile(infinite.text, "vs_4_0"));
}

// Draws a full-target triangle with the converted pair into a float target and reads the centre pixel back.
struct Pixel {
    // Laid out like one R32G32B32A32_FLOAT texel, 16 bytes, because Draw copies the texel over the
    // whole struct.
    float rgba[4];
};

// The constants array becomes the float register buffer and convert the small globals buffer.
// blendIndices holds four bytes for each of the three vertices, or is null when the vertex shader
// reads only a position. If there is no device or a shader fails to compile, the result is a zero
// pixel.
Pixel Draw(const Converted& c, const float (&constants)[256][4], const float (&convert)[8],
           const uint8_t* blendIndices = nullptr)
{
    Pixel pixel{};
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                                nullptr, &context),
              S_OK);
    ComPtr<ID3DBlob> vs = Compile(c.vertex.text, "vs_4_0"), ps = Compile(c.pixel.text, "ps_4_0");
    if (!device || !vs || !ps) return pixel;
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader;
    device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr, &vertexShader);
    device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, &pixelShader);
    D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"BLENDINDICES", 0, DXGI_FORMAT_R8G8B8A8_UINT, 1, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};
    ComPtr<ID3D11InputLayout> layout;
    // The layout is validated against the vertex shader's input signature. Without blend indices
    // only the position element is passed, which matches slot 1 staying unbound below.
    EXPECT_EQ(
        device->CreateInputLayout(elements, blendIndices ? 2 : 1, vs->GetBufferPointer(), vs->GetBufferSize(), &layout),
        S_OK);
    // The edge from (-1, 3) to (3, -1) passes through the corner (1, 1), so this one triangle
    // covers the whole target, which is never cleared. The order is clockwise on screen; reversed,
    // the default rasterizer state would cull it.
    const float vertices[3][4] = {{-1, -1, 0, 1}, {-1, 3, 0, 1}, {3, -1, 0, 1}};
    // Constant buffer sizes must be multiples of 16 bytes. The arrays are passed by reference, so
    // sizeof gives their full sizes: 4096 bytes for the registers and 32 for the globals.
    auto buffer = [&](UINT bind, const void* data, UINT size) {
        D3D11_BUFFER_DESC desc{size, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
        D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
        ComPtr<ID3D11Buffer> b;
        EXPECT_EQ(device->CreateBuffer(&desc, &initial, &b), S_OK);
        return b;
    };
    ComPtr<ID3D11Buffer> vb = buffer(D3D11_BIND_VERTEX_BUFFER, vertices, sizeof(vertices));
    const uint8_t noIndices[12] = {};
    ComPtr<ID3D11Buffer> ib = buffer(D3D11_BIND_VERTEX_BUFFER, blendIndices ? blendIndices : noIndices, 12);
    ComPtr<ID3D11Buffer> floats = buffer(D3D11_BIND_CONSTANT_BUFFER, constants, sizeof(constants));
    ComPtr<ID3D11Buffer> globals = buffer(D3D11_BIND_CONSTANT_BUFFER, convert, sizeof(convert));

    // A float format keeps results outside 0 to 1, such as the -2 expected from a logarithm below,
    // which a normalized format would clamp.
    D3D11_TEXTURE2D_DESC desc{
        4, 4, 1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    ComPtr<ID3D11Texture2D> target, staging;
    device->CreateTexture2D(&desc, nullptr, &target);
    // The CPU cannot map the render target, so the image is copied to a staging texture of the
    // same size and format. Staging textures must have no bind flags.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    device->CreateTexture2D(&desc, nullptr, &staging);
    ComPtr<ID3D11RenderTargetView> view;
    device->CreateRenderTargetView(target.Get(), nullptr, &view);

    D3D11_VIEWPORT viewport{0, 0, 4, 4, 0, 1};
    UINT stride = 16, offset = 0;
    ID3D11Buffer* cbs[] = {globals.Get(), floats.Get()};
    context->RSSetViewports(1, &viewport);
    context->OMSetRenderTargets(1, view.GetAddressOf(), nullptr);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetInputLayout(layout.Get());
    context->IASetVertexBuffers(0, 1, vb.GetAddressOf(), &stride, &offset);
    UINT indexStride = 4;
    if (blendIndices) context->IASetVertexBuffers(1, 1, ib.GetAddressOf(), &indexStride, &offset);
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    context->PSSetShader(pixelShader.Get(), nullptr, 0);
    // The order in cbs matters: globals go to slot 3 and float registers to slot 4, for both
    // stages.
    context->VSSetConstantBuffers(3, 2, cbs);
    context->PSSetConstantBuffers(3, 2, cbs);
    context->Draw(3, 0);
    context->CopyResource(staging.Get(), target.Get());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    EXPECT_EQ(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    // Texel (2, 2): two rows down, then two texels of 16 bytes across. Rows are stepped by
    // RowPitch because the driver may pad them beyond 64 bytes.
    std::memcpy(&pixel, static_cast<const uint8_t*>(mapped.pData) + 2 * mapped.RowPitch + 2 * 16, sizeof(pixel));
    context->Unmap(staging.Get(), 0);
    return pixel;
}

// The tolerance absorbs the limited precision of GPU functions such as reciprocal square root and
// logarithm.
void ExpectPixel(const Pixel& pixel, float r, float g, float b, float a)
{
    const float expected[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(pixel.rgba[i], expected[i], 1e-4) << "component " << i;
}

TEST(HLSL3Converter, MagnitudesAndOverlappingSourcesDrawAsDirect3D9Does)
{
    // rsq and log of negative values take the magnitude; cmp reads its sources before writing.
    Converted c = ConvertPair(PassThroughVs3, R"(ps_2_0
def c0, -4, -0.25, 0, 1
def c1, 0.2, 0.6, 0, 0
rsq r0.x, c0.x
log r0.y, c0.y
mov r1, c1
cmp r1.xy, c0.w, r1.yx, c0
mov r0.z, r1.x
mov r0.w, r1.y
mov oC0, r0
)");
    // The register buffer is all zeros, so the non-zero results can come only from the shader's
    // own def values.
    static float constants[256][4] = {};
    const float convert[8] = {};
    // r0.x = 1/sqrt(4); r0.y = log2(0.25); r1.xy = (0.6, 0.2), not (0.6, 0.6).
    ExpectPixel(Draw(c, constants, convert), 0.5f, -2.0f, 0.6f, 0.2f);
}

TEST(HLSL3Converter, RoundedIndexSaturatedColourAndFogDrawAsDirect3D9Does)
{
    // oD0 leaves the vertex stage clamped; fog, written before point size and position, blends only the colour,
    // by a clamped factor.
    Converted c;
    c.vertex = Convert(R"(vs_2_0
dcl_position v0
def c100, 2.9999, 0.5, 3, 0
mov oFog, c100.y
mov oPts, c100.z
mov oPos, v0
mov oD0, c42
)",
                       {});
    tevra::ShaderPixelState state{0, 8, 1};
    tevra::ShaderConvertOptions options;
    options.previousStage = &c.vertex.outputs;
    options.pixelState = &state;
    c.pixel = Convert(R"(ps_2_0
dcl v0
mov oC0, v0
)",
                      options);
    static float constants[256][4] = {};
    // Red starts above 1 to expose the clamp. Clamped to 1 and mixed half with white it stays 1,
    // whereas an unclamped 3 would give 2. Green becomes 0.25 + 0.5 = 0.75 and blue 0.125 + 0.5 =
    // 0.625, while alpha keeps 0.75.
    constants[42][0] = 3.0f, constants[42][1] = 0.5f, constants[42][2] = 0.25f, constants[42][3] = 0.75f;
    const float convert[8] = {1, 1, 1, 0};  // FogColor white, no pixel offsets
    ExpectPixel(Draw(c, constants, convert), 1.0f, 0.75f, 0.625f, 0.75f);
}

// A relative read takes the register that the address register's rounded value (or the loop counter) names,
// whichever source the index comes from, in the one-buffer form that a shader with relative reads is drawn with.
TEST(HLSL3Converter, RelativeConstantReadsDrawTheIndexedRegister)
{
    // vertexIndices switches on both the declared integer input at conversion and the second
    // vertex stream at drawing; the two must go together.
    struct Case {
        const char* name;
        const char* vs;
        bool vertexIndices;
        float expected[4];
    };
    // An index of 3 reads c43, which starts at 0.3. The two-offset row adds c43 and c44, so its
    // red is 0.3 + 0.4 = 0.7. The shader model 1 row gets index 2 and reads c42. The loop row runs
    // once with its counter starting at 43, so it reads c43 directly.
    const Case cases[] = {
        {"game constant",
         "vs_2_0\ndcl_position v0\nmova a0.x, c0.x\nmov oPos, v0\nmov oD0, c[a0.x + 40]\n",
         false,
         {0.3f, 0.31f, 0.32f, 0.33f}},
        {"two offsets",
         "vs_2_0\ndcl_position v0\nmova a0.x, c0.x\nmov oPos, v0\nadd oD0, c[a0.x + 40], c[a0.x + 41]\n",
         false,
         {0.7f, 0.72f, 0.74f, 0.76f}},
        {"vertex indices",
         "vs_2_0\ndcl_position v0\ndcl_blendindices v1\nmova a0.x, v1.x\nmov oPos, v0\nmov oD0, c[a0.x + 40]\n",
         true,
         {0.3f, 0.31f, 0.32f, 0.33f}},
        {"shader model 1",
         "vs_1_1\ndcl_position v0\nmov a0.x, c0.y\nmov oPos, v0\nmov oD0, c[a0.x + 40]\n",
         false,
         {0.2f, 0.21f, 0.22f, 0.23f}},
        {"loop counter",
         "vs_2_0\ndefi i0, 1, 43, 1, 0\ndcl_position v0\nloop aL, i0\nmov r0, c[aL]\nendloop\nmov oPos, v0\n"
         "mov oD0, r0\n",
         false,
         {0.3f, 0.31f, 0.32f, 0.33f}},
    };
    static float constants[256][4] = {};
    constants[0][0] = 2.9999f;  // rounds to 3
    constants[0][1] = 2.9999f;  // truncated to 2 by the shader model 1 move
    // Neighbouring registers differ by 0.1 and components by 0.01, far more than the tolerance, so
    // a wrong register or swizzle shows up. The largest value is 0.73 and the largest expected sum
    // 0.76, so the colour output's clamp to 1 changes nothing.
    for (int r = 40; r < 48; ++r)
        for (int k = 0; k < 4; ++k) constants[r][k] = float(r - 40) * 0.1f + float(k) * 0.01f;
    const float convert[8] = {};
    // UBYTE4 indices of 3 for every vertex, read as unsigned integers.
    const uint8_t indices[12] = {3, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0};
    // The UInt type of the second input agrees with the R8G8B8A8_UINT element that Draw declares
    // for the blend indices.
    const tevra::ShaderDeclaration vertexInputs[] = {{1, 0, 0, 0, tevra::ShaderComponentFloat},
                                                     {1, 0, 1, 2, tevra::ShaderComponentUInt}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        tevra::ShaderConvertOptions vertexOptions;
        if (test.vertexIndices) vertexOptions.vertexInputs = vertexInputs;
        Converted c;
        c.vertex = Convert(test.vs, vertexOptions);
        // Each case must report relative addressing, including the one indexed by the loop counter
        // alone.
        EXPECT_TRUE(c.vertex.indirectAddressing);
        tevra::ShaderConvertOptions pixelOptions;
        pixelOptions.previousStage = &c.vertex.outputs;
        // The pixel shader only copies its input colour, so the pixel read back is the register
        // value the vertex shader fetched.
        c.pixel = Convert("ps_2_0\ndcl v0\nmov oC0, v0\n", pixelOptions);
        const float(&e)[4] = test.expected;
        ExpectPixel(Draw(c, constants, convert, test.vertexIndices ? indices : nullptr), e[0], e[1], e[2], e[3]);
    }
}

}  // namespace
