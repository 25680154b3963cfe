/*
 * Implements 2D and cube textures as one template over faces and mip levels, where each level is a
 * surface object and one Direct3D 11 texture stands behind them all. Create makes the levels and
 * then normally the texture with its views. A 2D texture under copy-on-write postpones the second
 * step: its levels report their unlocks, and once each has reported a first one, an immutable
 * texture is built from their data. A later unlock, an earlier draw or a copy switches it to a
 * default-usage texture instead. The Direct3D 9 methods take the device lock; DrawView,
 * CopyResource and the building steps do not.
 */
#include "Rendering/D3D9/Textures/CloudDirect3DTexture9.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Resources/D3D9FormatTable.h"
#include "Rendering/D3D9/Resources/PageFile.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace tevra {
namespace {

// The texture format of a Direct3D 9 texture format; 0 when it has none (the texture is then a white placeholder).
DXGI_FORMAT TextureFormat(D3DFORMAT format, bool depthStencil)
{
    // With depth usage these become real depth formats. Without it they become colour formats of
    // the same texel size, 32 bits for the D24 formats and 16 for D16, so that they can be
    // sampled.
    switch (format) {
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
        return depthStencil ? DXGI_FORMAT_D24_UNORM_S8_UINT : DXGI_FORMAT_R16G16_UNORM;
    case D3DFMT_D16:
        return depthStencil ? DXGI_FORMAT_D16_UNORM : DXGI_FORMAT_R16_UNORM;
    default:
        break;
    }
    DXGI_FORMAT view = static_cast<DXGI_FORMAT>(GetD3D9FormatInfo(format).viewFormat);
    // A depth view format cannot be sampled, nor can a colour one hold depth.
    bool depthFormat =
        view == DXGI_FORMAT_D16_UNORM || view == DXGI_FORMAT_D24_UNORM_S8_UINT || view == DXGI_FORMAT_D32_FLOAT;
    // Returning the unknown format makes BuildResource create the placeholder rather than fail.
    if (depthFormat != depthStencil) return DXGI_FORMAT_UNKNOWN;
    return view;
}

constexpr uint8_t White[64] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

// Sets requestedLevels to the real level count at first; Create then overwrites it with the number
// the caller asked for, which may be 0.
template <typename Derived, typename Interface, uint32_t Faces>
CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::CloudDirect3DSurfaceTexture9(CloudDirect3DDevice9* device,
                                                                                      uint32_t width, uint32_t height,
                                                                                      uint32_t levels, DWORD usage,
                                                                                      D3DFORMAT format, D3DPOOL pool)
    : Base(device), width(width), height(height), levelCount(levels), requestedLevels(levels), usage(usage),
      format(format), pool(pool)
{
}

// Creates one surface for each level of each face. A failure returns at once with the remaining
// levels still empty, and Create then releases the texture through Finish.
template <typename Derived, typename Interface, uint32_t Faces>
HRESULT CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::MakeLevels(bool withCopyOnWrite)
{
    copyOnWrite = withCopyOnWrite;
    for (uint32_t face = 0; face < Faces; ++face) {
        for (uint32_t level = 0; level < levelCount; ++level) {
            CloudDirect3DSurface9* surface = nullptr;
            HRESULT result =
                CloudDirect3DSurface9::Create(this->Device(), LevelSize(width, level), LevelSize(height, level), format,
                                              D3DMULTISAMPLE_NONE, 0, usage, &surface);
            if (FAILED(result)) return result;
            surface->SetContainer(this, static_cast<Interface*>(static_cast<Derived*>(this)), true);
            // Levels report their texture's pool; those of an Ex device report system memory.
            surface->SetPool(this->Device()->IsExtended() ? D3DPOOL_SYSTEMMEM : pool);
            // The callback gets this texture as a bare pointer, without a reference. MakeDefault
            // removes it again when copy-on-write ends.
            if (copyOnWrite) surface->Copy().SetCallback(OnLevelUnlocked, this);
            levels[face][level].Adopt(surface);
        }
    }
    return D3D_OK;
}

// Creates the Direct3D 11 texture and its views: immutable and filled from the levels when
// withData is set, otherwise default usage with no initial contents. Everything is built in local
// variables and moved into the members at the end, so a failure on the way leaves the previous
// texture and views in place.
template <typename Derived, typename Interface, uint32_t Faces>
HRESULT CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::BuildResource(bool withData)
{
    CloudDirect3DDevice9* device = this->Device();
    bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    bool depthStencil = (usage & D3DUSAGE_DEPTHSTENCIL) != 0;
    D3D11_TEXTURE2D_DESC description{};
    description.Width = width;
    description.Height = height;
    description.MipLevels = levelCount;
    description.ArraySize = Faces;
    description.SampleDesc = {1, 0};
    description.Format = TextureFormat(format, depthStencil);
    // An immutable texture must receive its data at creation and cannot be a render target or
    // depth buffer, which is why Create keeps such usages out of copy-on-write.
    description.Usage = withData ? D3D11_USAGE_IMMUTABLE : D3D11_USAGE_DEFAULT;
    // A depth texture is not bound as a shader resource, because its typed depth format cannot be
    // viewed as one. It therefore ends up without a shader resource view, and DrawView returns
    // null for it.
    description.BindFlags = (renderTarget ? D3D11_BIND_RENDER_TARGET : 0) |
                            (depthStencil ? D3D11_BIND_DEPTH_STENCIL : D3D11_BIND_SHADER_RESOURCE);
    description.MiscFlags = Faces == 6 ? D3D11_RESOURCE_MISC_TEXTURECUBE : 0;

    Microsoft::WRL::ComPtr<ID3D11Texture2D> made;
    bool placeholder = description.Format == DXGI_FORMAT_UNKNOWN;
    HRESULT result = S_OK;
    if (placeholder) {
        // An unsupported format reads as opaque white.
        description = D3D11_TEXTURE2D_DESC{4,
                                           4,
                                           1,
                                           Faces,
                                           DXGI_FORMAT_R8G8B8A8_UNORM,
                                           {1, 0},
                                           D3D11_USAGE_IMMUTABLE,
                                           D3D11_BIND_SHADER_RESOURCE,
                                           0,
                                           description.MiscFlags};
        // Six entries serve a cube; a 2D texture reads just the first. Each points at the same 64
        // bytes, 4 rows with a pitch of 16, that is 4 texels of 4 bytes.
        D3D11_SUBRESOURCE_DATA initial[6];
        for (D3D11_SUBRESOURCE_DATA& data : initial) data = {White, 16, 0};
        result = device->D3D11Device()->CreateTexture2D(&description, initial, &made);
        // Marks the placeholder as immutable below, which makes CopyResource refuse it as a copy
        // resource.
        withData = true;
    } else if (withData) {
        // The initial data points into these buffers, so they must stay alive until
        // CreateTexture2D has returned.
        std::vector<std::unique_ptr<uint8_t[]>> copies;
        std::vector<D3D11_SUBRESOURCE_DATA> initial;
        try {
            // Direct3D 11 numbers subresources as level + face * levels, so faces must be the
            // outer loop. With 3 levels, level 0 of face 1 is entry 3.
            for (uint32_t face = 0; face < Faces; ++face) {
                for (uint32_t level = 0; level < levelCount; ++level) {
                    uint32_t rowPitch = 0;
                    uint32_t rowCount = 0;
                    copies.push_back(levels[face][level]->GetConvertedCopy(rowPitch, rowCount));
                    // When a level cannot supply its converted data, the texture falls back to
                    // default usage. This cannot loop, since MakeDefault calls back with withData
                    // false.
                    if (!copies.back()) return MakeDefault();
                    initial.push_back({copies.back().get(), rowPitch, 0});
                }
            }
        } catch (...) {
            // The vectors may throw when memory runs out; the exception is turned into a result
            // here so that it does not leave a COM call.
            return E_OUTOFMEMORY;
        }
        result = device->D3D11Device()->CreateTexture2D(&description, initial.data(), &made);
    } else {
        result = device->D3D11Device()->CreateTexture2D(&description, nullptr, &made);
    }
    // A success code without an object counts as a failure too.
    if (FAILED(result) || !made) return FAILED(result) ? result : E_FAIL;

    Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> view;
    Microsoft::WRL::ComPtr<ID3D11RenderTargetView> targetView;
    Microsoft::WRL::ComPtr<ID3D11DepthStencilView> depthView;
    if (description.BindFlags & D3D11_BIND_SHADER_RESOURCE) {
        // Mip levels are not generated: an automatic chain is sampled at its first level alone.
        D3D11_SHADER_RESOURCE_VIEW_DESC first{};
        first.Format = description.Format;
        if (Faces == 6) {
            first.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
            first.TextureCube = {0, 1};
        } else {
            first.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
            first.Texture2D = {0, 1};
        }
        // The placeholder has a single level anyway, so the null description, which covers the
        // whole resource, is enough for it.
        bool levelZeroOnly = !placeholder && (usage & D3DUSAGE_AUTOGENMIPMAP);
        result = device->D3D11Device()->CreateShaderResourceView(made.Get(), levelZeroOnly ? &first : nullptr, &view);
        if (FAILED(result)) return result;
    }
    // The views of the whole texture are made for 2D textures alone; a cube gets neither a target
    // nor a depth view here.
    if (!placeholder && renderTarget && Faces == 1) {
        result = device->D3D11Device()->CreateRenderTargetView(made.Get(), nullptr, &targetView);
        if (FAILED(result)) return result;
    }
    if (!placeholder && depthStencil && Faces == 1) {
        result = device->D3D11Device()->CreateDepthStencilView(made.Get(), nullptr, &depthView);
        if (FAILED(result)) return result;
    }
    // Nothing can fail from here on, so the old objects are replaced together.
    texture = std::move(made);
    shaderResourceView = std::move(view);
    renderTargetView = std::move(targetView);
    depthStencilView = std::move(depthView);
    immutable = withData;
    // The placeholder's single 4x4 level does not correspond to the real levels, so they are not
    // bound to it.
    if (!placeholder) {
        for (uint32_t face = 0; face < Faces; ++face)
            for (uint32_t level = 0; level < levelCount; ++level)
                levels[face][level]->BindToSubresource(texture.Get(), description, level, face);
    }
    return D3D_OK;
}

// Ends copy-on-write for good and rebuilds the texture with default usage. The callbacks are
// removed first, so unlocks no longer reach OnLevelUnlocked and cannot trigger another rebuild.
template <typename Derived, typename Interface, uint32_t Faces>
HRESULT CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::MakeDefault()
{
    copyOnWrite = false;
    for (uint32_t face = 0; face < Faces; ++face)
        for (uint32_t level = 0; level < levelCount; ++level) levels[face][level]->Copy().SetCallback(nullptr, nullptr);
    HRESULT result = BuildResource(false);
    if (FAILED(result)) return result;
    // This must follow BuildResource, which binds the levels to the new texture. Levels whose copy
    // reports no locks are skipped, as there is nothing from the game to carry over.
    for (uint32_t face = 0; face < Faces; ++face)
        for (uint32_t level = 0; level < levelCount; ++level)
            if (levels[face][level]->Copy().LockCount() != 0) levels[face][level]->Upload();
    return D3D_OK;
}

// Runs when a copy-on-write level is unlocked. First unlocks are counted until all levels have
// reported: with 3 levels, the third one builds the immutable texture. Another unlock of a level
// means that its data changes after all, so the texture becomes a default one.
template <typename Derived, typename Interface, uint32_t Faces>
void CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::OnLevelUnlocked(void* context, bool first)
{
    // The context was registered as a pointer to this very template class, so it has to be cast
    // back to exactly that type.
    auto* self = static_cast<CloudDirect3DSurfaceTexture9*>(context);
    if (first) {
        // The result is dropped: if the build fails, texture stays null and the next DrawView
        // tries again with default usage.
        if (++self->unlockedLevels == self->levelCount * Faces) self->BuildResource(true);
        return;
    }
    self->MakeDefault();
}

template <typename Derived, typename Interface, uint32_t Faces>
ID3D11ShaderResourceView* CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::DrawView()
{
    // Reached when a copy-on-write texture is drawn before all its levels were unlocked. If this
    // fails as well, the view returned is null.
    if (!texture) MakeDefault();
    return shaderResourceView.Get();
}

template <typename Derived, typename Interface, uint32_t Faces>
ID3D11Resource* CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::CopyResource()
{
    // An immutable texture cannot be written by a copy, so it is exchanged for a default one
    // first.
    if (!texture || immutable) MakeDefault();
    // Still immutable at this point means either the placeholder or a failed rebuild that left the
    // old texture in place; neither can be handed out.
    return immutable ? nullptr : texture.Get();
}

template <typename Derived, typename Interface, uint32_t Faces>
DWORD CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::GetLevelCount()
{
    // Reports the levels that really exist, so a texture requested with 0 levels answers with the
    // length of its full chain.
    DeviceLockGuard guard(this->Lock());
    return levelCount;
}

template <typename Derived, typename Interface, uint32_t Faces>
HRESULT CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE type)
{
    DeviceLockGuard guard(this->Lock());
    // Remembered for GetAutoGenFilterType alone; no mip level is generated from it here.
    autoGenFilter = type;
    return D3D_OK;
}

