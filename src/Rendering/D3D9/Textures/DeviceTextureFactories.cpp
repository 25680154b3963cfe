// The device's texture factories and UpdateTexture.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/DeviceState/EmulatedObject.h"
#include "Rendering/D3D9/Textures/CloudDirect3DTexture9.h"
#include "Rendering/D3D9/Textures/CloudDirect3DVolumeTexture9.h"

namespace tevra {

HRESULT CloudDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DTexture9** out, HANDLE*)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    CloudDirect3DTexture9* made = nullptr;
    HRESULT result = CloudDirect3DTexture9::Create(this, width, height, levels, usage, format, pool, &made);
    *out = made;
    return result;
}

HRESULT CloudDirect3DDevice9::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** out,
                                                  HANDLE*)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    CloudDirect3DVolumeTexture9* made = nullptr;
    HRESULT result =
        CloudDirect3DVolumeTexture9::Create(this, width, height, depth, levels, usage, format, pool, &made);
    *out = made;
    return result;
}

HRESULT CloudDirect3DDevice9::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, IDirect3DCubeTexture9** out, HANDLE*)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    CloudDirect3DCubeTexture9* made = nullptr;
    HRESULT result = CloudDirect3DCubeTexture9::Create(this, edgeLength, levels, usage, format, pool, &made);
    *out = made;
    return result;
}

namespace {

// The level count and format of a texture of any kind.
template <typename Texture>
bool Shape(Texture* texture, uint32_t& levels, D3DFORMAT& format)
{
    if (!texture) return false;
    levels = texture->LevelCount();
    format = texture->Format();
    return true;
}

}  // namespace

// Copies a source into a destination of the same kind and format. A source with more levels copies its last ones,
// whose sizes match the destination's levels.
HRESULT CloudDirect3DDevice9::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination)
{
    DeviceLockGuard guard(lock);
    if (!source || !destination || source == destination) return D3DERR_INVALIDCALL;
    if (source->GetType() != destination->GetType()) return D3DERR_INVALIDCALL;
    auto* from = EmulatedAs<CloudDirect3DBaseTexture9>(source);
    auto* to = EmulatedAs<CloudDirect3DBaseTexture9>(destination);
    if (!from || !to) return D3DERR_INVALIDCALL;
    uint32_t fromLevels = 0;
    uint32_t toLevels = 0;
    uint32_t faces = 1;
    D3DFORMAT fromFormat = D3DFMT_UNKNOWN;
    D3DFORMAT toFormat = D3DFMT_UNKNOWN;
    switch (source->GetType()) {
    case D3DRTYPE_TEXTURE:
        Shape(EmulatedAs<CloudDirect3DTexture9>(source), fromLevels, fromFormat);
        Shape(EmulatedAs<CloudDirect3DTexture9>(destination), toLevels, toFormat);
        break;
    case D3DRTYPE_CUBETEXTURE:
        Shape(EmulatedAs<CloudDirect3DCubeTexture9>(source), fromLevels, fromFormat);
        Shape(EmulatedAs<CloudDirect3DCubeTexture9>(destination), toLevels, toFormat);
        faces = 6;
        break;
    case D3DRTYPE_VOLUMETEXTURE:
        Shape(EmulatedAs<CloudDirect3DVolumeTexture9>(source), fromLevels, fromFormat);
        Shape(EmulatedAs<CloudDirect3DVolumeTexture9>(destination), toLevels, toFormat);
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    if (fromFormat != toFormat || fromLevels < toLevels || toLevels == 0) return D3DERR_INVALIDCALL;
    ID3D11Resource* fromResource = from->CopyResource();
    ID3D11Resource* toResource = to->CopyResource();
    if (!fromResource || !toResource) return D3DERR_INVALIDCALL;
    uint32_t skipped = fromLevels - toLevels;
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t level = 0; level < toLevels; ++level)
            context->CopySubresourceRegion(toResource, level + face * toLevels, 0, 0, 0, fromResource,
                                           level + skipped + face * fromLevels, nullptr);
    return D3D_OK;
}

}  // namespace tevra
