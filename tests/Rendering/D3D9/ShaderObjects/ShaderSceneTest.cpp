// Game shaders, assembled by the system's compiler library, drawn through the emulation and through the system's own
// Direct3D 9: the pictures must agree. Each row's inputs are chosen to show a fault: negative sources, destinations
// that are also sources, projected and biased look-ups, constants that six digits cannot hold.

#include "SceneDevices.h"
#include "ShaderAssembler.h"
#include "ShaderSignature.h"

#include "Rendering/D3D9/ShaderObjects/GameShaders.h"
#include "Rendering/D3D9/Shaders/ConvertShader.h"

#include <d3dcompiler.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;
using tests::Judge;
using tests::Picture;
using tests::SceneDevice;

namespace {

// The layout must match the offsets in VertexElements: position at 0, the colours at 12 and 16, u
// and v at 20, extra at 28, indices at 44. sizeof(Vertex), 48 bytes, is also the stride of the
// draws, so a new field needs a change in both places and in Quad.
struct Vertex {
    float x, y, z;
    DWORD color0;
    DWORD color1;
    float u, v;
    float extra[4];
    BYTE indices[4];
};

// extra travels as texture coordinate 1. UBYTE4 is not normalized, so an index byte of 3 reaches
// the shader as 3 and not as 3/255. There is no normal and no fourth colour here, which the test
// of default inputs depends on.
const D3DVERTEXELEMENT9 VertexElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 1},
    {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 28, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    {0, 44, D3DDECLTYPE_UBYTE4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
    D3DDECL_END()};

// The whole target; the coordinates stay clear of texel edges, and extra runs through negative values.
const Vertex Quad[] = {
    {-1, 1, 0.5f, 0xFFFF0000, 0xFF102030, 0.002f, 0.002f, {-1.99f, -1.01f, 0.51f, 2.01f}, {1, 2, 3, 0}},
    {1, 1, 0.5f, 0xFF00FF00, 0xFF80FF40, 1.002f, 0.002f, {1.01f, -0.49f, -0.99f, 0.26f}, {2, 3, 0, 1}},
    {-1, -1, 0.5f, 0xFF0000FF, 0xFFFFFFFF, 0.002f, 1.002f, {0.51f, 2.01f, -0.24f, -0.99f}, {3, 0, 1, 2}},
    {1, -1, 0.5f, 0xFFFFFFFF, 0xFF000000, 1.002f, 1.002f, {-0.49f, 0.76f, 1.51f, -1.99f}, {0, 1, 2, 3}},
};

// The same pass-through exists in three shader models, so that a row can pair its pixel shader
// with a suitable vertex shader: this one goes with ps_1_x, PassVS20 with ps_2_0 and the
// fixed-function pixel stage, PassVS30 with ps_3_0.
constexpr const char* PassVS11 = "vs_1_1\n"
                                 "dcl_position v0\n"
                                 "dcl_color0 v1\n"
                                 "dcl_color1 v2\n"
                                 "dcl_texcoord0 v3\n"
                                 "dcl_texcoord1 v4\n"
                                 "mov oPos, v0\n"
                                 "mov oD0, v1\n"
                                 "mov oD1, v2\n"
                                 "mov oT0, v3\n"
                                 "mov oT1, v4\n";

constexpr const char* PassVS20 = "vs_2_0\n"
                                 "dcl_position v0\n"
                                 "dcl_color0 v1\n"
                                 "dcl_color1 v2\n"
                                 "dcl_texcoord0 v3\n"
                                 "dcl_texcoord1 v4\n"
                                 "mov oPos, v0\n"
                                 "mov oD0, v1\n"
                                 "mov oD1, v2\n"
                                 "mov oT0, v3\n"
                                 "mov oT1, v4\n";

// Shader model 3 outputs have no fixed meaning; the dcl lines give it. Texture coordinate 0 leaves
// in o3 and is read from v2 under PS30, so the two stages can be linked only by usage, not by
// register number.
constexpr const char* PassVS30 = "vs_3_0\n"
                                 "dcl_position v0\n"
                                 "dcl_color0 v1\n"
                                 "dcl_color1 v2\n"
                                 "dcl_texcoord0 v3\n"
                                 "dcl_texcoord1 v4\n"
                                 "dcl_position o0\n"
                                 "dcl_color0 o1\n"
                                 "dcl_color1 o2\n"
                                 "dcl_texcoord0 o3\n"
                                 "dcl_texcoord1 o4\n"
                                 "mov o0, v0\n"
                                 "mov o1, v1\n"
                                 "mov o2, v2\n"
                                 "mov o3, v3\n"
                                 "mov o4, v4\n";

// A vertex shader row computes a colour into oD0, shown by this pixel shader.
constexpr const char* ShowColorPS = "ps_2_0\n"
                                    "dcl v0\n"
                                    "mov oC0, v0\n";

// These are macros and not constants because the rows rely on the compiler joining adjacent string
// literals. PS20 declares both texture coordinates, both colours and a 2D sampler; a row that
// samples a cube or a volume has to write its own header.
#define PS20 "ps_2_0\ndcl t0\ndcl t1\ndcl v0\ndcl v1\ndcl_2d s0\n"
// In ps_3_0 the registers are free to choose: v0 and v1 are the colours, v2 and v3 the texture
// coordinates.
#define PS30 "ps_3_0\ndcl_texcoord0 v2\ndcl_texcoord1 v3\ndcl_color0 v0\ndcl_color1 v1\ndcl_2d s0\n"
// The register numbers are those of PassVS20, without the second colour in v2 and with the blend
// indices added in v5.
#define VS20 "vs_2_0\ndcl_position v0\ndcl_color0 v1\ndcl_texcoord0 v3\ndcl_texcoord1 v4\ndcl_blendindices v5\n"

// Tests that look for drawn pixels compare the low 24 bits with this value, so a scene that fills
// the target with this very colour would count as not drawn.
constexpr D3DCOLOR ClearColor = 0xFF203040;

enum class Texture { None, Checker, Mips, Cube, Volume, UpdatedVolume };

// Registers c0 to c5. Values that a row leaves out are zero, and DrawRow uploads all six, so an
// empty {} clears these registers.
struct Constants {
    float values[6][4];
};

struct ShaderRow {
    const char* name;
    const char* vertex;  // null: the fixed-function vertex stage
    const char* pixel;   // null: the fixed-function pixel stage
    Constants vertexConstants;
    Constants pixelConstants;
    Texture texture = Texture::None;
    std::function<void(IDirect3DDevice9*)> states;
    // The compiler library's assembler cannot spell the declarations of vPos and vFace: they are added as tokens.
    bool declarePositionAndFace = false;

    // Lets GoogleTest print the row's name as the parameter's value instead of a dump of its
    // bytes.
    friend std::ostream& operator<<(std::ostream& out, const ShaderRow& row) { return out << row.name; }
};

// The failure is not fatal and gives an empty vector, so callers test for that before they create
// a shader. The source is printed too, since many shaders pass through here.
std::vector<uint32_t> AssembleOrFail(const char* source)
{
    std::string errors;
    std::vector<uint32_t> tokens = tests::Assemble(source, errors);
    EXPECT_FALSE(tokens.empty()) << errors << "\n" << source;
    return tokens;
}

// Creates the texture, writes its texels and binds it to the stage. The local pointer is released
// on return and the binding alone keeps the texture alive, until DrawRow or the test unbinds it.
// Texture::None matches no branch and leaves the stage as it is.
void FillTexture(IDirect3DDevice9* device, Texture kind, int stage)
{
    if (kind == Texture::Checker) {
        ComPtr<IDirect3DTexture9> texture;
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 4; ++y) {
            // Rows are Pitch bytes apart, which may be more than the width times 4, so the step is
            // made on a byte pointer before the cast.
            auto* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            // Odd texels share one half-transparent colour. Even ones change with their place: at
            // (2, 2) the value is 0xFF103050 + 0x200000 + 0x40 = 0xFF303090. A flipped or
            // transposed image therefore shows, and so do swapped channels, since red, green and
            // blue differ in both kinds of texel.
            for (int x = 0; x < 4; ++x)
                row[x] = ((x + y) & 1) ? 0x80F0E0D0 : 0xFF103050 + (static_cast<DWORD>(x) << 20) + (y << 5);
        }
        texture->UnlockRect(0);
        device->SetTexture(stage, texture.Get());
    } else if (kind == Texture::Mips) {
        // Every level one colour, so that a bias shows as the level it picks.
        ComPtr<IDirect3DTexture9> texture;
        // Seven levels are the full chain from 64 down to 1, which matches the 64 >> level below.
        device->CreateTexture(64, 64, 7, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        for (UINT level = 0; level < 7; ++level) {
            D3DLOCKED_RECT locked{};
            texture->LockRect(level, &locked, nullptr, 0);
            UINT size = 64 >> level;
            for (UINT y = 0; y < size; ++y) {
                auto* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                // Red rises and blue falls with the level. Level 0 is 0xFF0000FC, level 2 is
                // 0xFF4800A8 (2 * 0x24 and 4 * 0x2A), level 6 is 0xFFD80000, so no product spills
                // into the next channel.
                for (UINT x = 0; x < size; ++x) row[x] = 0xFF000000 | (level * 0x240000) | ((6 - level) * 0x2A);
            }
            texture->UnlockRect(level);
        }
        device->SetTexture(stage, texture.Get());
        // The default mip filter is D3DTEXF_NONE, which reads the top level alone; without this
        // line a bias would change nothing.
        device->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    } else if (kind == Texture::Cube) {
        ComPtr<IDirect3DCubeTexture9> texture;
        device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        for (int face = 0; face < 6; ++face) {
            D3DLOCKED_RECT locked{};
            texture->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0);
            for (int y = 0; y < 4; ++y) {
                auto* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                // Red names the face, green the column and blue the row: face 3 at (1, 2) is
                // 0xFF783060. A wrong face, or one turned or mirrored, gives a different colour.
                for (int x = 0; x < 4; ++x) row[x] = 0xFF000000 | (face * 0x280000) | (x * 0x3000) | (y * 0x30);
            }
            texture->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
        }
        device->SetTexture(stage, texture.Get());
    } else if (kind == Texture::Volume || kind == Texture::UpdatedVolume) {
        // The updated one is filled in system memory and copied into the texture that is drawn.
        bool updated = kind == Texture::UpdatedVolume;
        // First the texture that is filled by the lock; for the updated kind it is only the source
        // of the copy further down.
        ComPtr<IDirect3DVolumeTexture9> texture;
        device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, updated ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED,
                                    &texture, nullptr);
        D3DLOCKED_BOX locked{};
        texture->LockBox(0, &locked, nullptr, 0);
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 4; ++y) {
                // A slice is SlicePitch bytes and a row RowPitch bytes; either may include
                // padding, so neither is worked out from the size of 4.
                auto* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(locked.pBits) + z * locked.SlicePitch +
                                                     y * locked.RowPitch);
                // Red steps by 0x40 a slice, green by 0x38 a column, blue by 0x38 a row. The
                // highest, 3 * 0x40 = 0xC0, still fits its channel.
                for (int x = 0; x < 4; ++x) row[x] = 0xFF000000 | (z * 0x400000) | (x * 0x3800) | (y * 0x38);
            }
        texture->UnlockBox(0);
        if (updated) {
            ComPtr<IDirect3DVolumeTexture9> drawn;
            // A plain texture in the default pool cannot be locked, so its texels have to arrive
            // through UpdateTexture, which takes a source in system memory and a destination in
            // the default pool.
            device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &drawn, nullptr);
            EXPECT_EQ(device->UpdateTexture(texture.Get(), drawn.Get()), D3D_OK);
            // Drops the system memory copy and lets the SetTexture below bind the destination for
            // both kinds.
            texture = drawn;
        }
        device->SetTexture(stage, texture.Get());
    }
}