template <typename Derived, typename Interface, uint32_t Faces>
D3DTEXTUREFILTERTYPE CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::GetAutoGenFilterType()
{
    DeviceLockGuard guard(this->Lock());
    return autoGenFilter;
}

template <typename Derived, typename Interface, uint32_t Faces>
HRESULT CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::GetDevice(IDirect3DDevice9** device)
{
    DeviceLockGuard guard(this->Lock());
    return GetDeviceOf(*this, device);
}

template <typename Derived, typename Interface, uint32_t Faces>
HRESULT CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::SetPrivateData(REFGUID key, const void* data,
                                                                                DWORD size, DWORD flags)
{
    // Private data belongs to the texture object itself, so rebuilding the Direct3D 11 texture
    // does not affect it.
    DeviceLockGuard guard(this->Lock());
    return privateData.Set(key, data, size, flags);
}

template <typename Derived, typename Interface, uint32_t Faces>
HRESULT CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::GetPrivateData(REFGUID key, void* data, DWORD* size)
{
    DeviceLockGuard guard(this->Lock());
    return privateData.Get(key, data, size);
}

template <typename Derived, typename Interface, uint32_t Faces>
HRESULT CloudDirect3DSurfaceTexture9<Derived, Interface, Faces>::FreePrivateData(REFGUID key)
{
    DeviceLockGuard guard(this->Lock());
    return privateData.Free(key);
}

