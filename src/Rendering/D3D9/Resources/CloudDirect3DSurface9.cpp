/*
 * Implements a Direct3D 9 surface over a system-memory copy in the Direct3D 9 layout and, where
 * there is one, a subresource of a Direct3D 11 texture. LockRect hands out a pointer into the copy
 * and notes whether any open lock may write; the last UnlockRect then converts the pixels to the
 * DXGI format and uploads them. The public calls that use shared state take the device lock first,
 * while GetConvertedCopy and Upload take none themselves.
 */
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Resources/D3D9FormatTable.h"
#include "Rendering/DXGI/DxgiFormatInfo.h"

#include <new>

namespace tevra {

// Within the range the enum value is the sample count itself, so D3DMULTISAMPLE_4_SAMPLES gives 4.
// A result of 0 means the type is not known here.
uint32_t SampleCountOf(D3DMULTISAMPLE_TYPE type)
{
    if (type == D3DMULTISAMPLE_NONE || type == D3DMULTISAMPLE_NONMASKABLE) return 1;
    if (type >= D3DMULTISAMPLE_2_SAMPLES && type <= D3DMULTISAMPLE_16_SAMPLES) return static_cast<uint32_t>(type);
    return 0;
}

CloudDirect3DSurface9::CloudDirect3DSurface9(CloudDirect3DDevice9* device, const D3DSURFACE_DESC& description)
    : D3D9ComObject(device), description(description)
{
    // A multisampled surface has no copy: it cannot be locked.
    if (description.MultiSampleType != D3DMULTISAMPLE_NONE) return;
    D3D9CopyLayout layout = GetD3D9CopyLayout(description.Format, description.Width, description.Height);
    // The size is checked in 64 bits before it is narrowed. A surface that is too large gets no
    // copy, and LockRect then refuses it.
    if (layout.Size() > UINT32_MAX) return;
    pitch = layout.pitch;
    rows = layout.rows;
    blockWidth = layout.blockWidth;
    bytesPerBlock = layout.bytesPerBlock;
    copy.SetSize(static_cast<uint32_t>(layout.Size()));
}

uint32_t CloudDirect3DSurface9::SampleCount() const
{
    return SampleCountOf(description.MultiSampleType);
}

// The owner governs lifetime, while the interface is what GetContainer queries; without one,
// GetContainer turns to the device.
void CloudDirect3DSurface9::SetContainer(D3D9Object* owner, IUnknown* containerInterface, bool heldByContainer)
{
    SetOwner(owner, heldByContainer);
    container = containerInterface;
}

HRESULT CloudDirect3DSurface9::GetDevice(IDirect3DDevice9** out)
{
    DeviceLockGuard guard(Lock());
    return GetDeviceOf(*this, out);
}

HRESULT CloudDirect3DSurface9::SetPrivateData(REFGUID key, const void* data, DWORD size, DWORD flags)
{
    DeviceLockGuard guard(Lock());
    return privateData.Set(key, data, size, flags);
}

HRESULT CloudDirect3DSurface9::GetPrivateData(REFGUID key, void* data, DWORD* size)
{
    DeviceLockGuard guard(Lock());
    return privateData.Get(key, data, size);
}

HRESULT CloudDirect3DSurface9::FreePrivateData(REFGUID key)
{
    DeviceLockGuard guard(Lock());
    return privateData.Free(key);
}

// Priorities are not kept: the argument is ignored, and 0 is reported as the previous and the
// current one.
DWORD CloudDirect3DSurface9::SetPriority(DWORD)
{
    return 0;
}

DWORD CloudDirect3DSurface9::GetPriority()
{
    return 0;
}

void CloudDirect3DSurface9::PreLoad() {}

D3DRESOURCETYPE CloudDirect3DSurface9::GetType()
{
    return D3DRTYPE_SURFACE;
}

// A level or face answers for its texture, the automatic depth-stencil surface for the swap chain; a standalone
// surface answers for its device.
HRESULT CloudDirect3DSurface9::GetContainer(REFIID interfaceId, void** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    DeviceLockGuard guard(Lock());
    if (container) return container->QueryInterface(interfaceId, out);
    return Device()->QueryInterface(interfaceId, out);
}

HRESULT CloudDirect3DSurface9::GetDesc(D3DSURFACE_DESC* out)
{
    DeviceLockGuard guard(Lock());
    if (out) *out = description;
    return D3D_OK;
}

HRESULT CloudDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    DeviceLockGuard guard(Lock());
    if (!locked) {
        CLOUD_ASSERT_NONTERMINATING(L"LockRect() is missing destination storage (pLockedRect).");
        return D3DERR_INVALIDCALL;
    }
    if (copy.Size() == 0) return D3DERR_INVALIDCALL;
    uint64_t offset = 0;
    if (rect) {
        // The negative checks come first so that the casts to UINT below cannot turn a negative
        // edge into a huge one. Empty and inverted rectangles are refused too.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            static_cast<UINT>(rect->right) > description.Width || static_cast<UINT>(rect->bottom) > description.Height)
            return D3DERR_INVALIDCALL;
        uint64_t column = static_cast<uint64_t>(rect->left) / blockWidth;
        uint64_t row = static_cast<uint64_t>(rect->top) / blockWidth;
        // The offset counts whole blocks. With blocks 4 pixels wide, 8 bytes per block and a pitch
        // of 128, left 8 and top 4 give column 2 and row 1, so 1 * 128 + 2 * 8 = 144.
        offset = row * pitch + column * bytesPerBlock;
    }
    uint8_t* bits = copy.BeginLock();
    if (!bits) return D3DERR_OUTOFVIDEOMEMORY;
    // Set only once the lock has succeeded. Locks can nest, and one writable lock among them is
    // enough to keep the flag until the last unlock.
    if (!(flags & D3DLOCK_READONLY)) written = true;
    locked->pBits = bits + offset;
    locked->Pitch = static_cast<INT>(pitch);
    return D3D_OK;
}

