#pragma once
// The emulated IDirect3DVolumeTexture9 and IDirect3DVolume9: one Direct3D 11 3D texture, whose levels are volumes
// that each keep a system-memory copy for LockBox and upload the locked box at UnlockBox.

#include "Rendering/D3D9/Device/D3D9ComObject.h"
#include "Rendering/D3D9/Device/InternalRef.h"
#include "Rendering/D3D9/Resources/CloudD3DPrivateData.h"
#include "Rendering/D3D9/Resources/SysMemCopy.h"
#include "Rendering/D3D9/Textures/CloudDirect3DBaseTexture9.h"
#include "Rendering/D3D9/Textures/TextureLevels.h"

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>

namespace tevra {

class CloudDirect3DVolumeTexture9;

class CloudDirect3DVolume9 final : public D3D9ComObject<CloudDirect3DVolume9, IDirect3DVolume9> {
public:
    static HRESULT Create(CloudDirect3DDevice9* device, const D3DVOLUME_DESC& description, UINT level,
                          CloudDirect3DVolumeTexture9* container, ID3D11Texture3D* texture, CloudDirect3DVolume9** out);

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID key, const void* data, DWORD size, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID key, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID key) override;
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID interfaceId, void** container) override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVOLUME_DESC* description) override;
    HRESULT STDMETHODCALLTYPE LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockBox() override;

    const D3DVOLUME_DESC& Desc() const { return description; }

private:
    CloudDirect3DVolume9(CloudDirect3DDevice9* device, const D3DVOLUME_DESC& description, UINT level,
                         CloudDirect3DVolumeTexture9* container, ID3D11Texture3D* texture);

    D3DVOLUME_DESC description;
    UINT level;
    CloudDirect3DVolumeTexture9* container;  // kept alive by the owner link while anything else holds this volume
    Microsoft::WRL::ComPtr<ID3D11Texture3D> texture;
    CloudD3DPrivateData privateData;
    SysMemCopy copy;
    bool locked = false;
    DWORD lockFlags = 0;
    D3DBOX lockedBox{};
    uint32_t rowPitch = 0;
    uint32_t slicePitch = 0;
    uint32_t blockSize = 1;      // 4 for the block formats
    uint32_t bytesPerBlock = 0;  // bytes of a pixel, or of a 4 x 4 block
};

class CloudDirect3DVolumeTexture9 final : public D3D9ComObject<CloudDirect3DVolumeTexture9, IDirect3DVolumeTexture9,
                                                               IDirect3DBaseTexture9, IDirect3DResource9>,
                                          public CloudDirect3DBaseTexture9 {
public:
    static HRESULT Create(CloudDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, CloudDirect3DVolumeTexture9** out);

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID key, const void* data, DWORD size, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID key, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID key) override;
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD STDMETHODCALLTYPE SetLOD(DWORD lod) override { return lod; }
    DWORD STDMETHODCALLTYPE GetLOD() override { return 0; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override;
    HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return E_NOTIMPL; }
    D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override { return D3DTEXF_NONE; }
    void STDMETHODCALLTYPE GenerateMipSubLevels() override {}
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DVOLUME_DESC* description) override;
    HRESULT STDMETHODCALLTYPE GetVolumeLevel(UINT level, IDirect3DVolume9** volume) override;
    HRESULT STDMETHODCALLTYPE LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockBox(UINT level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyBox(const D3DBOX*) override { return D3D_OK; }

    ID3D11ShaderResourceView* DrawView() override { return shaderResourceView.Get(); }
    ID3D11Resource* CopyResource() override { return texture.Get(); }
    D3D9Object& Object() override { return *this; }
    uint32_t LevelCount() const { return levelCount; }
    D3DFORMAT Format() const { return volumes[0] ? volumes[0]->Desc().Format : D3DFMT_UNKNOWN; }

private:
    CloudDirect3DVolumeTexture9(CloudDirect3DDevice9* device, uint32_t levels)
        : D3D9ComObject(device), levelCount(levels)
    {
    }

    uint32_t levelCount;
    CloudD3DPrivateData privateData;
    std::array<InternalRef<CloudDirect3DVolume9>, MaxVolumeLevels> volumes;
    Microsoft::WRL::ComPtr<ID3D11Texture3D> texture;
    Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> shaderResourceView;
};

}  // namespace tevra
