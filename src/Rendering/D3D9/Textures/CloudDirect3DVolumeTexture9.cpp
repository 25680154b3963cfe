#include "Rendering/D3D9/Textures/CloudDirect3DVolumeTexture9.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Resources/D3D9FormatTable.h"
#include "Rendering/DXGI/DxgiFormatInfo.h"

#include <memory>
#include <new>

namespace tevra {

CloudDirect3DVolume9::CloudDirect3DVolume9(CloudDirect3DDevice9* device, const D3DVOLUME_DESC& description, UINT level,
                                           CloudDirect3DVolumeTexture9* container, ID3D11Texture3D* texture)
    : D3D9ComObject(device), description(description), level(level), container(container), texture(texture)
{
    D3D9CopyLayout layout = GetD3D9CopyLayout(description.Format, description.Width, description.Height);
    uint64_t size = layout.Size() * description.Depth;
    if (size == 0 || size > UINT32_MAX) return;
    rowPitch = layout.pitch;
    slicePitch = static_cast<uint32_t>(layout.Size());
    blockSize = layout.blockWidth;
    bytesPerBlock = layout.bytesPerBlock;
    copy.SetSize(static_cast<uint32_t>(size));
}

HRESULT CloudDirect3DVolume9::Create(CloudDirect3DDevice9* device, const D3DVOLUME_DESC& description, UINT level,
                                     CloudDirect3DVolumeTexture9* container, ID3D11Texture3D* texture,
                                     CloudDirect3DVolume9** out)
{
    *out = new (std::nothrow) CloudDirect3DVolume9(device, description, level, container, texture);
    if (!*out) return E_OUTOFMEMORY;
    // A volume that anything but its volume texture holds keeps that texture alive.
    (*out)->SetOwner(container, true);
    return D3D_OK;
}

HRESULT CloudDirect3DVolume9::GetDevice(IDirect3DDevice9** device)
{
    DeviceLockGuard guard(Lock());
    return GetDeviceOf(*this, device);
}

HRESULT CloudDirect3DVolume9::SetPrivateData(REFGUID key, const void* data, DWORD size, DWORD flags)
{
    DeviceLockGuard guard(Lock());
    return privateData.Set(key, data, size, flags);
}

HRESULT CloudDirect3DVolume9::GetPrivateData(REFGUID key, void* data, DWORD* size)
{
    DeviceLockGuard guard(Lock());
    return privateData.Get(key, data, size);
}

HRESULT CloudDirect3DVolume9::FreePrivateData(REFGUID key)
{
    DeviceLockGuard guard(Lock());
    return privateData.Free(key);
}

HRESULT CloudDirect3DVolume9::GetContainer(REFIID interfaceId, void** out)
{
    DeviceLockGuard guard(Lock());
    if (!out) return E_POINTER;
    if (interfaceId != __uuidof(IDirect3DVolumeTexture9)) return D3DERR_INVALIDCALL;
    return container->QueryInterface(interfaceId, out);
}

HRESULT CloudDirect3DVolume9::GetDesc(D3DVOLUME_DESC* out)
{
    DeviceLockGuard guard(Lock());
    if (!out) return D3DERR_INVALIDCALL;
    *out = description;
    return D3D_OK;
}

HRESULT CloudDirect3DVolume9::LockBox(D3DLOCKED_BOX* out, const D3DBOX* box, DWORD flags)
{
    DeviceLockGuard guard(Lock());
    // A volume that is locked already refuses without writing; a box it cannot hand out is answered zeroed.
    if (!out || locked) return D3DERR_INVALIDCALL;
    *out = D3DLOCKED_BOX{};
    if (copy.Size() == 0) return D3DERR_INVALIDCALL;
    D3DBOX whole{0, 0, description.Width, description.Height, 0, description.Depth};
    D3DBOX wanted = box ? *box : whole;
    if (!(wanted.Left < wanted.Right && wanted.Right <= description.Width && wanted.Top < wanted.Bottom &&
          wanted.Bottom <= description.Height && wanted.Front < wanted.Back && wanted.Back <= description.Depth))
        return D3DERR_INVALIDCALL;
    // Block formats lock whole blocks, or up to the level's edge; the depth is not blocked.
    if (blockSize > 1) {
        bool across = wanted.Left % blockSize == 0 &&
                      ((wanted.Right - wanted.Left) % blockSize == 0 || wanted.Right == description.Width);
        bool down = wanted.Top % blockSize == 0 &&
                    ((wanted.Bottom - wanted.Top) % blockSize == 0 || wanted.Bottom == description.Height);
        if (!across || !down) return D3DERR_INVALIDCALL;
    }
    uint8_t* contents = copy.BeginLock();
    if (!contents) return E_OUTOFMEMORY;
    uint64_t offset = uint64_t{wanted.Front} * slicePitch + uint64_t{wanted.Top / blockSize} * rowPitch +
                      uint64_t{wanted.Left / blockSize} * bytesPerBlock;
    lockedBox = wanted;
    lockFlags = flags;
    locked = true;
    out->pBits = contents + offset;
    out->RowPitch = static_cast<INT>(rowPitch);
    out->SlicePitch = static_cast<INT>(slicePitch);
    return D3D_OK;
}

// Each slice of the box is converted into the texture's layout before it is uploaded.
HRESULT CloudDirect3DVolume9::UnlockBox()
{
    DeviceLockGuard guard(Lock());
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    const D3D9FormatInfo& row = GetD3D9FormatInfo(description.Format);
    const DxgiFormatInfo* dxgi = FindDxgiFormatInfo(static_cast<DXGI_FORMAT>(row.viewFormat));
    const uint8_t* source = copy.MakeResident();
    if (source && dxgi && dxgi->blockWidth && dxgi->blockHeight && (lockFlags & D3DLOCK_READONLY) == 0) {
        uint32_t width = lockedBox.Right - lockedBox.Left;
        uint32_t height = lockedBox.Bottom - lockedBox.Top;
        uint64_t across = (width + dxgi->blockWidth - 1) / dxgi->blockWidth;
        uint64_t down = (height + dxgi->blockHeight - 1) / dxgi->blockHeight;
        uint64_t bytes = across * down * dxgi->bytesPerBlock;
        std::unique_ptr<uint8_t[]> converted(bytes ? new (std::nothrow) uint8_t[bytes] : nullptr);
        for (uint32_t slice = lockedBox.Front; converted && slice < lockedBox.Back; ++slice) {
            const uint8_t* start = source + uint64_t{slice} * slicePitch +
                                   uint64_t{lockedBox.Top / blockSize} * rowPitch +
                                   uint64_t{lockedBox.Left / blockSize} * bytesPerBlock;
            uint64_t destinationPitch = 0;
            uint64_t destinationSlice = 0;
            if (!ConvertPixels(row, *dxgi, width, height, start, rowPitch, slicePitch, converted.get(),
                               destinationPitch, destinationSlice))
                break;
            D3D11_BOX target{lockedBox.Left, lockedBox.Top, slice, lockedBox.Right, lockedBox.Bottom, slice + 1};
            Device()->Context()->UpdateSubresource(texture.Get(), level, &target, converted.get(),
                                                   static_cast<UINT>(destinationPitch),
                                                   static_cast<UINT>(destinationSlice));
        }
    }
    copy.DropTemporary();
    copy.EndLock();
    return D3D_OK;
}

HRESULT CloudDirect3DVolumeTexture9::Create(CloudDirect3DDevice9* device, UINT width, UINT height, UINT depth,
                                            UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            CloudDirect3DVolumeTexture9** out)
{
    *out = nullptr;
    if (!width || !height || !depth) return D3DERR_INVALIDCALL;
    uint32_t largest = width > height ? width : height;
    largest = largest > depth ? largest : depth;
    uint32_t full = FullChainLevels(largest);
    uint32_t count = levels ? levels : full;
    if (count > full || count > MaxVolumeLevels) return D3DERR_INVALIDCALL;
    DXGI_FORMAT view = static_cast<DXGI_FORMAT>(GetD3D9FormatInfo(format).viewFormat);
    if (view == DXGI_FORMAT_UNKNOWN) return D3DERR_INVALIDCALL;
    auto* made = new (std::nothrow) CloudDirect3DVolumeTexture9(device, count);
    if (!made) return E_OUTOFMEMORY;
    D3D11_TEXTURE3D_DESC description{width, height, depth, count, view, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE,
                                     0,     0};
    HRESULT result = device->D3D11Device()->CreateTexture3D(&description, nullptr, &made->texture);
    if (SUCCEEDED(result)) {
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDescription{};
        viewDescription.Format = view;
        viewDescription.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
        viewDescription.Texture3D = {0, count};
        result = device->D3D11Device()->CreateShaderResourceView(made->texture.Get(), &viewDescription,
                                                                 &made->shaderResourceView);
    }
    for (uint32_t level = 0; SUCCEEDED(result) && level < count; ++level) {
        D3DVOLUME_DESC volume{format,
                              D3DRTYPE_VOLUME,
                              usage,
                              pool,
                              LevelSize(width, level),
                              LevelSize(height, level),
                              LevelSize(depth, level)};
        CloudDirect3DVolume9* levelVolume = nullptr;
        result = CloudDirect3DVolume9::Create(device, volume, level, made, made->texture.Get(), &levelVolume);
        if (SUCCEEDED(result)) made->volumes[level].Adopt(levelVolume);
    }
    if (FAILED(result)) {
        made->Release();
        return result;
    }
    *out = made;
    return D3D_OK;
}

}  // namespace tevra