// Clears, builds the shaders, sets the state and draws one quad over the whole target. The early
// returns and the ASSERTs leave only this function: the caller goes on with a target that holds
// nothing but the clear colour. A null shader text leaves its pointer null, and binding null
// selects the fixed-function stage.
void DrawRow(IDirect3DDevice9* device, const ShaderRow& row)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ClearColor, 1.0f, 0);
    // The vertices have no normals, so the rows that use the fixed-function vertex stage need
    // lighting off to pass the vertex colours through.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    ComPtr<IDirect3DVertexShader9> vertexShader;
    ComPtr<IDirect3DPixelShader9> pixelShader;
    std::vector<uint32_t> vertexTokens, pixelTokens;
    if (row.vertex) {
        vertexTokens = AssembleOrFail(row.vertex);
        if (vertexTokens.empty()) return;
        ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(vertexTokens.data()), &vertexShader),
                  D3D_OK);
    }
    if (row.pixel) {
        pixelTokens = AssembleOrFail(row.pixel);
        if (pixelTokens.empty()) return;
        if (row.declarePositionAndFace) {
            // dcl of miscellaneous register 0 (.xy) and 1: the usage token, then the register token.
            const uint32_t declarations[] = {0x0200001F, 0x80000000, 0x90031000, 0x0200001F, 0x80000000, 0x900F1001};
            // Position 1 is just behind the version token, so the declarations stand ahead of the
            // first instruction that reads vPos or vFace.
            pixelTokens.insert(pixelTokens.begin() + 1, std::begin(declarations), std::end(declarations));
        }
        ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(pixelTokens.data()), &pixelShader), D3D_OK);
    }
    ComPtr<IDirect3DVertexDeclaration9> declaration;
    device->CreateVertexDeclaration(VertexElements, &declaration);
    device->SetVertexDeclaration(declaration.Get());
    device->SetVertexShader(vertexShader.Get());
    device->SetPixelShader(pixelShader.Get());
    // All six registers go up for each row, even when the row has no constants of its own.
    device->SetVertexShaderConstantF(0, &row.vertexConstants.values[0][0], 6);
    device->SetPixelShaderConstantF(0, &row.pixelConstants.values[0][0], 6);
    FillTexture(device, row.texture, 0);
    // The row's own function runs last, just before the draw, so that it can override what was set
    // above. LoopStartAndStep writes c0 to c8 over the zeros, and Ps11TexTwoStages adds a texture
    // on stage 1.
    if (row.states) row.states(device);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, Quad, sizeof(Vertex));
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    for (DWORD stage = 0; stage < 3; ++stage) device->SetTexture(stage, nullptr);
}

// Samples a volume along its diagonal slices.
constexpr const char* VolumePS = "ps_2_0\ndcl t0\ndcl_volume s0\n"
                                 "mov r1, t0\n"
                                 "mov r1.z, t0.x\n"
                                 "texld r0, r1, s0\n"
                                 "mov oC0, r0\n";