// The template's members are defined in this source file, so both kinds are instantiated here for
// other sources to link against. A further kind would need its own line, and its face count must
// not exceed the six initial entries in BuildResource.
template class CloudDirect3DSurfaceTexture9<CloudDirect3DTexture9, IDirect3DTexture9, 1>;
template class CloudDirect3DSurfaceTexture9<CloudDirect3DCubeTexture9, IDirect3DCubeTexture9, 6>;

namespace {

// The level count of a chain, 0 when it cannot be made.
uint32_t ChainLevels(uint32_t largest, uint32_t levels)
{
    // A request of 0 means the full chain. The limit is checked after that replacement, so a full
    // chain that is too long is refused as well.
    uint32_t full = FullChainLevels(largest);
    if (levels == 0) levels = full;
    if (levels > full || levels > MaxTextureLevels) return 0;
    return levels;
}

// Refuses zero sizes and formats that cannot be described, so that both Direct3D 11 devices answer alike.
template <typename Texture>
HRESULT Finish(Texture* made, HRESULT result, Texture** out)
{
    // No reference is added on success: the caller receives the one from creation. On failure that
    // reference is given up here, and out keeps the null stored by Create.
    if (FAILED(result)) {
        made->Release();
        return result;
    }
    *out = made;
    return D3D_OK;
}

}  // namespace

