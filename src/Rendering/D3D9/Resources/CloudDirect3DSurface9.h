#pragma once
// The emulated IDirect3DSurface9: a system-memory copy of its pixels in Direct3D 9 layout, handed out by LockRect,
// and optionally one subresource of a Direct3D 11 texture with its views, which the device binds when the game
// draws with it. Standalone render targets and depth-stencil surfaces own their texture; texture levels and cube
// faces share their container's; offscreen plain surfaces have none.

#include "Rendering/D3D9/Device/D3D9ComObject.h"
#include "Rendering/D3D9/Resources/CloudD3DPrivateData.h"
#include "Rendering/D3D9/Resources/SysMemCopy.h"

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>

namespace tevra {

class CloudDirect3DSurface9 final : public D3D9ComObject<CloudDirect3DSurface9, IDirect3DSurface9, IDirect3DResource9> {
public:
    // A surface without a Direct3D 11 texture (offscreen plain, or a level before its container builds one).
    static HRESULT Create(CloudDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                          D3DMULTISAMPLE_TYPE multiSample, DWORD quality, DWORD usage, CloudDirect3DSurface9** out);
    static HRESULT CreateRenderTarget(CloudDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL lockable, DWORD usage,
                                      CloudDirect3DSurface9** out);
    static HRESULT CreateDepthStencil(CloudDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard, DWORD usage,
                                      CloudDirect3DSurface9** out);
    // From a whole description, with container as what GetContainer answers (the automatic depth-stencil surface).
    static HRESULT CreateFromDesc(CloudDirect3DDevice9* device, D3D9Object* container, IUnknown* containerInterface,
                                  const D3DSURFACE_DESC& description, CloudDirect3DSurface9** out);

    // Points the surface at a subresource of texture (or at none), remaking its views.
    HRESULT BindToSubresource(ID3D11Texture2D* texture, const D3D11_TEXTURE2D_DESC& textureDescription, UINT mipLevel,
                              UINT arraySlice);
    // The container that GetContainer answers and that the surface keeps alive while anything but the container
    // holds it. heldByContainer: the container keeps one reference to the surface (levels, faces, back buffers).
    void SetContainer(D3D9Object* container, IUnknown* containerInterface, bool heldByContainer);
    // The pool that GetDesc reports (a level's is its texture's).
    void SetPool(D3DPOOL pool) { description.Pool = pool; }
    SysMemCopy& Copy() { return copy; }

    // The copy converted into the texture's layout; null when the format cannot be converted.
    std::unique_ptr<uint8_t[]> GetConvertedCopy(uint32_t& rowPitch, uint32_t& rowCount);
    HRESULT Upload();

    const D3DSURFACE_DESC& Desc() const { return description; }
    ID3D11Texture2D* Texture() const { return texture.Get(); }
    UINT Subresource() const { return subresource; }
    ID3D11RenderTargetView* RenderTargetView() const { return renderTargetView.Get(); }
    ID3D11DepthStencilView* DepthStencilView() const { return depthStencilView.Get(); }
    ID3D11ShaderResourceView* ShaderResourceView() const { return shaderResourceView.Get(); }
    uint32_t SampleCount() const;
    bool IsLocked() const { return copy.OpenLocks() != 0; }

    // IDirect3DResource9
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** out) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID key, const void* data, DWORD size, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID key, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID key) override;
    DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override;
    DWORD STDMETHODCALLTYPE GetPriority() override;
    void STDMETHODCALLTYPE PreLoad() override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;

    // IDirect3DSurface9
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID interfaceId, void** out) override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* out) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;
    HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) override;
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) override;

private:
    CloudDirect3DSurface9(CloudDirect3DDevice9* device, const D3DSURFACE_DESC& description);
    ~CloudDirect3DSurface9() override = default;

    HRESULT CreateOwnTexture(const D3D11_TEXTURE2D_DESC& textureDescription, bool renderTarget, bool depthStencil,
                             DXGI_FORMAT depthViewFormat);

    D3DSURFACE_DESC description;
    DWORD lockable = 0;
    CloudD3DPrivateData privateData;
    IUnknown* container = nullptr;  // the interface of Owner(), for GetContainer
    Microsoft::WRL::ComPtr<ID3D11Texture2D> texture;
    UINT subresource = 0;
    SysMemCopy copy;
    uint32_t pitch = 0;
    uint32_t rows = 0;
    uint32_t blockWidth = 1;
    uint32_t bytesPerBlock = 0;
    bool written = false;  // a lock without D3DLOCK_READONLY since the last upload
    Microsoft::WRL::ComPtr<ID3D11DepthStencilView> depthStencilView;
    Microsoft::WRL::ComPtr<ID3D11RenderTargetView> renderTargetView;
    Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> shaderResourceView;
};

// The sample count of a Direct3D 9 multisample type; 0 for a type past D3DMULTISAMPLE_16_SAMPLES.
uint32_t SampleCountOf(D3DMULTISAMPLE_TYPE type);

}  // namespace tevra