// The values follow the order of ShaderRow's fields and trailing ones may be left out; to reach
// the last flag, PixelPositionAndFace has to spell out Texture::None and nullptr. Inputs are
// scaled so that small faults grow large. In DefKeepsEveryBit, 16777215 - 16777200 = 15, times
// 0.0625, gives a red of 0.9375; with the constant cut to six digits the difference, and the red,
// would be 0.
const ShaderRow Rows[] = {
    {"Arithmetic",
     PassVS20,
     PS20 "mad r0, t0, c0, c1\n"
          "mul r1, v0, c2\n"
          "add r0, r0, r1\n"
          "sub r0.x, r0.x, c3.x\n"
          "mov oC0, r0\n",
     {},
     {{{0.5f, 0.25f, 0.75f, 1}, {0.1f, 0.2f, 0.3f, 1}, {0.5f, 0.5f, 0.25f, 0}, {0.1f, 0, 0, 0}}}},
    {"AbsFracMinMaxRcp",
     PassVS20,
     PS20 "mad r1, t0, c0, c1\n"
          "abs r2, r1\n"
          "frc r3, r1\n"
          "min r4, r2, r3\n"
          "max r5, r2, r3\n"
          "rcp r6.x, r5.x\n"
          "mul r0.x, r3.x, c2.x\n"
          "mad r0.y, r4.y, c2.y, r6.x\n"
          "mul r0.z, r5.z, c2.z\n"
          "mov r0.w, c2.w\n"
          "mov oC0, r0\n",
     {},
     {{{3, 3, 3, 0}, {-1.5f, -1.5f, -1.5f, 0}, {1, 0.25f, 0.5f, 1}}}},
    // Direct3D 9 takes the absolute value of the source of rsq and log and of the base of pow.
    {"RsqLogPowOfNegatives",
     PassVS20,
     PS20 "mad r1, t0.x, c0.x, c0.y\n"
          "rsq r0.x, r1.x\n"
          "log r2.x, r1.x\n"
          "mul r0.y, r2.x, c1.x\n"
          "mad r3.x, t0.y, c0.z, c0.w\n"
          "pow r0.z, r3.x, c1.y\n"
          "exp r4.x, r3.x\n"
          "mov r0.w, r4.x\n"
          "mul r0, r0, c2\n"
          "mov oC0, r0\n",
     {},
     {{{-3, -0.5f, -0.8f, -0.2f}, {0.33f, 2, 0, 0}, {0.7f, 1, 1, 1}}}},
    {"DotsAndLerp",
     PassVS20,
     PS20 "mad r1, t1, c0, c1\n"
          "dp3 r0.x, r1, c2\n"
          "dp4 r0.y, r1, c3\n"
          "lrp r2, t0.x, v0, v1\n"
          "mov r0.z, r2.z\n"
          "mov r0.w, c0.w\n"
          "mov oC0, r0\n",
     {},
     {{{0.25f, 0.25f, 0.25f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.3f, 0.4f, 0.2f, 0}, {0.1f, 0.2f, 0.3f, 0.3f}}}},
    // The destination is also a source: every source is read before the first component is written.
    {"CmpIntoItsOwnSource",
     PassVS20,
     PS20 "mov r0, t1\n"
          "cmp r0.xy, r0, r0.yx, c0\n"
          "mad r0, r0, c1, c1\n"
          "mov oC0, r0\n",
     {},
     {{{0.1f, 0.9f, 0.3f, 1}, {0.25f, 0.25f, 0.25f, 0.25f}}}},
    {"NrmIgnoresW",
     PassVS20,
     PS20 "mad r1, t1, c0, c1\n"
          "nrm r2, r1\n"
          "mad r0.xyz, r2, c2.x, c2.x\n"
          "mad r0.w, r2.w, c2.x, c2.x\n"
          "mov r0.z, r0.w\n"
          "mov oC0, r0\n",
     {},
     {{{1, 1, 1, 1}, {0.1f, 0.2f, 0.3f, 3}, {0.5f, 0, 0, 0}}}},
    {"SinCos",
     PassVS30,
     PS30 "mad r1.x, v2.x, c0.x, c0.y\n"
          "sincos r2.xy, r1.x\n"
          "mad r0.xy, r2, c1.x, c1.x\n"
          "mov r0.zw, c1.x\n"
          "mov oC0, r0\n",
     {},
     {{{6, -3, 0, 0}, {0.5f, 0, 0, 0}}}},
    {"TexldPlain", PassVS20, PS20 "texld r0, t0, s0\nmov oC0, r0\n", {}, {}, Texture::Checker},
    // A projected look-up divides the coordinate by its w.
    {"TexldProjected",
     PassVS20,
     PS20 "mov r1, t0\n"
          "mov r1.w, c0.x\n"
          "texldp r0, r1, s0\n"
          "mov oC0, r0\n",
     {},
     {{{2, 0, 0, 0}}},
     Texture::Checker},
    // A biased look-up picks a smaller level.
    {"TexldBiased",
     PassVS20,
     PS20 "mov r1, t0\n"
          "mov r1.w, c0.x\n"
          "texldb r0, r1, s0\n"
          "mov oC0, r0\n",
     {},
     {{{2, 0, 0, 0}}},
     Texture::Mips},
    {"TexldCube",
     PassVS20,
     "ps_2_0\ndcl t0\ndcl t1\ndcl_cube s0\n"
     "texld r0, t1, s0\n"
     "mov oC0, r0\n",
     {},
     {},
     Texture::Cube},
    {"TexldVolume", PassVS20, VolumePS, {}, {}, Texture::Volume},
    {"TexldUpdatedVolume", PassVS20, VolumePS, {}, {}, Texture::UpdatedVolume},
    {"TexldSwizzledSampler", PassVS30, PS30 "texld r0, v2, s0.wzyx\nmov oC0, r0\n", {}, {}, Texture::Checker},
    {"TexldlSwizzledSampler",
     PassVS30,
     PS30 "mov r1, v2\n"
          "mov r1.w, c0.x\n"
          "texldl r0, r1, s0.yzxw\n"
          "mov oC0, r0\n",
     {},
     {{{0, 0, 0, 0}}},
     Texture::Checker},
    // Six digits turn 16777215 into 16777200 and 0.99609375 into 0.996094.
    {"DefKeepsEveryBit",
     PassVS20,
     PS20 "def c10, 16777215, 0.99609375, 0, 1\n"
          "def c11, -16777200, -0.99609, 0.0625, 100000\n"
          "add r1.xy, c10, c11\n"
          "mul r0.x, r1.x, c11.z\n"
          "mul r0.y, r1.y, c11.w\n"
          "mov r0.zw, c10.zw\n"
          "mov oC0, r0\n",
     {},
     {}},
    {"DefWinsOverTheGame",
     PassVS20,
     PS20 "def c1, 0.25, 0.5, 0.75, 1\nmov oC0, c1\n",
     {},
     {{{0, 0, 0, 0}, {1, 0, 0, 1}}}},
    // Colour 1 of shader model 2 is v1, not a second v0.
    {"SecondColorInput", PassVS20, PS20 "mov oC0, v1\n", {}, {}},
    // vPos is the pixel's own corner, (x, y), and vFace the side.
    {"PixelPositionAndFace",
     PassVS30,
     "ps_3_0\n"
     "def c10, 0.015625, 0, 1, 0\n"
     "frc r1.xy, vPos\n"
     "mul r0.xy, vPos, c10.x\n"
     "add r0.z, r1.x, r1.y\n"
     "cmp r0.w, vFace, c10.z, c10.y\n"
     "mul r0.z, r0.z, r0.w\n"
     "mov oC0, r0\n",
     {},
     {},
     Texture::None,
     nullptr,
     true},
    {"VertexSltSgeIntoTheirOwnSource",
     VS20 "mad r0, v4, c0, c1\n"
          "slt r0.xy, r0.yx, c2\n"
          "sge r1.xy, r0.yx, c3\n"
          "mov r0.z, r1.x\n"
          "mul oD0, r0, c4\n"
          "mov oPos, v0\n",
     ShowColorPS,
     {{{1, 1, 1, 1}, {0, 0, 0, 1}, {0.1f, -0.2f, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.5f, 0.75f, 1, 1}}},
     {}},
    // mova rounds: 2.9999 selects c13, not c12.
    {"MovaRounds",
     VS20 "mova a0.x, c0.x\n"
          "mov oD0, c[a0.x + 10]\n"
          "mov oPos, v0\n",
     ShowColorPS,
     {{{2.9999f, 0, 0, 0}}},
     {},
     Texture::None,
     [](IDirect3DDevice9* device) {
         // c12 is red and c13 green. Rounding gives 3, and 3 + 10 selects c13; cutting 2.9999 down
         // to 2 would select c12 and turn the picture red.
         const float colours[2][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
         device->SetVertexShaderConstantF(12, &colours[0][0], 2);
     }},
    // Indices from UBYTE4 inputs pick registers relative to a base.
    {"RelativeConstantsFromBlendIndices",
     VS20 "def c44, 0, 0, 1, 1\n"
          "mova a0.x, v5.x\n"
          "mov oD0, c[a0.x + 40]\n"
          "mov oPos, v0\n",
     ShowColorPS,
     {},
     {},
     Texture::None,
     [](IDirect3DDevice9* device) {
         // The first index byte of the four corners is 1, 2, 3 and 0, so they read c41 red, c42
         // green, c43 yellow and c40, which this row leaves unset. The blue c44 lies one past the
         // highest address and would show only if the addressing were off.
         const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
         device->SetVertexShaderConstantF(41, &colours[0][0], 3);
     }},
    // Constants set from c30 on reach c30 to c33.
    {"ConstantsAcrossGroups",
     VS20 "add r0, c30, c31\n"
          "add r0, r0, c32\n"
          "add oD0, r0, c33\n"
          "mov oPos, v0\n",
     ShowColorPS,
     {},
     {},
     Texture::None,
     [](IDirect3DDevice9* device) {
         // The four registers add up to (0.3, 0.4, 0.5, 1). The first three feed one channel each,
         // so the channel that is too dark tells which register was lost.
         const float values[4][4] = {{0.1f, 0, 0, 0}, {0, 0.2f, 0, 0}, {0, 0, 0.3f, 0}, {0.2f, 0.2f, 0.2f, 1}};
         device->SetVertexShaderConstantF(30, &values[0][0], 4);
     }},
    // A loop with a start and a step: aL runs 2, 5, 8.
    {"LoopStartAndStep",
     "vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color0 o1\n"
     "defi i0, 3, 2, 3, 0\n"
     "def c20, 0, 0, 0, 1\n"
     "mov r0, c20\n"
     "loop aL, i0\n"
     "add r0, r0, c[aL]\n"
     "endloop\n"
     "mov o1, r0\n"
     "mov o0, v0\n",
     "ps_3_0\ndcl_color0 v0\nmov oC0, v0\n",
     {},
     {},
     Texture::None,
     [](IDirect3DDevice9* device) {
         // Only c2, c5 and c8 count; the others show a loop that starts at 0 or steps by 1.
         const float registers[9][4] = {{0.9f, 0.9f, 0.9f, 0}, {0.9f, 0.9f, 0.9f, 0}, {0.1f, 0, 0, 0},
                                        {0.9f, 0, 0, 0},       {0.9f, 0, 0, 0},       {0, 0.3f, 0, 0},
                                        {0, 0.9f, 0, 0},       {0, 0.9f, 0, 0},       {0, 0, 0.5f, 0}};
         // The right sum is c2 + c5 + c8 = (0.1, 0.3, 0.5), with alpha 1 from c20. Starting at 0
         // would add c0, c3 and c6 and reach a red of 1.8; stepping by 1 would add c2, c3 and c4
         // and reach 1.9.
         device->SetVertexShaderConstantF(0, &registers[0][0], 9);
     }},
    {"RepIfcBreakc",
     "vs_3_0\ndcl_position v0\ndcl_texcoord0 v3\ndcl_position o0\ndcl_color0 o1\n"
     "defi i0, 6, 0, 0, 0\n"
     "def c10, 0, 0, 0, 1\n"
     "def c11, 0.125, 0.0625, 0, 0\n"
     "def c12, 1, 0.5, 0, 0\n"
     "mov r0, c10\n"
     "mov r1.x, c10.x\n"
     "rep i0\n"
     "add r0.x, r0.x, c11.x\n"
     "add r1.x, r1.x, c11.x\n"
     "if_gt r1.x, v3.x\n"
     "add r0.y, r0.y, c11.y\n"
     "endif\n"
     "break_ge r1.x, c12.y\n"
     "endrep\n"
     "mov o1, r0\n"
     "mov o0, v0\n",
     "ps_3_0\ndcl_color0 v0\nmov oC0, v0\n",
     {},
     {}},
    // Direct3D 9 clamps the colours that leave a shader model 2 vertex shader.
    {"VertexColorsAreClamped",
     VS20 "mul oD0, v1, c0\n"
          "mov oPos, v0\n",
     "ps_2_0\ndcl v0\nmul r0, v0, c0\nmov oC0, r0\n",
     {{{3, 2, -1, 1}}},
     {{{0.5f, 0.5f, 0.5f, 1}}}},
    // An integer input is a float once it is read, so its negation does not wrap.
    {"IntegerInputNegated",
     VS20 "add r0, -v5, c0\n"
          "mul oD0, r0, c1\n"
          "mov oPos, v0\n",
     ShowColorPS,
     {{{3, 3, 3, 3}, {0.33f, 0.33f, 0.33f, 1}}},
     {}},
    {"MatrixFromRegisters",
     VS20 "m4x4 r0, v4, c0\n"
          "mad oD0, r0, c4.x, c4.x\n"
          "mov oPos, v0\n",
     ShowColorPS,
     {{{0.5f, 0, 0.2f, 0}, {0, 0.5f, 0.1f, 0}, {0.1f, 0, 0.5f, 0}, {0, 0.2f, 0, 1}, {0.5f, 0, 0, 0}}},
     {}},
    // Shader model 1: tex samples each stage at its own coordinate; texkill tests that coordinate.
    {"Ps11TexTwoStages",
     PassVS11,
     "ps_1_1\ntex t0\ntex t1\nmul r0, t0, t1\n",
     {},
     {},
     Texture::Checker,
     [](IDirect3DDevice9* device) { FillTexture(device, Texture::Checker, 1); }},
    {"Ps11TexkillCoordinate", PassVS11, "ps_1_1\ntexkill t1\nmov r0, v0\n", {}, {}},
    // Bias, sign, complement and x2 on the sources, a shift with saturate on the result.
    {"Ps14SourceModifiers",
     PassVS11,
     "ps_1_4\n"
     "add r0, v0_bias, 1-v1\n"
     "mad_x2_sat r0.xyz, v1_bx2, c0, r0\n"
     "mul r0.w, v0_x2, c0\n",
     {},
     {{{0.25f, 0.5f, 0.125f, 0.5f}}}},
    // Fog from the vertex shader's fog output, written before the colours that follow it.
    {"FogFactors",
     "vs_2_0\ndcl_position v0\ndcl_color0 v1\ndcl_texcoord0 v3\n"
     "mad oFog, v3.x, c0.x, c0.y\n"
     "mov oPts, c0.z\n"
     "mov oPos, v0\n"
     "mov oD0, v1\n"
     "mov oT1, v3\n",
     "ps_2_0\ndcl v0\ndcl t1\nmul r0, v0, t1.x\nmov r0.w, t1.y\nmov oC0, r0\n",
     {{{3, -1, 1, 0}}},
     {},
     Texture::None,
     [](IDirect3DDevice9* device) {
         // The shader writes 3u - 1 to oFog, which is -0.994 at the left corners (u = 0.002) and
         // 2.006 at the right ones. Both lie outside 0 to 1, so the limits of the factor are
         // compared as well.
         device->SetRenderState(D3DRS_FOGENABLE, TRUE);
         device->SetRenderState(D3DRS_FOGCOLOR, 0xFF20C080);
         // With both fog modes off, the factor is not computed from the depth but taken from the
         // vertex shader's oFog.
         device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
         device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
     }},
    // The pixel shader links its inputs by meaning: the fog and point-size outputs written first shift nothing.
    {"LinkingAfterFogAndPointSize",
     "vs_2_0\ndcl_position v0\ndcl_color0 v1\ndcl_color1 v2\ndcl_texcoord1 v4\n"
     "mov oFog, c0.x\n"
     "mov oPts, c0.y\n"
     "mov oT1, v4\n"
     "mov oD1, v2\n"
     "mov oD0, v1\n"
     "mov oPos, v0\n",
     "ps_2_0\ndcl v0\ndcl v1\ndcl t1\n"
     "mad r0, t1, c0.x, c0.y\n"
     "mul r0.xy, r0, v0\n"
     "mul r0.z, r0.z, v1.z\n"
     "mov oC0, r0\n",
     {{{0.5f, 1, 0, 0}}},
     {{{0.25f, 0.5f, 0, 0}}}},
    // The fixed-function vertex stage feeding a game pixel shader.
    // Its texture coordinates flow only while sampler 0 holds a texture.
    {"FixedVertexStageWithPs20", nullptr, PS20 "mul r0, v0, t0.x\nmov oC0, r0\n", {}, {}, Texture::Checker},
    {"FixedVertexStageWithPs30",
     nullptr,
     "ps_3_0\ndcl_color0 v0\ndcl_texcoord0 v1\nmul r0, v0, v1.y\nmov oC0, r0\n",
     {},
     {}},
    // A game vertex shader feeding the fixed-function pixel stage, also one that writes the texture coordinate
    // before the colour.
    {"GameVertexStageWithFixedPixels", PassVS20, nullptr, {}, {}},
    {"TexCoordBeforeColourIntoFixedPixels",
     "vs_1_1\ndcl_position v0\ndcl_color0 v1\ndcl_texcoord0 v3\nmov oPos, v0\nmov oT0, v3\nmov oD0, v1\n",
     nullptr,
     {},
     {},
     Texture::Checker},
    // dst and rcp, which shader model 4 text spells out.
    {"VertexDstAndRcp",
     VS20 "mad r0, v4, c0, c1\n"
          "mad r3, v4.yxwz, c0, c1\n"
          "dst r2, r0, r3\n"
          "rcp r4.x, c2.x\n"
          "mul r2.x, r2.x, r4.x\n"
          "mov oD0, r2\n"
          "mov oPos, v0\n",
     ShowColorPS,
     {{{0.25f, 0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f, 0.5f}, {4, 0, 0, 0}}},
     {}},
};

class ShaderSceneTest : public testing::TestWithParam<ShaderRow> {};

// Counts the differing pixels and, if there are any, reports one failure with a coarse grid of
// both pictures. The ASSERTs return from this function only. The loops take their bounds from the
// expected picture and read the actual one at the same places, so both must have the same size.
void ExpectSamePictures(const Picture& expected, const Picture& actual)
{
    // Two empty pictures have no pixel that differs, so a failed read on both sides would
    // otherwise pass.
    ASSERT_FALSE(expected.pixels.empty());
    ASSERT_FALSE(actual.pixels.empty());
    int different = tests::DifferentPixels(expected, actual, 1);
    if (different == 0) return;
    std::string rows;
    // A sample every 8 pixels makes an 8 by 8 table of a 64 x 64 target. A fault confined to
    // pixels in between raises the count without showing in the table.
    for (UINT y = 0; y < expected.height; y += 8) {
        for (UINT x = 0; x < expected.width; x += 8) {
            // Even with eight digits a side a cell is 18 characters, slash and space included, so
            // 32 are enough.
            char cell[32];
            std::snprintf(cell, sizeof(cell), "%06x/%06x ", expected.At(x, y), actual.At(x, y));
            rows += cell;
        }
        rows += "\n";
    }
    ADD_FAILURE() << different << " pixels differ (system/emulation every 8 pixels):\n" << rows;
}

// Draws the row on two devices that are alive together and compares the emulation with the
// system's result. The check for a drawn pixel looks at the reference alone; the emulation is held
// to it by the comparison that follows.
TEST_P(ShaderSceneTest, MatchesTheSystemDirect3D9)
{
    SceneDevice reference(Judge::System);
    SceneDevice emulated(Judge::Emulation);
    ASSERT_TRUE(reference);
    ASSERT_TRUE(emulated);
    DrawRow(reference.Get(), GetParam());
    DrawRow(emulated.Get(), GetParam());
    Picture expected = reference.Read();
    // A row that the judge does not draw proves nothing.
    ASSERT_TRUE(std::any_of(expected.pixels.begin(), expected.pixels.end(),
                            [](uint32_t pixel) { return (pixel & 0xFFFFFF) != (ClearColor & 0xFFFFFF); }));
    ExpectSamePictures(expected, emulated.Read());
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Shaders, ShaderSceneTest, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<ShaderRow>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Returns null when the source does not assemble or the device refuses the tokens. Binding a null
// shader means the fixed-function stage, so a test that must not fall back to it asserts on the
// pointer.
ComPtr<IDirect3DVertexShader9> MakeVertexShader(IDirect3DDevice9* device, const char* source)
{
    std::vector<uint32_t> tokens = AssembleOrFail(source);
    ComPtr<IDirect3DVertexShader9> shader;
    if (!tokens.empty()) device->CreateVertexShader(reinterpret_cast<const DWORD*>(tokens.data()), &shader);
    return shader;
}

// The token vector dies with this function, so the shader has to own a copy of the stream once the
// create call returns.
ComPtr<IDirect3DPixelShader9> MakePixelShader(IDirect3DDevice9* device, const char* source)
{
    std::vector<uint32_t> tokens = AssembleOrFail(source);
    ComPtr<IDirect3DPixelShader9> shader;
    if (!tokens.empty()) device->CreatePixelShader(reinterpret_cast<const DWORD*>(tokens.data()), &shader);
    return shader;
}

// The local pointer is released on return; the device's own hold on the current declaration keeps
// it in place for the draws that follow.
void UseQuadDeclaration(IDirect3DDevice9* device)
{
    ComPtr<IDirect3DVertexDeclaration9> declaration;
    device->CreateVertexDeclaration(VertexElements, &declaration);
    device->SetVertexDeclaration(declaration.Get());
}

// A quad over the columns from left to right (clip space), its colour from the vertex shader.
void DrawColumns(IDirect3DDevice9* device, float left, float right)
{
    Vertex quad[4];
    std::memcpy(quad, Quad, sizeof(quad));
    // Vertices 0 and 2 are the left corners, 1 and 3 the right ones. Colours and texture
    // coordinates stay as in Quad, so a narrow band still runs through u from 0 to 1.
    quad[0].x = quad[2].x = left;
    quad[1].x = quad[3].x = right;
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
}

// Runs the scene once on each device, so the function must do the same thing both times and keep
// nothing from the first run for the second. An ASSERT inside the scene leaves the scene only, and
// the pictures are still compared.
void CompareScenes(const std::function<void(IDirect3DDevice9*)>& scene, UINT width = tests::SceneWidth,
                   UINT height = tests::SceneHeight)
{
    SceneDevice reference(Judge::System, width, height);
    SceneDevice emulated(Judge::Emulation, width, height);
    ASSERT_TRUE(reference);
    ASSERT_TRUE(emulated);
    scene(reference.Get());
    scene(emulated.Get());
    ExpectSamePictures(reference.Read(), emulated.Read());
}

// Clears the target and sets the states the scenes share; it does not call the device's own
// BeginScene. Lighting is left at its default, which is no matter as long as the caller binds a
// vertex shader of its own.
void BeginScene(IDirect3DDevice9* device)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ClearColor, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    UseQuadDeclaration(device);
}

// Alpha 0, 128 and 255 in three columns against the reference 128, for every comparison.
TEST(ShaderAlphaTest, EveryComparisonAgainstTheReference)
{
    // The comparison codes run without a gap from D3DCMP_NEVER, 1, to D3DCMP_ALWAYS, 8.
    for (DWORD comparison = D3DCMP_NEVER; comparison <= D3DCMP_ALWAYS; ++comparison) {
        SCOPED_TRACE("comparison " + std::to_string(comparison));
        CompareScenes([comparison](IDirect3DDevice9* device) {
            BeginScene(device);
            ComPtr<IDirect3DVertexShader9> vertex = MakeVertexShader(device, PassVS20);
            // cmp takes its second source where the first is at least 0. At u = 0.2 r1.x is
            // negative and alpha is 0. At u = 0.5 r1.x is 0.16 and r1.y is -0.17, so alpha is
            // 0.50196078, or 128/255. At u = 0.8 both are positive and alpha is 1.
            ComPtr<IDirect3DPixelShader9> pixel = MakePixelShader(device, PS20 "def c10, -0.34, -0.67, 0.50196078, 1\n"
                                                                               "def c11, 0, 0, 0, 0\n"
                                                                               "add r1.xy, t0.x, c10\n"
                                                                               "cmp r2.x, r1.y, c10.w, c10.z\n"
                                                                               "cmp r0.w, r1.x, r2.x, c11.x\n"
                                                                               "mov r0.xyz, v0\n"
                                                                               "mov oC0, r0\n");
            device->SetVertexShader(vertex.Get());
            device->SetPixelShader(pixel.Get());
            device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            // The middle column equals the reference exactly, which is what separates less from
            // less-or-equal and greater from greater-or-equal.
            device->SetRenderState(D3DRS_ALPHAREF, 128);
            device->SetRenderState(D3DRS_ALPHAFUNC, comparison);
            DrawColumns(device, -1, 1);
            // The same shader with the test off again is another variant.
            device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            // The band covers the right quarter of the target and shows all three alpha columns
            // again. Under D3DCMP_NEVER it is the only thing drawn.
            DrawColumns(device, 0.5f, 1);
        });
    }
}

// A relative and a direct shader drawn in turn, the constants changed between the draws: no draw may see the
// values of an earlier one.
TEST(ShaderConstantTest, AlternatingShadersNeverSeeStaleConstants)
{
    CompareScenes([](IDirect3DDevice9* device) {
        BeginScene(device);
        ComPtr<IDirect3DVertexShader9> relative =
            MakeVertexShader(device, VS20 "mova a0.x, v5.x\nmov oD0, c[a0.x + 40]\nmov oPos, v0\n");
        ComPtr<IDirect3DVertexShader9> direct = MakeVertexShader(device, VS20 "mov oD0, c30\nmov oPos, v0\n");
        ComPtr<IDirect3DPixelShader9> pixel = MakePixelShader(device, ShowColorPS);
        device->SetPixelShader(pixel.Get());
        // Eight bands of 0.25 in clip space fill the target: column 3 runs from -0.25 to 0 with a
        // shade of 0.4. As the shade grows with the column, a value left over from an earlier draw
        // comes out too dark.
        for (int column = 0; column < 8; ++column) {
            float shade = 0.1f + 0.1f * static_cast<float>(column);
            const float values[4][4] = {{shade, 0, 0, 1}, {0, shade, 0, 1}, {0, 0, shade, 1}, {shade, shade, 0, 1}};
            if (column % 2 == 0) {
                // The constants are written before the shader is bound, so from the second column
                // on the other shader is still current at that moment. The change must reach the
                // shader that is bound next.
                device->SetVertexShaderConstantF(40, &values[0][0], 4);
                device->SetVertexShader(relative.Get());
            } else {
                // Only c30 changes here, and the even columns never touch it; likewise c40 to c43
                // keep their old values through the odd columns.
                device->SetVertexShaderConstantF(30, &values[3][0], 1);
                device->SetVertexShader(direct.Get());
            }
            DrawColumns(device, -1 + 0.25f * static_cast<float>(column), -0.75f + 0.25f * static_cast<float>(column));
        }
    });
}

// A vertex shader that cannot be translated (a texture fetch) draws nothing and leaves the device drawing.
TEST(ShaderFailureTest, UntranslatableShaderDrawsNothing)
{
    // No system device takes part: the expected picture is first the clear colour, then known
    // corner colours.
    SceneDevice device(Judge::Emulation);
    ASSERT_TRUE(device);
    BeginScene(device.Get());
    // Creating the shader has to succeed, as the assertion on all three pointers demands. The
    // failure belongs to the draw, which still returns D3D_OK.
    ComPtr<IDirect3DVertexShader9> fetching = MakeVertexShader(device.Get(), "vs_3_0\n"
                                                                             "dcl_position v0\n"
                                                                             "dcl_2d s0\n"
                                                                             "dcl_position o0\n"
                                                                             "dcl_color0 o1\n"
                                                                             "texldl r0, v0, s0\n"
                                                                             "mov o0, v0\n"
                                                                             "mov o1, r0\n");
    ComPtr<IDirect3DVertexShader9> good = MakeVertexShader(device.Get(), PassVS30);
    ComPtr<IDirect3DPixelShader9> pixel = MakePixelShader(device.Get(), "ps_3_0\ndcl_color0 v0\nmov oC0, v0\n");
    ASSERT_TRUE(fetching && good && pixel);
    device->SetPixelShader(pixel.Get());
    device->SetVertexShader(fetching.Get());
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, Quad, sizeof(Vertex)), D3D_OK);
    Picture untouched = device.Read();
    // all_of is true for an empty range, so a failed read would pass the next check without this
    // one.
    ASSERT_FALSE(untouched.pixels.empty());
    EXPECT_TRUE(std::all_of(untouched.pixels.begin(), untouched.pixels.end(),
                            [](uint32_t pixel) { return (pixel & 0xFFFFFF) == (ClearColor & 0xFFFFFF); }));
    // Asked again, the variant fails again without harm.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, Quad, sizeof(Vertex)), D3D_OK);
    // The same device and pixel shader now draw with a vertex shader that works, so a failure that
    // had left bad state behind would show.
    device->SetVertexShader(good.Get());
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, Quad, sizeof(Vertex)), D3D_OK);
    Picture drawn = device.Read();
    // Red at the top-left corner, near white at the bottom-right one.
    EXPECT_EQ(drawn.At(0, 0), 0xFF0000u);
    // In Direct3D 9's grid the centre of pixel (0, 0) lies on the quad's first corner, hence the
    // exact red above. The centre of (63, 63) is 63/64 of the way across and down, so white is
    // mixed with a little of its neighbours: blue and green come to about 255 * 63/64 = 251, and
    // the checks leave room below that.
    EXPECT_GT(drawn.At(63, 63) & 0xFF, 0xE0u);
    EXPECT_GT((drawn.At(63, 63) >> 8) & 0xFF, 0xE0u);
}