HRESULT CloudDirect3DTexture9::Create(CloudDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                                      D3DFORMAT format, D3DPOOL pool, CloudDirect3DTexture9** out)
{
    *out = nullptr;
    // The larger side decides how long the chain can be, and a zero side gives a count of 0, which
    // is refused before anything is allocated.
    uint32_t count = width && height ? ChainLevels(width > height ? width : height, levels) : 0;
    if (count == 0) return D3DERR_INVALIDCALL;
    auto* made = new (std::nothrow) CloudDirect3DTexture9(device, width, height, count, usage, format, pool);
    if (!made) return E_OUTOFMEMORY;
    made->requestedLevels = levels;
    // Textures that the GPU writes or that are declared dynamic are expected to change, so they
    // get a default texture from the start.
    bool copyOnWrite =
        IsCopyOnWriteEnabled() && !(usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC));
    HRESULT result = made->MakeLevels(copyOnWrite);
    // Under copy-on-write no Direct3D 11 texture exists after creation; it appears with the last
    // first unlock or on first use.
    if (SUCCEEDED(result) && !copyOnWrite) result = made->BuildResource(false);
    return Finish(made, result, out);
}

HRESULT CloudDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* description)
{
    DeviceLockGuard guard(Lock());
    if (level >= levelCount) return D3DERR_INVALIDCALL;
    return levels[0][level]->GetDesc(description);
}

