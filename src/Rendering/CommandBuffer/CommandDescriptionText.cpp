#include "Common/Utility/Strings.h"
#include "Rendering/CommandBuffer/CommandText.h"
#include "Rendering/CommandBuffer/CommandTextParts.h"
#include "Rendering/CommandBuffer/Records/QueryRecords.h"
#include "Rendering/CommandBuffer/Records/ResourceRecords.h"
#include "Rendering/CommandBuffer/Records/StateObjectRecords.h"
#include "Rendering/CommandBuffer/Records/ViewRecords.h"

// The texts of the commands whose records carry SDK descriptions, and the names of the SDK's values in them.

namespace tevra {
namespace {

using namespace command_text;

// Each name stringised from the SDK's own constant, so that the table cannot drift from its values.
#define TEVRA_DXGI_FORMAT(name) Named(DXGI_FORMAT_##name, #name)
constexpr NamedValue DxgiFormatNames[] = {
    TEVRA_DXGI_FORMAT(UNKNOWN),
    TEVRA_DXGI_FORMAT(R32G32B32A32_TYPELESS),
    TEVRA_DXGI_FORMAT(R32G32B32A32_FLOAT),
    TEVRA_DXGI_FORMAT(R32G32B32A32_UINT),
    TEVRA_DXGI_FORMAT(R32G32B32A32_SINT),
    TEVRA_DXGI_FORMAT(R32G32B32_TYPELESS),
    TEVRA_DXGI_FORMAT(R32G32B32_FLOAT),
    TEVRA_DXGI_FORMAT(R32G32B32_UINT),
    TEVRA_DXGI_FORMAT(R32G32B32_SINT),
    TEVRA_DXGI_FORMAT(R16G16B16A16_TYPELESS),
    TEVRA_DXGI_FORMAT(R16G16B16A16_FLOAT),
    TEVRA_DXGI_FORMAT(R16G16B16A16_UNORM),
    TEVRA_DXGI_FORMAT(R16G16B16A16_UINT),
    TEVRA_DXGI_FORMAT(R16G16B16A16_SNORM),
    TEVRA_DXGI_FORMAT(R16G16B16A16_SINT),
    TEVRA_DXGI_FORMAT(R32G32_TYPELESS),
    TEVRA_DXGI_FORMAT(R32G32_FLOAT),
    TEVRA_DXGI_FORMAT(R32G32_UINT),
    TEVRA_DXGI_FORMAT(R32G32_SINT),
    TEVRA_DXGI_FORMAT(R32G8X24_TYPELESS),
    TEVRA_DXGI_FORMAT(D32_FLOAT_S8X24_UINT),
    TEVRA_DXGI_FORMAT(R32_FLOAT_X8X24_TYPELESS),
    TEVRA_DXGI_FORMAT(X32_TYPELESS_G8X24_UINT),
    TEVRA_DXGI_FORMAT(R10G10B10A2_TYPELESS),
    TEVRA_DXGI_FORMAT(R10G10B10A2_UNORM),
    TEVRA_DXGI_FORMAT(R10G10B10A2_UINT),
    TEVRA_DXGI_FORMAT(R11G11B10_FLOAT),
    TEVRA_DXGI_FORMAT(R8G8B8A8_TYPELESS),
    TEVRA_DXGI_FORMAT(R8G8B8A8_UNORM),
    TEVRA_DXGI_FORMAT(R8G8B8A8_UNORM_SRGB),
    TEVRA_DXGI_FORMAT(R8G8B8A8_UINT),
    TEVRA_DXGI_FORMAT(R8G8B8A8_SNORM),
    TEVRA_DXGI_FORMAT(R8G8B8A8_SINT),
    TEVRA_DXGI_FORMAT(R16G16_TYPELESS),
    TEVRA_DXGI_FORMAT(R16G16_FLOAT),
    TEVRA_DXGI_FORMAT(R16G16_UNORM),
    TEVRA_DXGI_FORMAT(R16G16_UINT),
    TEVRA_DXGI_FORMAT(R16G16_SNORM),
    TEVRA_DXGI_FORMAT(R16G16_SINT),
    TEVRA_DXGI_FORMAT(R32_TYPELESS),
    TEVRA_DXGI_FORMAT(D32_FLOAT),
    TEVRA_DXGI_FORMAT(R32_FLOAT),
    TEVRA_DXGI_FORMAT(R32_UINT),
    TEVRA_DXGI_FORMAT(R32_SINT),
    TEVRA_DXGI_FORMAT(R24G8_TYPELESS),
    TEVRA_DXGI_FORMAT(D24_UNORM_S8_UINT),
    TEVRA_DXGI_FORMAT(R24_UNORM_X8_TYPELESS),
    TEVRA_DXGI_FORMAT(X24_TYPELESS_G8_UINT),
    TEVRA_DXGI_FORMAT(R8G8_TYPELESS),
    TEVRA_DXGI_FORMAT(R8G8_UNORM),
    TEVRA_DXGI_FORMAT(R8G8_UINT),
    TEVRA_DXGI_FORMAT(R8G8_SNORM),
    TEVRA_DXGI_FORMAT(R8G8_SINT),
    TEVRA_DXGI_FORMAT(R16_TYPELESS),
    TEVRA_DXGI_FORMAT(R16_FLOAT),
    TEVRA_DXGI_FORMAT(D16_UNORM),
    TEVRA_DXGI_FORMAT(R16_UNORM),
    TEVRA_DXGI_FORMAT(R16_UINT),
    TEVRA_DXGI_FORMAT(R16_SNORM),
    TEVRA_DXGI_FORMAT(R16_SINT),
    TEVRA_DXGI_FORMAT(R8_TYPELESS),
    TEVRA_DXGI_FORMAT(R8_UNORM),
    TEVRA_DXGI_FORMAT(R8_UINT),
    TEVRA_DXGI_FORMAT(R8_SNORM),
    TEVRA_DXGI_FORMAT(R8_SINT),
    TEVRA_DXGI_FORMAT(A8_UNORM),
    TEVRA_DXGI_FORMAT(R1_UNORM),
    TEVRA_DXGI_FORMAT(R9G9B9E5_SHAREDEXP),
    TEVRA_DXGI_FORMAT(R8G8_B8G8_UNORM),
    TEVRA_DXGI_FORMAT(G8R8_G8B8_UNORM),
    TEVRA_DXGI_FORMAT(BC1_TYPELESS),
    TEVRA_DXGI_FORMAT(BC1_UNORM),
    TEVRA_DXGI_FORMAT(BC1_UNORM_SRGB),
    TEVRA_DXGI_FORMAT(BC2_TYPELESS),
    TEVRA_DXGI_FORMAT(BC2_UNORM),
    TEVRA_DXGI_FORMAT(BC2_UNORM_SRGB),
    TEVRA_DXGI_FORMAT(BC3_TYPELESS),
    TEVRA_DXGI_FORMAT(BC3_UNORM),
    TEVRA_DXGI_FORMAT(BC3_UNORM_SRGB),
    TEVRA_DXGI_FORMAT(BC4_TYPELESS),
    TEVRA_DXGI_FORMAT(BC4_UNORM),
    TEVRA_DXGI_FORMAT(BC4_SNORM),
    TEVRA_DXGI_FORMAT(BC5_TYPELESS),
    TEVRA_DXGI_FORMAT(BC5_UNORM),
    TEVRA_DXGI_FORMAT(BC5_SNORM),
    TEVRA_DXGI_FORMAT(B5G6R5_UNORM),
    TEVRA_DXGI_FORMAT(B5G5R5A1_UNORM),
    TEVRA_DXGI_FORMAT(B8G8R8A8_UNORM),
    TEVRA_DXGI_FORMAT(B8G8R8X8_UNORM),
    TEVRA_DXGI_FORMAT(R10G10B10_XR_BIAS_A2_UNORM),
    TEVRA_DXGI_FORMAT(B8G8R8A8_TYPELESS),
    TEVRA_DXGI_FORMAT(B8G8R8A8_UNORM_SRGB),
    TEVRA_DXGI_FORMAT(B8G8R8X8_TYPELESS),
    TEVRA_DXGI_FORMAT(B8G8R8X8_UNORM_SRGB),
    TEVRA_DXGI_FORMAT(BC6H_TYPELESS),
    TEVRA_DXGI_FORMAT(BC6H_UF16),
    TEVRA_DXGI_FORMAT(BC6H_SF16),
    TEVRA_DXGI_FORMAT(BC7_TYPELESS),
    TEVRA_DXGI_FORMAT(BC7_UNORM),
    TEVRA_DXGI_FORMAT(BC7_UNORM_SRGB),
};
#undef TEVRA_DXGI_FORMAT
static_assert(std::size(DxgiFormatNames) == 100 && IndexedByValue(DxgiFormatNames));

constexpr NamedValue UsageNames[] = {{D3D11_USAGE_DEFAULT, "DEFAULT"},
                                     {D3D11_USAGE_IMMUTABLE, "IMMUTABLE"},
                                     {D3D11_USAGE_DYNAMIC, "DYNAMIC"},
                                     {D3D11_USAGE_STAGING, "STAGING"}};
static_assert(IndexedByValue(UsageNames));

std::string TextureText(const D3D11_TEXTURE1D_DESC& desc)
{
    std::string out;
    return FormatString(out, "Tex1D{%dx[%d], %d mips, %s %s Bind=0x%03x CPU=%s Misc=0x%05x}", desc.Width,
                        desc.ArraySize, desc.MipLevels, DxgiFormatName(desc.Format), UsageName(desc.Usage),
                        desc.BindFlags, CpuAccessName(desc.CPUAccessFlags), desc.MiscFlags);
}

std::string TextureText(const D3D11_TEXTURE2D_DESC& desc)
{
    std::string out;
    return FormatString(out, "Tex2D{%dx%dx[%d], %d mips, %s %s Bind=0x%03x CPU=%s Misc=0x%05x}", desc.Width,
                        desc.Height, desc.ArraySize, desc.MipLevels, DxgiFormatName(desc.Format), UsageName(desc.Usage),
                        desc.BindFlags, CpuAccessName(desc.CPUAccessFlags), desc.MiscFlags);
}

// The "x" behind the depth is one of the kept oddities (see the top of CommandText.cpp).
std::string TextureText(const D3D11_TEXTURE3D_DESC& desc)
{
    std::string out;
    return FormatString(out, "Tex3D{%dx%dx%dx, %d mips, %s %s Bind=0x%03x CPU=%s Misc=0x%05x}", desc.Width, desc.Height,
                        desc.Depth, desc.MipLevels, DxgiFormatName(desc.Format), UsageName(desc.Usage), desc.BindFlags,
                        CpuAccessName(desc.CPUAccessFlags), desc.MiscFlags);
}

std::string ViewText(const D3D11_SHADER_RESOURCE_VIEW_DESC& d)
{
    std::string out;
    const char* f = DxgiFormatName(d.Format);
    switch (d.ViewDimension) {
    case D3D11_SRV_DIMENSION_UNKNOWN:
        return FormatString(out, "SRV_UNKNOWN{%s}", f);
    case D3D11_SRV_DIMENSION_BUFFER:
        return FormatString(out, "SRV_BUFFER{%s %d elems @%d}", f, d.Buffer.NumElements, d.Buffer.FirstElement);
    case D3D11_SRV_DIMENSION_TEXTURE1D:
        return FormatString(out, "SRV_TEX1D{%s %d mips @%d}", f, d.Texture1D.MipLevels, d.Texture1D.MostDetailedMip);
    case D3D11_SRV_DIMENSION_TEXTURE1DARRAY:
        return FormatString(out, "SRV_TEX1Da{%s %d mips @%d %d slices @%d}", f, d.Texture1DArray.MipLevels,
                            d.Texture1DArray.MostDetailedMip, d.Texture1DArray.ArraySize,
                            d.Texture1DArray.FirstArraySlice);
    case D3D11_SRV_DIMENSION_TEXTURE2D:
        return FormatString(out, "SRV_TEX2D{%s %d mips @%d}", f, d.Texture2D.MipLevels, d.Texture2D.MostDetailedMip);
    case D3D11_SRV_DIMENSION_TEXTURE2DARRAY:
        return FormatString(out, "SRV_TEX2Da{%s %d mips @%d %d slices @%d}", f, d.Texture2DArray.MipLevels,
                            d.Texture2DArray.MostDetailedMip, d.Texture2DArray.ArraySize,
                            d.Texture2DArray.FirstArraySlice);
    case D3D11_SRV_DIMENSION_TEXTURE2DMS:
        return FormatString(out, "SRV_TEX2DMS{%s}", f);
    case D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY:
        return FormatString(out, "SRV_TEX2DMSa{%s %d slices @%d}", f, d.Texture2DMSArray.ArraySize,
                            d.Texture2DMSArray.FirstArraySlice);
    case D3D11_SRV_DIMENSION_TEXTURE3D:
        return FormatString(out, "SRV_TEX3D{%s %d mips @%d}", f, d.Texture3D.MipLevels, d.Texture3D.MostDetailedMip);
    case D3D11_SRV_DIMENSION_TEXTURECUBE:
        return FormatString(out, "SRV_TEXCUBE{%s %d mips @%d}", f, d.TextureCube.MipLevels,
                            d.TextureCube.MostDetailedMip);
    case D3D11_SRV_DIMENSION_TEXTURECUBEARRAY:
        return FormatString(out, "SRV_TEXCUBEa{%s %d mips @%d %d cube slices @%d}", f, d.TextureCubeArray.MipLevels,
                            d.TextureCubeArray.MostDetailedMip, d.TextureCubeArray.NumCubes,
                            d.TextureCubeArray.First2DArrayFace);
    case D3D11_SRV_DIMENSION_BUFFEREX:
        return FormatString(out, "SRV_BUFFEREX{%s %d elems @%d flags=0x%01x}", f, d.BufferEx.NumElements,
                            d.BufferEx.FirstElement, d.BufferEx.Flags);
    default:
        return FormatString(out, "SRV_???{%s}", f);
    }
}

std::string ViewText(const D3D11_UNORDERED_ACCESS_VIEW_DESC& d)
{
    std::string out;
    const char* f = DxgiFormatName(d.Format);
    switch (d.ViewDimension) {
    case D3D11_UAV_DIMENSION_UNKNOWN:
        return FormatString(out, "UAV_UNKNOWN{%s}", f);
    case D3D11_UAV_DIMENSION_BUFFER:
        return FormatString(out, "UAV_BUFFER{%s %d elems @%d flags=0x%01x}", f, d.Buffer.NumElements,
                            d.Buffer.FirstElement, d.Buffer.Flags);
    case D3D11_UAV_DIMENSION_TEXTURE1D:
        return FormatString(out, "UAV_TEX1D{%s mip=%d}", f, d.Texture1D.MipSlice);
    case D3D11_UAV_DIMENSION_TEXTURE1DARRAY:
        return FormatString(out, "UAV_TEX1Da{%s mip=%d %d slices @%d}", f, d.Texture1DArray.MipSlice,
                            d.Texture1DArray.ArraySize, d.Texture1DArray.FirstArraySlice);
    case D3D11_UAV_DIMENSION_TEXTURE2D:
        return FormatString(out, "UAV_TEX2D{%s mip=%d}", f, d.Texture2D.MipSlice);
    case D3D11_UAV_DIMENSION_TEXTURE2DARRAY:
        return FormatString(out, "UAV_TEX2Da{%s mip=%d %d slices @%d}", f, d.Texture2DArray.MipSlice,
                            d.Texture2DArray.ArraySize, d.Texture2DArray.FirstArraySlice);
    case D3D11_UAV_DIMENSION_TEXTURE3D:
        return FormatString(out, "UAV_TEX3D{%s mip=%d %d w @%d}", f, d.Texture3D.MipSlice, d.Texture3D.WSize,
                            d.Texture3D.FirstWSlice);
    default:
        return FormatString(out, "UAV_???{%s}", f);
    }
}

std::string ViewText(const D3D11_DEPTH_STENCIL_VIEW_DESC& d)
{
    std::string out;
    const char* f = DxgiFormatName(d.Format);
    switch (d.ViewDimension) {
    case D3D11_DSV_DIMENSION_UNKNOWN:
        return FormatString(out, "DSV_UNKNOWN{%s}", f);
    case D3D11_DSV_DIMENSION_TEXTURE1D:
        return FormatString(out, "DSV_TEX1D{%s mip=%d}", f, d.Texture1D.MipSlice);
    case D3D11_DSV_DIMENSION_TEXTURE1DARRAY:
        return FormatString(out, "DSV_TEX1Da{%s mip=%d %d slices @%d}", f, d.Texture1DArray.MipSlice,
                            d.Texture1DArray.ArraySize, d.Texture1DArray.FirstArraySlice);
    case D3D11_DSV_DIMENSION_TEXTURE2D:
        return FormatString(out, "DSV_TEX2D{%s mip=%d}", f, d.Texture2D.MipSlice);
    case D3D11_DSV_DIMENSION_TEXTURE2DARRAY:
        return FormatString(out, "DSV_TEX2Da{%s mip=%d %d slices @%d}", f, d.Texture2DArray.MipSlice,
                            d.Texture2DArray.ArraySize, d.Texture2DArray.FirstArraySlice);
    case D3D11_DSV_DIMENSION_TEXTURE2DMS:
        return FormatString(out, "DSV_TEX2DMS{%s}", f);
    case D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY:
        return FormatString(out, "DSV_TEX2DMSa{%s %d slices @%d}", f, d.Texture2DMSArray.ArraySize,
                            d.Texture2DMSArray.FirstArraySlice);
    default:
        return FormatString(out, "DSV_???{%s}", f);
    }
}

std::string ViewText(const D3D11_RENDER_TARGET_VIEW_DESC& d)
{
    std::string out;
    const char* f = DxgiFormatName(d.Format);
    switch (d.ViewDimension) {
    case D3D11_RTV_DIMENSION_UNKNOWN:
        return FormatString(out, "RTV_UNKNOWN{%s}", f);
    case D3D11_RTV_DIMENSION_BUFFER:
        return FormatString(out, "RTV_BUFFER{%s %d elems @%d}", f, d.Buffer.NumElements, d.Buffer.FirstElement);
    case D3D11_RTV_DIMENSION_TEXTURE1D:
        return FormatString(out, "RTV_TEX1D{%s mip=%d}", f, d.Texture1D.MipSlice);
    case D3D11_RTV_DIMENSION_TEXTURE1DARRAY:
        return FormatString(out, "RTV_TEX1Da{%s mip=%d %d slices @%d}", f, d.Texture1DArray.MipSlice,
                            d.Texture1DArray.ArraySize, d.Texture1DArray.FirstArraySlice);
    case D3D11_RTV_DIMENSION_TEXTURE2D:
        return FormatString(out, "RTV_TEX2D{%s mip=%d}", f, d.Texture2D.MipSlice);
    case D3D11_RTV_DIMENSION_TEXTURE2DARRAY:
        return FormatString(out, "RTV_TEX2Da{%s mip=%d %d slices @%d}", f, d.Texture2DArray.MipSlice,
                            d.Texture2DArray.ArraySize, d.Texture2DArray.FirstArraySlice);
    case D3D11_RTV_DIMENSION_TEXTURE2DMS:
        return FormatString(out, "RTV_TEX2DMS{%s}", f);
    case D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY:
        return FormatString(out, "RTV_TEX2DMSa{%s %d slices @%d}", f, d.Texture2DMSArray.ArraySize,
                            d.Texture2DMSArray.FirstArraySlice);
    case D3D11_RTV_DIMENSION_TEXTURE3D:
        return FormatString(out, "RTV_TEX3D{%s mip=%d %d w @%d}", f, d.Texture3D.MipSlice, d.Texture3D.WSize,
                            d.Texture3D.FirstWSlice);
    default:
        return FormatString(out, "RTV_???{%s}", f);
    }
}

template <typename Record>
std::string ViewCreationText(const char* h, const char* viewName, std::span<const std::byte> command,
                             const std::string& header)
{
    std::string out;
    if (auto r = Fixed<Record>(command)) {
        return FormatString(out, "%s{caller=%d rsrc=%d %s=%d desc=%s}", h, r->device, r->resource, viewName, r->view,
                            ViewText(r->desc).c_str());
    }
    return header;
}

template <typename Record>
std::string StateCreationText(const char* h, std::span<const std::byte> command, const std::string& header)
{
    std::string out;
    if (auto r = Fixed<Record>(command)) return FormatString(out, "%s{caller=%d state=%d}", h, r->device, r->state);
    return header;
}

template <typename Record>
std::string QueryCommandText(const char* h, std::span<const std::byte> command, const std::string& header)
{
    std::string out;
    if (auto r = Fixed<Record>(command)) return FormatString(out, "%s{caller=%d async=%d}", h, r->context, r->query);
    return header;
}

}  // namespace

std::optional<std::string> command_text::DescribedCommandText(uint32_t fid, std::span<const std::byte> c,
                                                              const std::string& header)
{
    const char* h = header.c_str();
    std::string out;
    switch (fid) {
    case FID_CloudCreateBuffer:
        if (auto r = Fixed<CreateBufferRecord>(c)) {
            return FormatString(out, "%s{caller=%d buffer=%d Desc=... Pitch=%d SlicePitch=%d Init?%d SysMem=...}", h,
                                r->device, r->buffer, r->sysMemPitch, r->sysMemSlicePitch, r->hasInitialData);
        }
        break;
    case FID_CloudSubresourceData:
        if (auto r = Fixed<SubresourceDataRecord>(c)) {
            return FormatString(out, "%s{tex=%d subRsrc=%d pitch=%d jpegLs?%d size=%d}", h, r->texture, r->subresource,
                                r->sysMemPitch, r->flag != 0 ? 1 : 0, r->size);
        }
        break;
    case FID_CloudCreateTexture1D:
        if (auto r = Fixed<CreateTexture1DRecord>(c)) {
            return FormatString(out, "%s{caller=%d tex=%d %s subCount=%d pitch=...}", h, r->device, r->texture,
                                TextureText(r->desc).c_str(), r->count);
        }
        break;
    case FID_CloudCreateTexture2D:
        if (auto r = Fixed<CreateTexture2DRecord>(c)) {
            return FormatString(out, "%s{caller=%d tex=%d %s count=%d}", h, r->device, r->texture,
                                TextureText(r->desc).c_str(), r->subresourceCount);
        }
        break;
    case FID_CloudCreateTexture3D:
        if (auto r = Fixed<CreateTexture3DRecord>(c)) {
            return FormatString(out, "%s{caller=%d tex=%d %s subCount=%d pitch=...}", h, r->device, r->texture,
                                TextureText(r->desc).c_str(), r->count);
        }
        break;
    case FID_CloudCreateShaderResourceView:
        return ViewCreationText<CreateShaderResourceViewRecord>(h, "rsrcview", c, header);
    case FID_CloudCreateUnorderedAccessView:
        return ViewCreationText<CreateUnorderedAccessViewRecord>(h, "accessview", c, header);
    case FID_CloudCreateDepthStencilView:
        return ViewCreationText<CreateDepthStencilViewRecord>(h, "stencil", c, header);
    case FID_CloudCreateRenderTargetView:
        return ViewCreationText<CreateRenderTargetViewRecord>(h, "targetview", c, header);
    case FID_CloudCreateBlendState:
        return StateCreationText<CreateBlendStateRecord>(h, c, header);
    case FID_CloudCreateDepthStencilState:
        return StateCreationText<CreateDepthStencilStateRecord>(h, c, header);
    case FID_CloudCreateRasterizerState:
        return StateCreationText<CreateRasterizerStateRecord>(h, c, header);
    case FID_CloudCreateSamplerState:
        return StateCreationText<CreateSamplerStateRecord>(h, c, header);
    case FID_CloudCreateQuery:
        if (auto r = Fixed<CreateQueryRecord>(c)) {
            return FormatString(out, "%s{caller=%d query=%d updateId=%d}", h, r->device, r->query, r->replyKey);
        }
        break;
    case FID_CloudDeviceContextBegin:
        return QueryCommandText<QueryBeginRecord>(h, c, header);
    case FID_CloudDeviceContextEnd:
        return QueryCommandText<QueryEndRecord>(h, c, header);
    case FID_CloudDeviceContextGetData:
        if (auto r = Fixed<QueryGetDataRecord>(c)) {
            return FormatString(out, "%s{caller=%d async=%d %s}", h, r->context, r->query,
                                r->force != 0 ? "blocking" : "non-blocking");
        }
        break;
    case FID_CloudQueryRelease:
        if (auto r = Fixed<QueryReleaseRecord>(c)) return FormatString(out, "%s{async=%d}", h, r->query);
        break;
    default:
        return std::nullopt;
    }
    return header;
}

const char* DxgiFormatName(uint32_t format)
{
    return NameIn(DxgiFormatNames, format, Invalid);
}

const char* UsageName(uint32_t usage)
{
    return NameIn(UsageNames, usage, "<UNKNOWN>");
}

const char* CpuAccessName(uint32_t flags)
{
    switch (flags) {
    case 0:
        return "0";
    case D3D11_CPU_ACCESS_WRITE:
        return "W";
    case D3D11_CPU_ACCESS_READ:
        return "R";
    case D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE:
        return "RW";
    default:
        return "??";
    }
}

}  // namespace tevra