// In an 800 x 600 target a quad placed on pixel edges copies a one-texel checkerboard exactly under linear
// filtering, which only holds when both stages agree on where pixel centres lie.
TEST(ShaderPixelCentreTest, LinearCheckerboardCopiesExactly)
{
    CompareScenes(
        [](IDirect3DDevice9* device) {
            BeginScene(device);
            ComPtr<IDirect3DTexture9> texture;
            device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
            D3DLOCKED_RECT locked{};
            texture->LockRect(0, &locked, nullptr, 0);
            for (int y = 0; y < 16; ++y) {
                auto* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                // Black and white neighbours make the largest contrast, so a sample that strays
                // from a texel's centre turns grey.
                for (int x = 0; x < 16; ++x) row[x] = ((x + y) & 1) ? 0xFFFFFFFF : 0xFF000000;
            }
            texture->UnlockRect(0);
            device->SetTexture(0, texture.Get());
            // At a texel's centre linear filtering gives that texel a weight of 1. Point filtering
            // would hide a small shift, because it snaps to the nearest texel.
            device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            ComPtr<IDirect3DVertexShader9> vertex = MakeVertexShader(device, PassVS20);
            ComPtr<IDirect3DPixelShader9> pixel = MakePixelShader(device, PS20 "texld r0, t0, s0\nmov oC0, r0\n");
            device->SetVertexShader(vertex.Get());
            device->SetPixelShader(pixel.Get());
            // Pixels 10 to 26 across and down, their edges at -0.5 in the pixel grid of Direct3D 9.
            auto clipX = [](float pixelX) { return (pixelX + 0.5f) / 400.0f - 1.0f; };
            auto clipY = [](float pixelY) { return 1.0f - (pixelY + 0.5f) / 300.0f; };
            Vertex quad[4];
            std::memcpy(quad, Quad, sizeof(quad));
            // Edges at 9.5 and 25.5 enclose the 16 pixel centres 10 through 25, one for each
            // texel. Pixel 10 gets u = (10 - 9.5) / 16 = 0.5 / 16, the centre of texel 0.
            const float corners[4][4] = {
                {9.5f, 9.5f, 0, 0}, {25.5f, 9.5f, 1, 0}, {9.5f, 25.5f, 0, 1}, {25.5f, 25.5f, 1, 1}};
            for (int i = 0; i < 4; ++i) {
                // The 0.5 taken off here cancels the one added in clipX: 9.5 becomes 9.5 / 400 - 1
                // = -0.97625, which the viewport turns back into 9.5. Dropping just one of the two
                // would move the quad by half a pixel and blur the copy.
                quad[i].x = clipX(corners[i][0] - 0.5f);
                quad[i].y = clipY(corners[i][1] - 0.5f);
                quad[i].u = corners[i][2];
                quad[i].v = corners[i][3];
            }
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        },
        800, 600);
}

}  // namespace

