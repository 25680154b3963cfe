// The ways a surface is made: plain, render target, depth-stencil, from a whole description, and as a level of a
// texture. Direct3D 11 refusing a texture or view fails the creation, with nothing handed out.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"
#include "Rendering/D3D9/Resources/D3D9FormatTable.h"

#include <new>
#include <utility>

namespace tevra {

namespace {

// Render-target formats that the plain surface mapping lacks take the view format of the texture table.
DXGI_FORMAT RenderTargetFormat(D3DFORMAT format)
{
    DXGI_FORMAT mapped = D3DFormatToDXGIFormat(format);
    if (mapped != DXGI_FORMAT_UNKNOWN) return mapped;
    switch (format) {
    case D3DFMT_X1R5G5B5:
    case D3DFMT_L8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A2R10G10B10:
        return static_cast<DXGI_FORMAT>(GetD3D9FormatInfo(format).viewFormat);
    default:
        return DXGI_FORMAT_UNKNOWN;
    }
}

// The format of a target that has a size and no colour, for passes that write depth alone.
constexpr D3DFORMAT NullTargetFormat = static_cast<D3DFORMAT>(MAKEFOURCC('N', 'U', 'L', 'L'));

// One mapping for the texture and the view of every depth format, which Direct3D 11 accepts for both.
DXGI_FORMAT DepthFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return DXGI_FORMAT_D16_UNORM;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D24FS8:
        return DXGI_FORMAT_D24_UNORM_S8_UINT;
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D32_LOCKABLE:
        return DXGI_FORMAT_D32_FLOAT;
    default:
        return DXGI_FORMAT_UNKNOWN;
    }
}

D3D11_TEXTURE2D_DESC TextureDescription(UINT width, UINT height, DXGI_FORMAT format, uint32_t samples, UINT bind)
{
    D3D11_TEXTURE2D_DESC texture{};
    texture.Width = width;
    texture.Height = height;
    texture.MipLevels = 1;
    texture.ArraySize = 1;
    texture.Format = format;
    // The announced quality levels need not exist on the real device; quality 0 always does.
    texture.SampleDesc = {samples, 0};
    texture.Usage = D3D11_USAGE_DEFAULT;
    texture.BindFlags = bind;
    return texture;
}

D3DSURFACE_DESC SurfaceDescription(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                   DWORD quality, DWORD usage)
{
    D3DSURFACE_DESC description{};
    description.Format = format;
    description.Type = D3DRTYPE_SURFACE;
    description.Usage = usage;
    description.Pool = D3DPOOL_DEFAULT;
    description.MultiSampleType = multiSample;
    description.MultiSampleQuality = quality;
    description.Width = width;
    description.Height = height;
    return description;
}

}  // namespace

HRESULT CloudDirect3DSurface9::Create(CloudDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, DWORD usage,
                                      CloudDirect3DSurface9** out)
{
    *out = nullptr;
    if (width == 0 || height == 0 || format == D3DFMT_UNKNOWN || SampleCountOf(multiSample) == 0)
        return D3DERR_INVALIDCALL;
    auto* surface = new (std::nothrow)
        CloudDirect3DSurface9(device, SurfaceDescription(width, height, format, multiSample, quality, usage));
    if (!surface) return E_OUTOFMEMORY;
    surface->lockable = 1;
    *out = surface;
    return D3D_OK;
}

HRESULT CloudDirect3DSurface9::CreateOwnTexture(const D3D11_TEXTURE2D_DESC& textureDescription, bool renderTarget,
                                                bool depthStencil, DXGI_FORMAT depthViewFormat)
{
    if (textureDescription.Format == DXGI_FORMAT_UNKNOWN) return D3DERR_INVALIDCALL;
    ID3D11Device* d3d11 = Device()->D3D11Device();
    HRESULT result = d3d11->CreateTexture2D(&textureDescription, nullptr, texture.ReleaseAndGetAddressOf());
    if (FAILED(result)) return result;
    if (textureDescription.BindFlags & D3D11_BIND_SHADER_RESOURCE) {
        result = d3d11->CreateShaderResourceView(texture.Get(), nullptr, shaderResourceView.GetAddressOf());
        if (FAILED(result)) return result;
    }
    if (renderTarget) {
        result = d3d11->CreateRenderTargetView(texture.Get(), nullptr, renderTargetView.GetAddressOf());
        if (FAILED(result)) return result;
    }
    if (depthStencil) {
        D3D11_DEPTH_STENCIL_VIEW_DESC view{};
        view.Format = depthViewFormat;
        view.ViewDimension =
            textureDescription.SampleDesc.Count > 1 ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D;
        result = d3d11->CreateDepthStencilView(texture.Get(), &view, depthStencilView.GetAddressOf());
        if (FAILED(result)) return result;
    }
    return S_OK;
}

