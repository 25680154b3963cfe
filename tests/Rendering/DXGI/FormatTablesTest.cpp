// The format table at its edges, and the canned capabilities that the device answers from.

#include "Rendering/DXGI/DxgiFormatInfo.h"
#include "Rendering/DXGI/GpuAdapterRecord.h"

#include <gtest/gtest.h>

#include <dxgiformat.h>

#include <string>

namespace {

using namespace tevra;

TEST(DxgiFormatInfo, BlocksNamesAndFlagsAtTheEdges)
{
    struct Case {
        uint32_t format;
        const char* name;
        uint8_t width, height, bytes, flags;
    } cases[] = {
        {DXGI_FORMAT_R32G32B32A32_TYPELESS, "DXGI_FORMAT_R32G32B32A32_TYPELESS", 1, 1, 16, 0},
        {DXGI_FORMAT_R32G32B32_FLOAT, "DXGI_FORMAT_R32G32B32_FLOAT", 1, 1, 12, 0},
        {DXGI_FORMAT_R8G8B8A8_UNORM, "DXGI_FORMAT_R8G8B8A8_UNORM", 1, 1, 4, 0},
        {DXGI_FORMAT_R8_UNORM, "DXGI_FORMAT_R8_UNORM", 1, 1, 1, 0},
        {DXGI_FORMAT_R1_UNORM, "DXGI_FORMAT_R1_UNORM", 8, 1, 1, 0},
        {DXGI_FORMAT_R8G8_B8G8_UNORM, "DXGI_FORMAT_R8G8_B8G8_UNORM", 2, 1, 4, DxgiFormatPackedPair},
        {DXGI_FORMAT_G8R8_G8B8_UNORM, "DXGI_FORMAT_G8R8_G8B8_UNORM", 2, 1, 4, DxgiFormatPackedPair},
        {DXGI_FORMAT_BC1_TYPELESS, "DXGI_FORMAT_BC1_TYPELESS", 4, 4, 8, DxgiFormatBlockCompressed},
        {DXGI_FORMAT_BC3_UNORM, "DXGI_FORMAT_BC3_UNORM", 4, 4, 16, DxgiFormatBlockCompressed},
        {DXGI_FORMAT_BC4_SNORM, "DXGI_FORMAT_BC4_SNORM", 4, 4, 8, DxgiFormatBlockCompressed},
        {DXGI_FORMAT_BC5_SNORM, "DXGI_FORMAT_BC5_SNORM", 4, 4, 16, DxgiFormatBlockCompressed},
        {DXGI_FORMAT_B5G6R5_UNORM, "DXGI_FORMAT_B5G6R5_UNORM", 1, 1, 2, 0},
        {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, "DXGI_FORMAT_B8G8R8X8_UNORM_SRGB", 1, 1, 4, 0},
        {DXGI_FORMAT_BC6H_TYPELESS, "DXGI_FORMAT_BC6H_TYPELESS", 4, 4, 16, DxgiFormatBlockCompressed},
        {DXGI_FORMAT_BC7_UNORM_SRGB, "DXGI_FORMAT_BC7_UNORM_SRGB", 4, 4, 16, DxgiFormatBlockCompressed},
    };
    for (const Case& c : cases) {
        const DxgiFormatInfo* info = FindDxgiFormatInfo(c.format);
        ASSERT_NE(info, nullptr) << c.format;
        EXPECT_STREQ(info->name, c.name);
        EXPECT_EQ(info->blockWidth, c.width) << c.name;
        EXPECT_EQ(info->blockHeight, c.height) << c.name;
        EXPECT_EQ(info->bytesPerBlock, c.bytes) << c.name;
        EXPECT_EQ(info->flags, c.flags) << c.name;
    }
    // Nothing can be sized by these, so nothing gets an entry to divide by.
    for (uint32_t format : {0u, 100u, 115u, 0xFFFFFFFFu}) EXPECT_EQ(FindDxgiFormatInfo(format), nullptr) << format;
    EXPECT_STREQ(DxgiFormatConstantName(DXGI_FORMAT_UNKNOWN), "DXGI_FORMAT_UNKNOWN");
    EXPECT_EQ(DxgiFormatConstantName(100), nullptr);
    for (uint32_t format = 1; format < DxgiFormatCount; ++format) {
        const DxgiFormatInfo* info = FindDxgiFormatInfo(format);
        ASSERT_NE(info, nullptr) << format;
        EXPECT_EQ(info->flags & 1, 0) << format;
    }
}

TEST(GpuAdapterRecord, CapabilitiesFollowTheirPatternsAndStopAtTheTablesEnd)
{
    struct Case {
        uint32_t format;
        uint32_t support, support2;
        uint32_t levels[4];  // for 1, 2, 4 and 8 samples
    } cases[] = {
        {DXGI_FORMAT_UNKNOWN, 0x00020001, 0x00, {1, 0, 0, 0}},
        {DXGI_FORMAT_R8G8B8A8_UNORM, 0x03FEF3F3, 0x80, {1, 3, 17, 33}},
        {DXGI_FORMAT_R32_FLOAT, 0x06F6F7FB, 0xC8, {1, 3, 17, 33}},
        {DXGI_FORMAT_R16_UNORM, 0x06F6F7F3, 0x80, {1, 3, 8, 16}},
        {DXGI_FORMAT_R1_UNORM, 0, 0, {0, 0, 0, 0}},
        {DXGI_FORMAT_BC3_UNORM, 0x009213E0, 0x00, {1, 0, 0, 0}},
        {DXGI_FORMAT_BC7_UNORM_SRGB, 0x009213E0, 0x00, {1, 0, 0, 0}},
        {100, 0, 0, {0, 0, 0, 0}},
        {0xFFFFFFFF, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CannedFormatSupport(c.format), c.support) << c.format;
        EXPECT_EQ(CannedFormatSupport2(c.format), c.support2) << c.format;
        const uint32_t samples[] = {1, 2, 4, 8};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(CannedMultisampleQualityLevels(c.format, samples[i]), c.levels[i])
                << c.format << " " << samples[i];
        }
        for (uint32_t count : {0u, 3u, 16u, 32u, 33u, 0xFFFFFFFFu}) {
            EXPECT_EQ(CannedMultisampleQualityLevels(c.format, count), 0u) << c.format << " " << count;
        }
    }
    EXPECT_EQ(DisplayModesOf(DXGI_FORMAT_R32_FLOAT).size(), 0u);
    EXPECT_EQ(DisplayModesOf(DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM).front().Width, 800u);
}

}  // namespace