namespace {

// A flexible vertex format fixes the order of the fields: position with rhw, diffuse, specular,
// then texture coordinates. The struct has to keep that order, and its 32 bytes are the stride of
// the draw.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
    DWORD specular;
    float u, v;
};

// Transformed vertices (POSITIONT) through the fixed-function vertex stage into a game pixel shader, with and
// without the diffuse colour, which then reads as opaque white.
TEST(ShaderLinkingTest, TransformedVerticesIntoAPixelShader)
{
    // The second format drops the specular colour along with the diffuse one, so the default
    // behind v1 is compared as well.
    for (DWORD format : {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, D3DFVF_XYZRHW | D3DFVF_TEX1}) {
        SCOPED_TRACE("format " + std::to_string(format));
        CompareScenes([format](IDirect3DDevice9* device) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ClearColor, 1.0f, 0);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            device->SetRenderState(D3DRS_LIGHTING, FALSE);
            FillTexture(device, Texture::Checker, 0);
            // Diffuse times texture plus specular, so that both colours and the coordinate each
            // leave a mark on the picture.
            ComPtr<IDirect3DPixelShader9> pixel = MakePixelShader(device, PS20 "texld r1, t0, s0\n"
                                                                               "mul r0, v0, r1\n"
                                                                               "add r0, r0, v1\n"
                                                                               "mov oC0, r0\n");
            device->SetPixelShader(pixel.Get());
            const bool colours = (format & D3DFVF_DIFFUSE) != 0;
            // The positions are in pixels already. From -0.5 to 63.5 are the outer edges of a 64 x
            // 64 target, as pixel centres lie on whole numbers, and an rhw of 1 leaves the
            // interpolation linear.
            const ScreenVertex full[] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF8000, 0xFF000040, 0.002f, 0.002f},
                                         {63.5f, -0.5f, 0.5f, 1, 0xFF00FF80, 0xFF004000, 1.002f, 0.002f},
                                         {-0.5f, 63.5f, 0.5f, 1, 0xFF8000FF, 0xFF400000, 0.002f, 1.002f},
                                         {63.5f, 63.5f, 0.5f, 1, 0xFFFFFFFF, 0xFF000000, 1.002f, 1.002f}};
            struct Bare {
                float x, y, z, rhw, u, v;
            } bare[4];
            // The same corners without the colours: 24 bytes a vertex instead of 32, which is why
            // the two draws pass different strides.
            for (int i = 0; i < 4; ++i) bare[i] = {full[i].x, full[i].y, full[i].z, full[i].rhw, full[i].u, full[i].v};
            // SetFVF takes the place of a vertex declaration, so this scene does without
            // BeginScene and its quad declaration.
            device->SetFVF(format);
            if (colours)
                device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, full, sizeof(ScreenVertex));
            else
                device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bare, sizeof(Bare));
            device->SetPixelShader(nullptr);
            device->SetTexture(0, nullptr);
        });
    }
}