HRESULT CloudDirect3DTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    DeviceLockGuard guard(Lock());
    if (level >= levelCount) return D3DERR_INVALIDCALL;
    // A null pointer is tolerated and still reports success, without taking a reference. Otherwise
    // the caller owns the added reference and must release it.
    if (surface) {
        levels[0][level]->AddRef();
        *surface = levels[0][level].Get();
    }
    return D3D_OK;
}

HRESULT CloudDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    DeviceLockGuard guard(Lock());
    if (level >= levelCount) return D3DERR_INVALIDCALL;
    return levels[0][level]->LockRect(locked, rect, flags);
}

HRESULT CloudDirect3DTexture9::UnlockRect(UINT level)
{
    DeviceLockGuard guard(Lock());
    if (level >= levelCount) return D3DERR_INVALIDCALL;
    // Under copy-on-write the level's unlock can lead to OnLevelUnlocked and so build or replace
    // the Direct3D 11 texture.
    return levels[0][level]->UnlockRect();
}

HRESULT CloudDirect3DCubeTexture9::Create(CloudDirect3DDevice9* device, UINT edgeLength, UINT levels, DWORD usage,
                                          D3DFORMAT format, D3DPOOL pool, CloudDirect3DCubeTexture9** out)
{
    *out = nullptr;
    uint32_t count = edgeLength ? ChainLevels(edgeLength, levels) : 0;
    if (count == 0) return D3DERR_INVALIDCALL;
    auto* made =
        new (std::nothrow) CloudDirect3DCubeTexture9(device, edgeLength, edgeLength, count, usage, format, pool);
    if (!made) return E_OUTOFMEMORY;
    made->requestedLevels = levels;
    // Cubes do not use copy-on-write, so their texture is made right away and no level has an
    // unlock callback.
    HRESULT result = made->MakeLevels(false);
    if (SUCCEEDED(result)) result = made->BuildResource(false);
    return Finish(made, result, out);
}

HRESULT CloudDirect3DCubeTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* description)
{
    DeviceLockGuard guard(Lock());
    if (level >= levelCount) return D3DERR_INVALIDCALL;
    // All faces share the same size and format at a given level, so face 0 answers for the six.
    return levels[0][level]->GetDesc(description);
}

HRESULT CloudDirect3DCubeTexture9::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface)
{
    DeviceLockGuard guard(Lock());
    // The cast to unsigned turns a negative face into a large number, so one comparison rejects
    // both ends of the range before face is used as an index.
    if (level >= levelCount || static_cast<uint32_t>(face) > 5) return D3DERR_INVALIDCALL;
    if (surface) {
        levels[face][level]->AddRef();
        *surface = levels[face][level].Get();
    }
    return D3D_OK;
}

HRESULT CloudDirect3DCubeTexture9::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                            DWORD flags)
{
    DeviceLockGuard guard(Lock());
    // The checks come before the level is touched, so a bad face or level leaves locked unwritten.
    if (level >= levelCount || static_cast<uint32_t>(face) > 5) return D3DERR_INVALIDCALL;
    return levels[face][level]->LockRect(locked, rect, flags);
}

HRESULT CloudDirect3DCubeTexture9::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    DeviceLockGuard guard(Lock());
    // Face and level must name the same surface as the matching LockRect, since each one is locked
    // separately.
    if (level >= levelCount || static_cast<uint32_t>(face) > 5) return D3DERR_INVALIDCALL;
    return levels[face][level]->UnlockRect();
}

}  // namespace tevra