HRESULT CloudDirect3DSurface9::CreateRenderTarget(CloudDirect3DDevice9* device, UINT width, UINT height,
                                                  D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD quality,
                                                  BOOL lockable, DWORD usage, CloudDirect3DSurface9** out)
{
    CloudDirect3DSurface9* surface = nullptr;
    HRESULT result =
        Create(device, width, height, format, multiSample, quality, usage | D3DUSAGE_RENDERTARGET, &surface);
    if (FAILED(result)) return result;
    surface->lockable = lockable ? 1 : 0;
    if (format == NullTargetFormat) {
        *out = surface;
        return D3D_OK;
    }
    // Lockable and dynamic targets are plain ones too: a lock never shows what the GPU drew, so no CPU access.
    D3D11_TEXTURE2D_DESC texture = TextureDescription(width, height, RenderTargetFormat(format), surface->SampleCount(),
                                                      D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    result = surface->CreateOwnTexture(texture, true, false, DXGI_FORMAT_UNKNOWN);
    if (FAILED(result)) {
        surface->Release();
        return result;
    }
    *out = surface;
    return D3D_OK;
}

HRESULT CloudDirect3DSurface9::CreateDepthStencil(CloudDirect3DDevice9* device, UINT width, UINT height,
                                                  D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD quality,
                                                  BOOL discard, DWORD usage, CloudDirect3DSurface9** out)
{
    CloudDirect3DSurface9* surface = nullptr;
    HRESULT result =
        Create(device, width, height, format, multiSample, quality, usage | D3DUSAGE_DEPTHSTENCIL, &surface);
    if (FAILED(result)) return result;
    surface->lockable = discard ? 1 : 0;
    DXGI_FORMAT depth = DepthFormat(format);
    D3D11_TEXTURE2D_DESC texture =
        TextureDescription(width, height, depth, surface->SampleCount(), D3D11_BIND_DEPTH_STENCIL);
    result = surface->CreateOwnTexture(texture, false, true, depth);
    if (FAILED(result)) {
        surface->Release();
        return result;
    }
    *out = surface;
    return D3D_OK;
}

HRESULT CloudDirect3DSurface9::CreateFromDesc(CloudDirect3DDevice9* device, D3D9Object* owner,
                                              IUnknown* containerInterface, const D3DSURFACE_DESC& description,
                                              CloudDirect3DSurface9** out)
{
    CloudDirect3DSurface9* surface = nullptr;
    HRESULT result = Create(device, description.Width, description.Height, description.Format,
                            description.MultiSampleType, description.MultiSampleQuality, description.Usage, &surface);
    if (FAILED(result)) return result;
    surface->description = description;
    surface->lockable = 1;
    surface->SetContainer(owner, containerInterface, false);  // the device holds the surface, not its container
    bool depthStencil = (description.Usage & D3DUSAGE_DEPTHSTENCIL) != 0;
    bool renderTarget = (description.Usage & D3DUSAGE_RENDERTARGET) != 0;
    DXGI_FORMAT format = depthStencil ? DepthFormat(description.Format) : RenderTargetFormat(description.Format);
    UINT bind = (renderTarget ? D3D11_BIND_RENDER_TARGET : 0) |
                (depthStencil ? D3D11_BIND_DEPTH_STENCIL : D3D11_BIND_SHADER_RESOURCE);
    D3D11_TEXTURE2D_DESC texture =
        TextureDescription(description.Width, description.Height, format, surface->SampleCount(), bind);
    result = surface->CreateOwnTexture(texture, renderTarget, depthStencil, format);
    if (FAILED(result)) {
        surface->Release();
        return result;
    }
    *out = surface;
    return D3D_OK;
}

HRESULT CloudDirect3DSurface9::BindToSubresource(ID3D11Texture2D* newTexture,
                                                 const D3D11_TEXTURE2D_DESC& textureDescription, UINT mipLevel,
                                                 UINT arraySlice)
{
    // The old views and texture go only after the new ones are made.
    Microsoft::WRL::ComPtr<ID3D11Texture2D> oldTexture = std::move(texture);
    Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> oldShaderResource = std::move(shaderResourceView);
    Microsoft::WRL::ComPtr<ID3D11RenderTargetView> oldRenderTarget = std::move(renderTargetView);
    Microsoft::WRL::ComPtr<ID3D11DepthStencilView> oldDepthStencil = std::move(depthStencilView);
    texture = newTexture;
    if (!newTexture) return S_OK;
    D3D11_TEXTURE2D_DESC actual;
    newTexture->GetDesc(&actual);
    subresource = mipLevel + arraySlice * actual.MipLevels;
    ID3D11Device* d3d11 = Device()->D3D11Device();
    HRESULT result = S_OK;
    if (textureDescription.BindFlags & D3D11_BIND_SHADER_RESOURCE) {
        D3D11_SHADER_RESOURCE_VIEW_DESC view{};
        view.Format = actual.Format;
        if (arraySlice == 0 && actual.ArraySize == 1) {
            view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
            view.Texture2D = {mipLevel, 1};
        } else {
            view.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
            view.Texture2DArray = {mipLevel, 1, arraySlice, 1};
        }
        result = d3d11->CreateShaderResourceView(newTexture, &view, shaderResourceView.GetAddressOf());
    }
    if (textureDescription.BindFlags & D3D11_BIND_RENDER_TARGET) {
        D3D11_RENDER_TARGET_VIEW_DESC view{};
        view.Format = actual.Format;
        if (arraySlice == 0 && actual.ArraySize == 1) {
            view.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
            view.Texture2D.MipSlice = mipLevel;
        } else {
            view.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
            view.Texture2DArray = {mipLevel, arraySlice, 1};
        }
        result = d3d11->CreateRenderTargetView(newTexture, &view, renderTargetView.GetAddressOf());
    }
    if (textureDescription.BindFlags & D3D11_BIND_DEPTH_STENCIL) {
        D3D11_DEPTH_STENCIL_VIEW_DESC view{};
        view.Format = actual.Format;
        if (arraySlice == 0 && actual.ArraySize == 1) {
            view.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
            view.Texture2D.MipSlice = mipLevel;
        } else {
            view.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DARRAY;
            view.Texture2DArray = {mipLevel, arraySlice, 1};
        }
        result = d3d11->CreateDepthStencilView(newTexture, &view, depthStencilView.GetAddressOf());
    }
    return result;
}

}  // namespace tevra
