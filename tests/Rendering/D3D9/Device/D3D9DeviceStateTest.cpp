// The routines on the device state record: defaults, the sampler and texture-stage stores, the matrix product,
// and the back-buffer size setting.

#include "Rendering/D3D9/Device/BackBufferSize.h"
#include "Rendering/D3D9/States/DeviceStateUtilities.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>

namespace {

using namespace tevra;

// Exercises functions that work on plain memory, so no window or device is needed. The tests that
// need a state record take a fresh one from DefaultState, write through the Set functions and read
// back through the Get functions; some also look straight into the Direct3D 11 descriptions inside
// the record. Looking at both sides shows that a Direct3D 9 value survives being stored in
// translated form. Bits gives the DWORD in which Direct3D 9 passes float-valued states.
DWORD Bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

std::unique_ptr<DeviceStateRecord> DefaultState()
{
    auto state = std::make_unique<DeviceStateRecord>();
    SetDefaultDeviceState(*state);
    return state;
}

TEST(D3D9DeviceState, DefaultsAreThoseOfDirect3D9)
{
    auto state = DefaultState();
    DWORD value = 0;
    // The default coordinate index is the number of the stage itself. Stage 3 is read because
    // stage 0 could not tell this rule from a plain zero.
    EXPECT_EQ(GetTextureStageStateValue(*state, 3, D3DTSS_TEXCOORDINDEX, &value), D3D_OK);
    EXPECT_EQ(value, 3u);
    GetTextureStageStateValue(*state, 3, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
    GetTextureStageStateValue(*state, 0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    // Mip filters work before MAXMIPLEVEL is ever set.
    for (const D3D11_SAMPLER_DESC& sampler : state->samplers) EXPECT_EQ(sampler.MaxLOD, FLT_MAX);
    EXPECT_EQ(state->transforms[D3DTS_WORLD].m[3][3], 1.0f);
    EXPECT_EQ(state->transforms[D3DTS_WORLD].m[3][0], 0.0f);
    // Target 7 is the last of the eight in a Direct3D 11 blend description, so a default loop that
    // stops early shows here.
    EXPECT_EQ(state->blend.RenderTarget[7].RenderTargetWriteMask, D3D11_COLOR_WRITE_ENABLE_ALL);
    EXPECT_EQ(state->depthStencil.DepthFunc, D3D11_COMPARISON_LESS_EQUAL);
    EXPECT_EQ(state->rasterizer.CullMode, D3D11_CULL_BACK);
    EXPECT_EQ(state->textureFactor, 0xFFFFFFFFu);
    EXPECT_EQ(state->currentTexturePalette, 0xFFFFu);
    // Palette 77 was never set, yet reading it must give filled entries.
    EXPECT_EQ(state->palettes.Get(77)[5].peRed, 0xCC);
    EXPECT_EQ(state->pointSizeMax, Bits(8192.0f));
}

TEST(D3D9DeviceState, SamplerStatesReadBackAsTheyWereSet)
{
    auto state = DefaultState();
    struct Case {
        D3DSAMPLERSTATETYPE type;
        DWORD value;
    } cases[] = {
        {D3DSAMP_BORDERCOLOR, 0x80FF4000},          {D3DSAMP_MIPMAPLODBIAS, Bits(-0.5f)}, {D3DSAMP_MAXMIPLEVEL, 3},
        {D3DSAMP_ADDRESSU, D3DTADDRESS_MIRRORONCE}, {D3DSAMP_MAXANISOTROPY, 16},          {D3DSAMP_SRGBTEXTURE, 1},
        {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(SetSamplerStateValue(*state, 2, test.type, test.value), D3D_OK);
        DWORD read = 0;
        EXPECT_EQ(GetSamplerStateValue(*state, 2, test.type, &read), D3D_OK);
        EXPECT_EQ(read, test.value) << test.type;
    }
    // 0x80FF4000 is in ARGB order, so green is 0x40, which is 64, and lands at index 1 as 64 /
    // 255. It was set by the first case, so this also shows that the later cases left it alone.
    EXPECT_FLOAT_EQ(state->samplers[2].BorderColor[1], 64.0f / 255.0f);
    // MAXMIPLEVEL names the most detailed level allowed, which is a lower bound on the level
    // index: 3 becomes MinLOD while MaxLOD stays open.
    EXPECT_EQ(state->samplers[2].MinLOD, 3.0f);
    EXPECT_EQ(state->samplers[2].MaxLOD, FLT_MAX);
    EXPECT_TRUE(state->samplerDirty[2]);

    EXPECT_EQ(SetSamplerStateValue(*state, 16, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3DERR_INVALIDCALL);
    // State types run from 1 to 13, so 14 and 0 are the nearest values outside.
    EXPECT_EQ(SetSamplerStateValue(*state, 0, static_cast<D3DSAMPLERSTATETYPE>(14), 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(SetSamplerStateValue(*state, 0, static_cast<D3DSAMPLERSTATETYPE>(0), 0), D3DERR_INVALIDCALL);
    // Floats from the game are clamped before they become integers.
    state->samplers[1].MinLOD = 1.0e20f;
    state->samplers[1].BorderColor[0] = 7.0f;
    DWORD read = 0;
    EXPECT_EQ(GetSamplerStateValue(*state, 1, D3DSAMP_MAXMIPLEVEL, &read), D3D_OK);
    // This is 2^32 - 256, the largest float below 2^32. Converting 1.0e20f to a DWORD without the
    // clamp would be undefined behaviour.
    EXPECT_EQ(read, 4294967040u);
    GetSamplerStateValue(*state, 1, D3DSAMP_BORDERCOLOR, &read);
    EXPECT_EQ(read, 0x00FF0000u);
}

TEST(D3D9DeviceState, FiltersMapToTheirDirect3D11Filter)
{
    EXPECT_EQ(FilterFromD3D9(D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_NONE), D3D11_FILTER_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(FilterFromD3D9(D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_POINT), D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT);
    EXPECT_EQ(FilterFromD3D9(D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT), D3D11_FILTER_MIN_MAG_MIP_POINT);
    // This case fixes the argument order as mag, min, mip: the LINEAR in second place comes out as
    // the min filter.
    EXPECT_EQ(FilterFromD3D9(D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_POINT), D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT);
    EXPECT_EQ(FilterFromD3D9(D3DTEXF_POINT, D3DTEXF_ANISOTROPIC, D3DTEXF_POINT), D3D11_FILTER_ANISOTROPIC);
}

TEST(D3D9DeviceState, TextureStagesStoreTheirOwnSlotOnly)
{
    auto state = DefaultState();
    // The state numbers have gaps. RESULTARG is 28, with ALPHAARG0 just below at 27 and CONSTANT
    // next above at 32, so reading those two shows whether a write slipped into a neighbour.
    EXPECT_EQ(SetTextureStageStateValue(*state, 1, D3DTSS_RESULTARG, D3DTA_TEMP), D3D_OK);
    DWORD value = 0;
    GetTextureStageStateValue(*state, 1, D3DTSS_ALPHAARG0, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTA_CURRENT));
    GetTextureStageStateValue(*state, 1, D3DTSS_CONSTANT, &value);
    EXPECT_EQ(value, 0u);
    GetTextureStageStateValue(*state, 1, D3DTSS_RESULTARG, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTA_TEMP));
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a type that is no state
    EXPECT_EQ(SetTextureStageStateValue(*state, 0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(SetTextureStageStateValue(*state, 16, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(GetTextureStageStateValue(*state, 16, D3DTSS_COLOROP, &value), D3DERR_INVALIDCALL);
}

TEST(D3D9DeviceState, MatrixProductIsRowMajor)
{
    D3DMATRIX translate{}, scale{}, out{};
    for (int i = 0; i < 4; ++i) translate.m[i][i] = 1.0f;
    translate.m[3][0] = 1.0f;
    translate.m[3][1] = 2.0f;
    translate.m[3][2] = 3.0f;
    for (int i = 0; i < 3; ++i) scale.m[i][i] = 2.0f;
    scale.m[3][3] = 1.0f;
    // Row 3 of the product is (1, 2, 3, 1) times the scale, which doubles the translation to 2, 4,
    // 6. With the operands swapped it would stay 1, 2, 3.
    MatrixMultiply(&out, &translate, &scale);
    EXPECT_EQ(out.m[3][0], 2.0f);
    EXPECT_EQ(out.m[3][1], 4.0f);
    EXPECT_EQ(out.m[3][2], 6.0f);
    EXPECT_EQ(out.m[3][3], 1.0f);
}

TEST(D3D9DeviceState, BackBufferSizeNeedsBothNumbers)
{
    struct Case {
        const char* text;
        uint32_t width, height;
    } cases[] = {{"1920x1080", 1920, 1080}, {" 800x 600", 800, 600}, {"1920x0", 0, 0},   {"1920", 0, 0}, {"0x0", 0, 0},
                 {"-5x10", 0, 0},           {"99999999999x5", 0, 0}, {"12x34px", 12, 34}};
    // One bad number spoils both: "1920x0" gives 0 and 0, not 1920 and 0. Blanks before a number
    // and text after the second one are accepted.
    for (const Case& test : cases) {
        BackBufferSize size = ParseBackBufferSize(test.text);
        EXPECT_EQ(size.width, test.width) << test.text;
        EXPECT_EQ(size.height, test.height) << test.text;
    }
}

}  // namespace