// Converts the tokens to shader text, compiles the text for the given profile and returns the
// code. outputs, when not null, receives the declarations that a later pixel stage conversion
// needs as its previousStage. Failures are recorded without ending the test, and a failed
// compilation returns a null blob.
ComPtr<ID3DBlob> CompileConverted(const std::vector<uint32_t>& tokens, const tevra::ShaderConvertOptions& options,
                                  const char* profile, std::vector<tevra::ShaderDeclaration>* outputs)
{
    tevra::ConvertedShader converted;
    std::string error;
    EXPECT_TRUE(tevra::ConvertShader(std::as_bytes(std::span(tokens)), options, converted, error)) << error;
    ComPtr<ID3DBlob> code, errors;
    EXPECT_EQ(D3DCompile(converted.text.data(), converted.text.size(), "converted", nullptr, nullptr, "main", profile,
                         D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY, 0, &code, &errors),
              S_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "") << converted.text;
    if (outputs) *outputs = converted.outputs;
    return code;
}

// Behind a game vertex shader the fixed-function pixel stage reads each input from the register that the vertex
// shader writes it to, so that a runtime that links the stages by register, not by name, draws the same picture.
TEST(FixedPixelStageTest, InputsSitInTheVertexShaderRegisters)
{
    // All three write the texture coordinate ahead of the colour, and the second also writes fog
    // and a second colour. A pixel stage that assumed the colour to come first would read the
    // wrong register.
    const char* vertexShaders[] = {
        "vs_1_1\ndcl_position v0\ndcl_color0 v1\ndcl_texcoord0 v3\nmov oPos, v0\nmov oT0, v3\nmov oD0, v1\n",
        "vs_2_0\ndcl_position v0\ndcl_color0 v1\ndcl_texcoord0 v3\n"
        "mov oFog, v3.x\nmov oT0, v3\nmov oD1, v1\nmov oD0, v1\nmov oPos, v0\n",
        "vs_3_0\ndcl_position v0\ndcl_color0 v1\ndcl_texcoord0 v3\n"
        "dcl_texcoord0 o0\ndcl_color0 o1\ndcl_position o2\nmov o0, v3\nmov o1, v1\nmov o2, v0\n",
    };
    for (const char* source : vertexShaders) {
        std::vector<uint32_t> tokens = AssembleOrFail(source);
        ASSERT_FALSE(tokens.empty());
        std::vector<tevra::ShaderDeclaration> vertexOutputs;
        ComPtr<ID3DBlob> vertex = CompileConverted(tokens, {}, "vs_4_0", &vertexOutputs);
        std::vector<tests::SignatureParameter> outputs = tests::Signature(vertex.Get(), true);
        ASSERT_FALSE(outputs.empty()) << source;
        for (bool textured : {false, true}) {
            SCOPED_TRACE(std::string(source) + (textured ? " textured" : ""));
            std::span<const DWORD> stage = tevra::FixedPixelStageTokens(textured);
            // The stage comes as DWORDs, a type distinct from uint32_t, so the tokens are copied
            // one by one into the vector that the conversion takes.
            std::vector<uint32_t> pixelTokens(stage.begin(), stage.end());
            tevra::ShaderConvertOptions options;
            // This is a pointer, not a copy: vertexOutputs must outlive the conversion, and must
            // have been filled by the vertex shader's conversion before.
            options.previousStage = &vertexOutputs;
            std::vector<tests::SignatureParameter> inputs =
                tests::Signature(CompileConverted(pixelTokens, options, "ps_4_0", nullptr).Get(), false);
            // If the signature came back empty, the loop would compare nothing and pass. Asking
            // for COLOR 0 at the end rules that out.
            bool colour = false;
            for (const tests::SignatureParameter& input : inputs) {
                auto match = std::find_if(outputs.begin(), outputs.end(), [&](const tests::SignatureParameter& output) {
                    return output.semantic == input.semantic && output.index == input.index;
                });
                // Must be fatal, because match is dereferenced on the next line.
                ASSERT_NE(match, outputs.end()) << input.semantic << input.index;
                EXPECT_EQ(input.reg, match->reg) << input.semantic << input.index;
                colour |= input.semantic == "COLOR" && input.index == 0;
            }
            EXPECT_TRUE(colour);
        }
    }
}

