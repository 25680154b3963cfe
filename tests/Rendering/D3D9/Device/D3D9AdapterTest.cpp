// The emulation's IDirect3D9Ex: its one adapter's modes and format answers. Questions that are legal for a game,
// about another adapter or past the last mode, answer without a report (a report would end this process).

#include "D3D9TestDevices.h"

#include <gtest/gtest.h>

namespace {

using namespace tests;
using Microsoft::WRL::ComPtr;

TEST(D3D9Adapter, ModesAndIdentity)
{
    ComPtr<IDirect3D9Ex> direct3D = EmulatedDirect3D(false);
    ASSERT_TRUE(direct3D);
    EXPECT_EQ(direct3D->GetAdapterCount(), 1u);
    EXPECT_EQ(direct3D->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 11u);
    EXPECT_EQ(direct3D->GetAdapterModeCount(0, D3DFMT_R5G6B5), 11u);
    EXPECT_EQ(direct3D->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(direct3D->EnumAdapterModes(0, D3DFMT_R5G6B5, 0, &mode), S_OK);
    EXPECT_EQ(mode.Width, 640u);
    EXPECT_EQ(mode.Height, 480u);
    EXPECT_EQ(mode.RefreshRate, 60u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(direct3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 11, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(direct3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 12, &mode), D3DERR_INVALIDCALL);
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(direct3D->GetAdapterIdentifier(1, 0, &identifier), S_OK);  // another adapter: noted, answered
    EXPECT_STREQ(identifier.Description, "NVIDIA GeForce GTX 690");
    EXPECT_EQ(identifier.VendorId, 0x10DEu);
    D3DCAPS9 caps{};
    ASSERT_EQ(direct3D->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), S_OK);
    EXPECT_EQ(caps.MaxVertexShaderConst, 8192u);
    EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0300u);
    EXPECT_EQ(direct3D->RegisterSoftwareDevice(nullptr), E_NOTIMPL);
    ComPtr<IDirect3D9Ex> ex;
    EXPECT_EQ(direct3D->QueryInterface(IID_PPV_ARGS(&ex)), E_NOTIMPL);
    EXPECT_EQ(EmulatedDirect3D(true)->QueryInterface(IID_PPV_ARGS(&ex)), S_OK);
}

TEST(D3D9Adapter, FormatQuestions)
{
    ComPtr<IDirect3D9Ex> direct3D = EmulatedDirect3D(false);
    ASSERT_TRUE(direct3D);
    EXPECT_EQ(direct3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE), S_OK);
    EXPECT_EQ(direct3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(direct3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, TRUE), S_OK);
    EXPECT_EQ(direct3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);

    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    } cases[] = {
        {D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, S_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8, S_OK},
        {0, D3DRTYPE_VOLUME, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a FourCC probe
        {0, D3DRTYPE_TEXTURE, static_cast<D3DFORMAT>(MAKEFOURCC('I', 'N', 'T', 'Z')), S_FALSE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
        {0x80000000, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DYNAMIC, D3DRTYPE_TEXTURE, D3DFMT_DXT5, S_OK},
    };
    for (const Case& test : cases)
        EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, test.usage, test.type, test.format),
                  test.expected)
            << test.format << " " << test.usage;

    DWORD levels = 0;
    EXPECT_EQ(direct3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES,
                                                   &levels),
              S_OK);
    EXPECT_EQ(levels, 8u);
    EXPECT_EQ(direct3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_16_SAMPLES,
                                                   &levels),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(levels, 1u);
    // Without a quality pointer the table still decides.
    EXPECT_EQ(direct3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_16_SAMPLES,
                                                   nullptr),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(direct3D->CheckDeviceFormatConversion(0, D3DDEVTYPE_HAL, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4), S_OK);
    EXPECT_EQ(direct3D->CheckDeviceFormatConversion(0, D3DDEVTYPE_HAL, D3DFMT_X4R4G4B4, D3DFMT_X8R8G8B8),
              D3DERR_NOTAVAILABLE);
}

}  // namespace
