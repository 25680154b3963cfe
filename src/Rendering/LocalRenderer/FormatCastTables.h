#pragma once
// The formats a render-target view may cast between: a typeless resource takes any view of its family, while a
// typed one needs a copy when exactly one of the two is sRGB (the copy's sRGB format comes from ToSrgbFormat).
// Values are DXGI_FORMAT.

#include <dxgiformat.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tevra {

// 21 and 46 stand in this list although their families are typed, and 48 is missing; neither changes a cast.
constexpr uint32_t TypelessFormats[] = {
    DXGI_FORMAT_R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32_TYPELESS, DXGI_FORMAT_R16G16B16A16_TYPELESS,
    DXGI_FORMAT_R32G32_TYPELESS,       DXGI_FORMAT_R32G8X24_TYPELESS,  DXGI_FORMAT_X32_TYPELESS_G8X24_UINT,
    DXGI_FORMAT_R10G10B10A2_TYPELESS,  DXGI_FORMAT_R8G8B8A8_TYPELESS,  DXGI_FORMAT_R16G16_TYPELESS,
    DXGI_FORMAT_R32_TYPELESS,          DXGI_FORMAT_R24G8_TYPELESS,     DXGI_FORMAT_X24_TYPELESS_G8_UINT,
    DXGI_FORMAT_R16_TYPELESS,          DXGI_FORMAT_R8_TYPELESS,        DXGI_FORMAT_BC1_TYPELESS,
    DXGI_FORMAT_BC2_TYPELESS,          DXGI_FORMAT_BC3_TYPELESS,       DXGI_FORMAT_BC4_TYPELESS,
    DXGI_FORMAT_BC5_TYPELESS,          DXGI_FORMAT_B8G8R8A8_TYPELESS,  DXGI_FORMAT_B8G8R8X8_TYPELESS,
    DXGI_FORMAT_BC6H_TYPELESS,         DXGI_FORMAT_BC7_TYPELESS,
};
static_assert(std::size(TypelessFormats) == 23);

struct FormatPartner {
    uint32_t srgb;
    uint32_t linear;
};

constexpr FormatPartner SrgbPartners[] = {
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, DXGI_FORMAT_R8G8B8A8_UNORM},
    {DXGI_FORMAT_BC1_UNORM_SRGB, DXGI_FORMAT_BC1_UNORM},
    {DXGI_FORMAT_BC2_UNORM_SRGB, DXGI_FORMAT_BC2_UNORM},
    {DXGI_FORMAT_BC3_UNORM_SRGB, DXGI_FORMAT_BC3_UNORM},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, DXGI_FORMAT_B8G8R8A8_UNORM},
    {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, DXGI_FORMAT_B8G8R8X8_UNORM},
    {DXGI_FORMAT_BC7_UNORM_SRGB, DXGI_FORMAT_BC7_UNORM},
};

constexpr bool IsTypelessFormat(uint32_t format)
{
    return std::find(std::begin(TypelessFormats), std::end(TypelessFormats), format) != std::end(TypelessFormats);
}

constexpr bool IsSrgbFormat(uint32_t format)
{
    return std::any_of(std::begin(SrgbPartners), std::end(SrgbPartners),
                       [format](const FormatPartner& partner) { return partner.srgb == format; });
}

// The linear format of an sRGB one; every other format is its own partner.
constexpr uint32_t LinearPartnerOf(uint32_t format)
{
    for (const FormatPartner& partner : SrgbPartners) {
        if (partner.srgb == format) return partner.linear;
    }
    return format;
}

}  // namespace tevra
