/*
 * Gives the emulated vertex and index buffers their storage: the game reads and writes a
 * system-memory copy, and a Direct3D 11 buffer built from it feeds the draws. Create constructs
 * the object and then calls Initialize, which either builds an empty default buffer or leaves the
 * work to the copy's callback, OnUnlocked. Lock and Unlock calls nest under the device lock, and
 * the outermost Unlock passes the collected byte range to Upload. Whenever BuildBuffer replaces
 * the Direct3D 11 buffer, BindAgain repeats the bindings in the device state that refer to this
 * object, so later draws don't use the old one.
 */
#include "Rendering/D3D9/Buffers/CloudDirect3DBuffer9.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/D3D9/Buffers/CloudDirect3DIndexBuffer9.h"
#include "Rendering/D3D9/Buffers/CloudDirect3DVertexBuffer9.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Resources/PageFile.h"

#include <algorithm>
#include <new>
#include <type_traits>

namespace tevra {

template <typename Derived, typename Interface>
CloudDirect3DBuffer9<Derived, Interface>::CloudDirect3DBuffer9(CloudDirect3DDevice9* device, uint32_t length,
                                                               DWORD usage, UINT bindFlags)
    : Base(device), length(length), usage(usage), bindFlags(bindFlags)
{
    // The copy spans the same bytes as the Direct3D 11 buffer, so one offset is good for both.
    copy.SetSize(length);
}

// Separate from the constructor because building the buffer can fail and a constructor has no
// HRESULT to return. Create calls it once, before the object is handed out.
template <typename Derived, typename Interface>
HRESULT CloudDirect3DBuffer9<Derived, Interface>::Initialize()
{
    copyOnWrite =
        IsCopyOnWriteEnabled() && !(usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC));
    // No Direct3D 11 buffer exists after this return. It comes from OnUnlocked, or from DrawBuffer
    // if a draw is earlier.
    if (copyOnWrite) {
        copy.SetCallback(OnUnlocked, this);
        return D3D_OK;
    }
    return BuildBuffer(false);
}

// The new buffer replaces the old one only after success, so a failed build leaves the previous
// buffer and its bindings as they were.
template <typename Derived, typename Interface>
HRESULT CloudDirect3DBuffer9<Derived, Interface>::BuildBuffer(bool withData)
{
    CloudDirect3DDevice9* device = this->Device();
    D3D11_BUFFER_DESC description{};
    description.ByteWidth = length;
    // Direct3D 11 takes an immutable buffer only together with its initial data, and no later
    // UpdateSubresource may change it. Contents that will change therefore need the default kind.
    description.Usage = withData ? D3D11_USAGE_IMMUTABLE : D3D11_USAGE_DEFAULT;
    description.BindFlags = bindFlags;
    Microsoft::WRL::ComPtr<ID3D11Buffer> made;
    HRESULT result = S_OK;
    if (withData) {
        const uint8_t* contents = copy.MakeResident();
        if (!contents) return E_OUTOFMEMORY;
        D3D11_SUBRESOURCE_DATA initial{contents, 0, 0};
        if constexpr (std::is_same_v<Derived, CloudDirect3DVertexBuffer9>)
            initial.SysMemPitch = initial.SysMemSlicePitch = length;
        result = device->D3D11Device()->CreateBuffer(&description, &initial, &made);
        // CreateBuffer has read the bytes by the time it returns, so the resident contents can go
        // whether or not it succeeded.
        copy.DropTemporary();
    } else {
        result = device->D3D11Device()->CreateBuffer(&description, nullptr, &made);
    }
    if (FAILED(result) || !made) {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return FAILED(result) ? result : E_FAIL;
    }
    buffer = std::move(made);
    BindAgain();
    return result;
}

template <typename Derived, typename Interface>
void CloudDirect3DBuffer9<Derived, Interface>::BindAgain()
{
    CloudDirect3DDevice9* device = this->Device();
    DeviceStateRecord& state = device->State();
    ID3D11Buffer* bound = buffer.Get();
    // The choice must be made at compile time: IndexFormat exists only in the index buffer class,
    // so the other branch would not compile for vertex buffers.
    if constexpr (std::is_same_v<Derived, CloudDirect3DVertexBuffer9>) {
        for (UINT stream = 0; stream < MaxStreams; ++stream) {
            // The loop goes on after a match, since one buffer may feed several streams, each with
            // its own stride and offset.
            if (state.streams[stream].Get() != static_cast<Derived*>(this)) continue;
            UINT stride = state.streamStrides[stream];
            UINT offset = state.streamOffsets[stream];
            device->Context()->IASetVertexBuffers(stream, 1, &bound, &stride, &offset);
            device->ForgetBorrowedBindings(stream == 0, false);
        }
    } else {
        if (state.indices.Get() == static_cast<Derived*>(this)) {
            device->Context()->IASetIndexBuffer(bound, static_cast<Derived*>(this)->IndexFormat(), 0);
            device->ForgetBorrowedBindings(false, true);
        }
    }
}

