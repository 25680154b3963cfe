#pragma once
// The emulated IDirect3DTexture9 and IDirect3DCubeTexture9: one Direct3D 11 texture with its views, whose levels (and
// faces) are surfaces that share it. A copy-on-write 2D texture makes its texture only when every level has been
// filled once, immutable; a second fill of any level turns it into an ordinary default texture.

#include "Rendering/D3D9/Device/D3D9ComObject.h"
#include "Rendering/D3D9/Device/InternalRef.h"
#include "Rendering/D3D9/Resources/CloudD3DPrivateData.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"
#include "Rendering/D3D9/Textures/CloudDirect3DBaseTexture9.h"
#include "Rendering/D3D9/Textures/TextureLevels.h"

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>

namespace tevra {

// What the 2D and cube textures share: levels by face, the Direct3D 11 texture and the base-texture methods.
template <typename Derived, typename Interface, uint32_t Faces>
class CloudDirect3DSurfaceTexture9
    : public D3D9ComObject<Derived, Interface, IDirect3DBaseTexture9, IDirect3DResource9>,
      public CloudDirect3DBaseTexture9 {
    using Base = D3D9ComObject<Derived, Interface, IDirect3DBaseTexture9, IDirect3DResource9>;

public:
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID key, const void* data, DWORD size, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID key, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID key) override;
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    DWORD STDMETHODCALLTYPE SetLOD(DWORD lod) override { return lod; }
    DWORD STDMETHODCALLTYPE GetLOD() override { return 0; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override;
    HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE type) override;
    D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override;
    void STDMETHODCALLTYPE GenerateMipSubLevels() override {}

    ID3D11ShaderResourceView* DrawView() override;
    ID3D11Resource* CopyResource() override;
    D3D9Object& Object() override { return *this; }

    uint32_t LevelCount() const { return levelCount; }
    CloudDirect3DSurface9* Level(uint32_t face, uint32_t level) const { return levels[face][level].Get(); }
    D3DFORMAT Format() const { return format; }

protected:
    CloudDirect3DSurfaceTexture9(CloudDirect3DDevice9* device, uint32_t width, uint32_t height, uint32_t levels,
                                 DWORD usage, D3DFORMAT format, D3DPOOL pool);
    HRESULT MakeLevels(bool copyOnWrite);
    // Makes the Direct3D 11 texture again: immutable from the level copies, or default and empty.
    HRESULT BuildResource(bool withData);
    // Leaves copy-on-write: a default texture that holds every level's copy.
    HRESULT MakeDefault();
    static void OnLevelUnlocked(void* context, bool first);

    uint32_t width;
    uint32_t height;
    uint32_t levelCount;
    uint32_t requestedLevels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    D3DTEXTUREFILTERTYPE autoGenFilter = D3DTEXF_NONE;
    uint32_t unlockedLevels = 0;
    bool copyOnWrite = false;
    bool immutable = false;
    CloudD3DPrivateData privateData;
    std::array<std::array<InternalRef<CloudDirect3DSurface9>, MaxTextureLevels>, Faces> levels;
    Microsoft::WRL::ComPtr<ID3D11Texture2D> texture;
    Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> shaderResourceView;
    Microsoft::WRL::ComPtr<ID3D11RenderTargetView> renderTargetView;
    Microsoft::WRL::ComPtr<ID3D11DepthStencilView> depthStencilView;
};

class CloudDirect3DTexture9 final : public CloudDirect3DSurfaceTexture9<CloudDirect3DTexture9, IDirect3DTexture9, 1> {
public:
    static HRESULT Create(CloudDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, CloudDirect3DTexture9** out);

    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* description) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT*) override { return E_NOTIMPL; }

private:
    friend class CloudDirect3DSurfaceTexture9<CloudDirect3DTexture9, IDirect3DTexture9, 1>;
    using CloudDirect3DSurfaceTexture9::CloudDirect3DSurfaceTexture9;
};

class CloudDirect3DCubeTexture9 final
    : public CloudDirect3DSurfaceTexture9<CloudDirect3DCubeTexture9, IDirect3DCubeTexture9, 6> {
public:
    static HRESULT Create(CloudDirect3DDevice9* device, UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, CloudDirect3DCubeTexture9** out);

    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* description) override;
    HRESULT STDMETHODCALLTYPE GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                                                IDirect3DSurface9** surface) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                       DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) override { return E_NOTIMPL; }

private:
    friend class CloudDirect3DSurfaceTexture9<CloudDirect3DCubeTexture9, IDirect3DCubeTexture9, 6>;
    using CloudDirect3DSurfaceTexture9::CloudDirect3DSurfaceTexture9;
};

}  // namespace tevra