// Comments beyond anything the format's 15-bit comment length can hold in one go are skipped token by token: a
// shader carrying 600 KiB of them draws as it does without them.
TEST(ShaderLengthTest, LongCommentsDrawCorrectly)
{
    std::vector<uint32_t> plain = AssembleOrFail(ShowColorPS);
    ASSERT_FALSE(plain.empty());
    // The version token has to stay first; the comments go between it and the rest of the shader.
    std::vector<uint32_t> commented(plain.begin(), plain.begin() + 1);
    for (int block = 0; block < 5; ++block) {
        // The comment's length sits above the low 16 bits, and 0x7FFF is the largest that 15 bits
        // hold. Five blocks of 32767 tokens and their headers make 163840 tokens, or 640 KiB.
        commented.push_back((0x7FFFu << 16) | 0xFFFEu);
        // The low halves of the text alternate between the comment and the end opcode. A walk that
        // looked inside a comment instead of jumping over it would end early or leap to a wrong
        // place.
        for (uint32_t i = 0; i < 0x7FFF; ++i) commented.push_back(0xFFFF0000u | (i & 1 ? 0xFFFFu : 0xFFFEu));
    }
    commented.insert(commented.end(), plain.begin() + 1, plain.end());
    ASSERT_GT(commented.size() * 4, 600u * 1024);
    CompareScenes([&](IDirect3DDevice9* device) {
        BeginScene(device);
        ComPtr<IDirect3DVertexShader9> vertex = MakeVertexShader(device, PassVS20);
        ComPtr<IDirect3DPixelShader9> pixel;
        ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(commented.data()), &pixel), D3D_OK);
        UINT size = 0;
        pixel->GetFunction(nullptr, &size);
        // The comments count towards the shader's length, so GetFunction must report the whole
        // stream and not a stripped one.
        EXPECT_EQ(size, commented.size() * 4);
        device->SetVertexShader(vertex.Get());
        device->SetPixelShader(pixel.Get());
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, Quad, sizeof(Vertex));
    });
}

}  // namespace