template <typename Derived, typename Interface>
ID3D11Buffer* CloudDirect3DBuffer9<Derived, Interface>::DrawBuffer()
{
    // After a failed build the answer is null, and the next call tries again.
    if (!buffer) BuildBuffer(false);
    return buffer.Get();
}

// Receives the object as a plain pointer because the copy's callback is a static function. The
// first unlock builds the immutable buffer; a later one moves the object to a default buffer for
// good.
template <typename Derived, typename Interface>
void CloudDirect3DBuffer9<Derived, Interface>::OnUnlocked(void* context, bool first)
{
    auto* self = static_cast<CloudDirect3DBuffer9*>(context);
    if (first) {
        // The counter lets only the first such call build, even if the callback reports a first
        // unlock again.
        if (++self->firstUnlocks == 1) self->BuildBuffer(true);
        return;
    }
    // Changed a second time: an ordinary buffer from now on.
    self->copy.SetCallback(nullptr, nullptr);
    // The new default buffer starts without the game's bytes, so the whole length is uploaded and
    // not just the range locked last. If the build fails, buffer is still the old one and the
    // upload is left out.
    self->copyOnWrite = false;
    if (SUCCEEDED(self->BuildBuffer(false))) self->Upload(0, self->length);
}

template <typename Derived, typename Interface>
void CloudDirect3DBuffer9<Derived, Interface>::Upload(uint32_t start, uint32_t end)
{
    // Nothing is uploaded while no Direct3D 11 buffer exists, or for an empty range, such as a
    // lock at offset == length with size 0.
    if (!buffer || start >= end) return;
    const uint8_t* contents = copy.MakeResident();
    if (!contents) return;
    ID3D11DeviceContext* context = this->Device()->Context();
    if (start == 0 && end == length) {
        context->UpdateSubresource(buffer.Get(), 0, nullptr, contents, length, length);
    } else {
        // For a buffer the box counts bytes from left to right, with the right edge excluded, and
        // is 1 high and 1 deep. Bytes 16 to 48 give left 16 and right 48, and the source pointer
        // must be moved to contents + 16, because it stands for the box's first byte.
        D3D11_BOX box{start, 0, 0, end, 1, 1};
        context->UpdateSubresource(buffer.Get(), 0, &box, contents + start, end - start, end - start);
    }
    copy.DropTemporary();
}

template <typename Derived, typename Interface>
HRESULT CloudDirect3DBuffer9<Derived, Interface>::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    // The qualified name is needed because the buffer's own Lock hides the one in D3D9Object that
    // supplies the device lock.
    DeviceLockGuard guard(this->D3D9Object::Lock());
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    // D3DLOCK_DISCARD keeps the old bytes. On a buffer that is not dynamic the system ignores it too, and a game that
    // asks for it there writes through the pointer it gets.
    if (offset > length) return D3DERR_INVALIDCALL;
    // A size of 0 locks up to the end.
    uint32_t end = size == 0 ? length : offset + size;
    // Subtracting can't wrap, as offset <= length holds here, while the sum for end can: offset 40
    // with size 0xFFFFFFF0 gives 24. Such a size is refused here before end is used.
    if (size > length - offset) return D3DERR_INVALIDCALL;
    // A failure here returns before lockNesting goes up, so the failed Lock needs no Unlock.
    uint8_t* contents = copy.BeginLock();
    if (!contents) return E_OUTOFMEMORY;
    // The outermost lock starts a new range and nested ones widen it: 0 to 16 and then 64 to 96
    // become 0 to 96. The bytes between come from the same copy, so uploading them too does no
    // harm.
    if (lockNesting++ == 0) {
        lockedStart = offset;
        lockedEnd = end;
        readOnly = true;
    } else {
        lockedStart = std::min(lockedStart, offset);
        lockedEnd = std::max(lockedEnd, end);
    }
    // One writable lock among the nested ones is enough to make the last Unlock upload.
    if (!(flags & D3DLOCK_READONLY)) readOnly = false;
    *data = contents + offset;
    return D3D_OK;
}

template <typename Derived, typename Interface>
HRESULT CloudDirect3DBuffer9<Derived, Interface>::Unlock()
{
    DeviceLockGuard guard(this->D3D9Object::Lock());
    // An Unlock without a Lock touches nothing.
    if (lockNesting == 0) return D3D_OK;
    // EndLock answers each BeginLock, so it runs for nested locks too, but its result counts only
    // when the last lock closes.
    bool upload = copy.EndLock();
    if (--lockNesting != 0) return D3D_OK;
    if (upload && !readOnly) Upload(lockedStart, lockedEnd);
    lockedStart = lockedEnd = 0;
    return D3D_OK;
}