namespace tevra {

DWORD CloudDirect3DVolumeTexture9::GetLevelCount()
{
    DeviceLockGuard guard(Lock());
    return levelCount;
}

HRESULT CloudDirect3DVolumeTexture9::GetLevelDesc(UINT level, D3DVOLUME_DESC* description)
{
    DeviceLockGuard guard(Lock());
    if (level >= levelCount || !description) return D3DERR_INVALIDCALL;
    *description = volumes[level]->Desc();
    return D3D_OK;
}

HRESULT CloudDirect3DVolumeTexture9::GetVolumeLevel(UINT level, IDirect3DVolume9** volume)
{
    DeviceLockGuard guard(Lock());
    if (level >= levelCount || !volume) return D3DERR_INVALIDCALL;
    volumes[level]->AddRef();
    *volume = volumes[level].Get();
    return D3D_OK;
}

HRESULT CloudDirect3DVolumeTexture9::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    DeviceLockGuard guard(Lock());
    if (level >= levelCount) return D3DERR_INVALIDCALL;
    return volumes[level]->LockBox(locked, box, flags);
}

HRESULT CloudDirect3DVolumeTexture9::UnlockBox(UINT level)
{
    DeviceLockGuard guard(Lock());
    if (level >= levelCount) return D3DERR_INVALIDCALL;
    return volumes[level]->UnlockBox();
}

HRESULT CloudDirect3DVolumeTexture9::GetDevice(IDirect3DDevice9** device)
{
    DeviceLockGuard guard(Lock());
    return GetDeviceOf(*this, device);
}

HRESULT CloudDirect3DVolumeTexture9::SetPrivateData(REFGUID key, const void* data, DWORD size, DWORD flags)
{
    DeviceLockGuard guard(Lock());
    return privateData.Set(key, data, size, flags);
}

HRESULT CloudDirect3DVolumeTexture9::GetPrivateData(REFGUID key, void* data, DWORD* size)
{
    DeviceLockGuard guard(Lock());
    return privateData.Get(key, data, size);
}

HRESULT CloudDirect3DVolumeTexture9::FreePrivateData(REFGUID key)
{
    DeviceLockGuard guard(Lock());
    return privateData.Free(key);
}

}  // namespace tevra