namespace {

// An input that the declaration lacks reads its default: the normal (0, 0, 1), a second colour (0, 0, 0, 1).
TEST(ShaderDefaultInputTest, MissingInputsReadTheirDefaults)
{
    SceneDevice device(Judge::Emulation);
    ASSERT_TRUE(device);
    BeginScene(device.Get());
    // With c0.x = 0.5 the normal (0, 0, 1) becomes red 0.5, green 0.5 and blue 1. Adding the
    // missing colour's alpha of 1 lifts green to 1.5, which is clamped to 1. A normal of all zeros
    // would leave blue at 0.5, and an alpha of 0 would leave green there.
    ComPtr<IDirect3DVertexShader9> vertex = MakeVertexShader(device.Get(), "vs_2_0\n"
                                                                           "dcl_position v0\n"
                                                                           "dcl_normal v6\n"
                                                                           "dcl_color3 v7\n"
                                                                           "mad r0, v6, c0.x, c0.x\n"
                                                                           "add r0.y, r0.y, v7.w\n"
                                                                           "mov oD0, r0\n"
                                                                           "mov oPos, v0\n");
    ComPtr<IDirect3DPixelShader9> pixel = MakePixelShader(device.Get(), ShowColorPS);
    ASSERT_TRUE(vertex && pixel);
    const float half[4] = {0.5f, 0, 0, 0};
    device->SetVertexShaderConstantF(0, half, 1);
    device->SetVertexShader(vertex.Get());
    device->SetPixelShader(pixel.Get());
    // The second pass changes no state, so the defaults must hold on a repeated draw too. The
    // clear in between keeps the first picture from passing for the second.
    for (int draw = 0; draw < 2; ++draw) {
        SCOPED_TRACE(draw == 0 ? "first draw" : "again, from the kept stream");
        device->Clear(0, nullptr, D3DCLEAR_TARGET, ClearColor, 1.0f, 0);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, Quad, sizeof(Vertex)), D3D_OK);
        Picture picture = device.Read();
        ASSERT_FALSE(picture.pixels.empty());
        uint32_t centre = picture.At(32, 32);
        // 0.5 * 255 is 127.5, which may round either way, hence the margin of 1. Green and blue
        // sit at the limit and are compared exactly.
        EXPECT_NEAR(static_cast<int>((centre >> 16) & 0xFF), 0x80, 1);
        EXPECT_EQ((centre >> 8) & 0xFF, 0xFFu);
        EXPECT_EQ(centre & 0xFF, 0xFFu);
    }
}

}  // namespace