template <typename Derived, typename Interface>
HRESULT CloudDirect3DBuffer9<Derived, Interface>::GetDevice(IDirect3DDevice9** device)
{
    DeviceLockGuard guard(this->D3D9Object::Lock());
    return GetDeviceOf(*this, device);
}

template <typename Derived, typename Interface>
HRESULT CloudDirect3DBuffer9<Derived, Interface>::SetPrivateData(REFGUID key, const void* data, DWORD size, DWORD flags)
{
    DeviceLockGuard guard(this->D3D9Object::Lock());
    return privateData.Set(key, data, size, flags);
}

template <typename Derived, typename Interface>
HRESULT CloudDirect3DBuffer9<Derived, Interface>::GetPrivateData(REFGUID key, void* data, DWORD* size)
{
    DeviceLockGuard guard(this->D3D9Object::Lock());
    return privateData.Get(key, data, size);
}

template <typename Derived, typename Interface>
HRESULT CloudDirect3DBuffer9<Derived, Interface>::FreePrivateData(REFGUID key)
{
    DeviceLockGuard guard(this->D3D9Object::Lock());
    return privateData.Free(key);
}

// The member templates are defined in this source file, so the two instantiations that other files
// link against must be made here.
template class CloudDirect3DBuffer9<CloudDirect3DVertexBuffer9, IDirect3DVertexBuffer9>;
template class CloudDirect3DBuffer9<CloudDirect3DIndexBuffer9, IDirect3DIndexBuffer9>;

// The base is built before the description member, so its arguments come from the parameter of the
// same name.
CloudDirect3DVertexBuffer9::CloudDirect3DVertexBuffer9(CloudDirect3DDevice9* device,
                                                       const D3DVERTEXBUFFER_DESC& description)
    : CloudDirect3DBuffer9(device, description.Size, description.Usage, BindFlags), description(description)
{
}

HRESULT CloudDirect3DVertexBuffer9::Create(CloudDirect3DDevice9* device, UINT length, DWORD usage, DWORD fvf,
                                           D3DPOOL pool, CloudDirect3DVertexBuffer9** out)
{
    *out = nullptr;
    if (length == 0) return D3DERR_INVALIDCALL;
    D3DVERTEXBUFFER_DESC description{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
    auto* made = new (std::nothrow) CloudDirect3DVertexBuffer9(device, description);
    if (!made) return E_OUTOFMEMORY;
    HRESULT result = made->Initialize();
    if (FAILED(result)) {
        // Drops the reference that would have gone to the caller; *out stays null.
        made->Release();
        return result;
    }
    *out = made;
    return D3D_OK;
}

HRESULT CloudDirect3DVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* out)
{
    DeviceLockGuard guard(D3D9Object::Lock());
    if (!out) return D3DERR_INVALIDCALL;
    *out = description;
    return S_OK;
}

CloudDirect3DIndexBuffer9::CloudDirect3DIndexBuffer9(CloudDirect3DDevice9* device,
                                                     const D3DINDEXBUFFER_DESC& description)
    : CloudDirect3DBuffer9(device, description.Size, description.Usage, BindFlags), description(description)
{
}

HRESULT CloudDirect3DIndexBuffer9::Create(CloudDirect3DDevice9* device, UINT length, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, CloudDirect3DIndexBuffer9** out)
{
    *out = nullptr;
    // Admitting just these two formats lets IndexFormat and IndexSize treat whatever is not
    // INDEX32 as 16-bit.
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
    D3DINDEXBUFFER_DESC description{format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
    auto* made = new (std::nothrow) CloudDirect3DIndexBuffer9(device, description);
    if (!made) return E_OUTOFMEMORY;
    HRESULT result = made->Initialize();
    if (FAILED(result)) {
        made->Release();
        return result;
    }
    *out = made;
    return D3D_OK;
}

HRESULT CloudDirect3DIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* out)
{
    DeviceLockGuard guard(D3D9Object::Lock());
    if (!out) return D3DERR_INVALIDCALL;
    *out = description;
    return S_OK;
}

// Follow a non-null answer with DropContents once the bytes have been read, the way Upload pairs
// the same two calls on the copy. This method takes no device lock of its own.
const uint8_t* CloudDirect3DIndexBuffer9::Contents()
{
    return copy.MakeResident();
}

void CloudDirect3DIndexBuffer9::DropContents()
{
    copy.DropTemporary();
}

}  // namespace tevra