HRESULT CloudDirect3DSurface9::UnlockRect()
{
    DeviceLockGuard guard(Lock());
    if (copy.OpenLocks() == 0) return D3DERR_INVALIDCALL;
    bool upload = copy.EndLock();
    // Only the unlock that closes the last open lock goes on; an earlier upload could send pixels
    // that another lock is still writing.
    if (copy.OpenLocks() != 0) return D3D_OK;
    // A read-only lock must not overwrite what the GPU drew with the bytes of the copy.
    if (upload && written) Upload();
    written = false;
    return D3D_OK;
}

HRESULT CloudDirect3DSurface9::GetDC(HDC*)
{
    return E_NOTIMPL;
}

HRESULT CloudDirect3DSurface9::ReleaseDC(HDC)
{
    return E_NOTIMPL;
}

std::unique_ptr<uint8_t[]> CloudDirect3DSurface9::GetConvertedCopy(uint32_t& rowPitch, uint32_t& rowCount)
{
    const D3D9FormatInfo& row = GetD3D9FormatInfo(description.Format);
    if (description.Format == D3DFMT_UNKNOWN || row.viewFormat == 0 || copy.Size() == 0) return nullptr;
    const DxgiFormatInfo* dxgi = FindDxgiFormatInfo(row.viewFormat);
    if (!dxgi || dxgi->blockWidth == 0 || dxgi->blockHeight == 0) return nullptr;
    // Rounded up so that a partial block at the edge counts in full: a width of 10 with blocks of
    // 4 gives (10 + 3) / 4 = 3.
    uint64_t across = (description.Width + dxgi->blockWidth - 1) / dxgi->blockWidth;
    uint64_t down = (description.Height + dxgi->blockHeight - 1) / dxgi->blockHeight;
    uint64_t bytes = across * down * dxgi->bytesPerBlock;
    if (bytes == 0 || bytes > UINT32_MAX) return nullptr;
    // Allocated before MakeResident, so that a failed allocation returns while there is no
    // temporary to drop.
    std::unique_ptr<uint8_t[]> converted(new (std::nothrow) uint8_t[bytes]);
    if (!converted) return nullptr;
    const uint8_t* source = copy.MakeResident();
    if (!source) return nullptr;
    uint64_t destinationPitch = 0;
    uint64_t destinationSlice = 0;
    bool done = ConvertPixels(row, *dxgi, description.Width, description.Height, source, pitch,
                              static_cast<uint64_t>(pitch) * rows, converted.get(), destinationPitch, destinationSlice);
    // Dropped before the result is looked at, so that a failed conversion releases it as well. The
    // source pointer must not be used after this.
    copy.DropTemporary();
    if (!done) return nullptr;
    rowPitch = static_cast<uint32_t>(destinationPitch);
    rowCount = static_cast<uint32_t>(down);
    return converted;
}

HRESULT CloudDirect3DSurface9::Upload()
{
    // A surface without a texture lives in its copy alone, so there is nothing to update.
    if (!texture) return D3D_OK;
    uint32_t rowPitch = 0;
    uint32_t rowCount = 0;
    std::unique_ptr<uint8_t[]> converted = GetConvertedCopy(rowPitch, rowCount);
    if (!converted) return D3D_OK;
    // The null box replaces the whole subresource, even if only a small rectangle was locked; the
    // copy must therefore hold valid pixels for the rest as well.
    Device()->Context()->UpdateSubresource(texture.Get(), subresource, nullptr, converted.get(), rowPitch,
                                           rowPitch * rowCount);
    return D3D_OK;
}

}  // namespace tevra
