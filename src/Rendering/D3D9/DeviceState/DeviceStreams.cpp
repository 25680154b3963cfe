// Streams, indices, vertex declarations, FVF codes and the shader slots: stored (and the buffers bound at once), or
// recorded while a state block records.

#include "Rendering/D3D9/Buffers/CloudDirect3DIndexBuffer9.h"
#include "Rendering/D3D9/Buffers/CloudDirect3DVertexBuffer9.h"
#include "Rendering/D3D9/Declarations/CloudDirect3DVertexDeclaration9.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/DeviceState/EmulatedObject.h"
#include "Rendering/D3D9/Draw/DrawPath.h"
#include "Rendering/D3D9/StateBlocks/CloudDirect3DStateBlock9.h"

#include "Common/Utility/DebugPrint.h"

namespace tevra {

// Either records the binding or stores it and binds it on the D3D11 context in the same call. The
// stored copy serves GetStreamSource; the context has to be kept in step with it.
HRESULT CloudDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* data, UINT offset, UINT stride)
{
    DeviceLockGuard guard(lock);
    // Stream indexes three state arrays below, so the range test comes first; it also keeps bad
    // indices out of a recording block.
    if (stream >= MaxStreams) return D3DERR_INVALIDCALL;
    auto* buffer = EmulatedAs<CloudDirect3DVertexBuffer9>(data);
    if (recordingStateBlock) {
        // The pointer is stored as plain bits beside offset and stride, while the object itself
        // goes to Record as a separate argument. The fields leave no padding (8+4+4 bytes in a
        // 64-bit build, 4+4+4 in a 32-bit one), so every recorded byte has a defined value.
        struct {
            uintptr_t buffer;
            uint32_t offset;
            uint32_t stride;
        } value{reinterpret_cast<uintptr_t>(data), offset, stride};
        recordingStateBlock->Record(StateGroup::StreamSource, stream, &value, sizeof(value), buffer);
        return D3D_OK;
    }
    state.streams[stream].Set(buffer);
    state.streamOffsets[stream] = offset;
    state.streamStrides[stream] = stride;
    // A null buffer unbinds the slot: the context receives the address of a null pointer, not a
    // null array.
    ID3D11Buffer* bound = buffer ? buffer->DrawBuffer() : nullptr;
    context->IASetVertexBuffers(stream, 1, &bound, &stride, &offset);
    // The first flag is raised for stream 0 only; the second belongs to the index buffer and is
    // raised by SetIndices.
    ForgetBorrowedBindings(stream == 0, false);
    return D3D_OK;
}

// Reads the stored state, not the context. An empty stream succeeds with a null buffer and the
// stored offset and stride; on failure no output is written.
HRESULT CloudDirect3DDevice9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** data, UINT* offset, UINT* stride)
{
    DeviceLockGuard guard(lock);
    if (!data || !offset || !stride) return E_POINTER;
    if (stream >= MaxStreams) return D3DERR_INVALIDCALL;
    CloudDirect3DVertexBuffer9* buffer = state.streams[stream].Get();
    // This reference belongs to the caller, who must release it; the state keeps its own internal
    // one.
    if (buffer) buffer->AddRef();
    *data = buffer;
    *offset = state.streamOffsets[stream];
    *stride = state.streamStrides[stream];
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::SetStreamSourceFreq(UINT stream, UINT setting)
{
    DeviceLockGuard guard(lock);
    if (stream >= MaxStreams) return D3DERR_INVALIDCALL;
    // The setting is kept as given, without a check of its flag bits or count.
    if (recordingStateBlock)
        recordingStateBlock->Record(StateGroup::StreamSourceFreq, stream, &setting, sizeof(setting));
    else
        state.streamFrequencies[stream] = setting;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetStreamSourceFreq(UINT stream, UINT* setting)
{
    DeviceLockGuard guard(lock);
    if (!setting) return E_POINTER;
    if (stream >= MaxStreams) return D3DERR_INVALIDCALL;
    *setting = state.streamFrequencies[stream];
    return D3D_OK;
}

// Like SetStreamSource, stores the buffer and binds it at once, or only records it.
HRESULT CloudDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* data)
{
    DeviceLockGuard guard(lock);
    auto* buffer = EmulatedAs<CloudDirect3DIndexBuffer9>(data);
    if (recordingStateBlock) {
        recordingStateBlock->RecordPointer(StateGroup::Indices, 0, data, buffer);
        return D3D_OK;
    }
    state.indices.Set(buffer);
    // With no buffer the slot is unbound, and the 16-bit format merely fills the parameter. The
    // byte offset is always 0, as D3D9 index buffers are set without one.
    context->IASetIndexBuffer(buffer ? buffer->DrawBuffer() : nullptr,
                              buffer ? buffer->IndexFormat() : DXGI_FORMAT_R16_UINT, 0);
    ForgetBorrowedBindings(false, true);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetIndices(IDirect3DIndexBuffer9** data)
{
    DeviceLockGuard guard(lock);
    if (!data) return E_POINTER;
    CloudDirect3DIndexBuffer9* buffer = state.indices.Get();
    // Adds the caller's reference; with no index buffer set, the call succeeds and returns null.
    if (buffer) buffer->AddRef();
    *data = buffer;
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                      IDirect3DVertexDeclaration9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    // Starts as null because it is copied to the caller whatever the result, so a creation that
    // fails without writing it hands back null.
    CloudDirect3DVertexDeclaration9* made = nullptr;
    HRESULT result = CloudDirect3DVertexDeclaration9::Create(this, elements, &made);
    *out = made;
    return result;
}

// Recorded always, even when it is the current one: a block applied later must set it.
HRESULT CloudDirect3DDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    DeviceLockGuard guard(lock);
    auto* made = EmulatedAs<CloudDirect3DVertexDeclaration9>(declaration);
    if (recordingStateBlock) {
        recordingStateBlock->RecordVertexDeclaration(declaration, made);
        return D3D_OK;
    }
    // Only the declaration changes; state.fvf keeps its last value.
    state.vertexDeclaration.Set(made);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    CloudDirect3DVertexDeclaration9* declaration = state.vertexDeclaration.Get();
    if (declaration) declaration->AddRef();
    *out = declaration;
    return D3D_OK;
}

// Turns an FVF code into a vertex declaration, cached per code, and makes it current. For 0x142
// (position, diffuse, one texture coordinate set) the first call builds and caches the
// declaration; later calls find it in fvfDeclarations and create nothing.
HRESULT CloudDirect3DDevice9::SetFVF(DWORD fvf)
{
    DeviceLockGuard guard(lock);
    if (recordingStateBlock) {
        // The code is recorded before any decoding, so an FVF that cannot be converted is not
        // refused here.
        recordingStateBlock->RecordFVF(fvf);
        return D3D_OK;
    }
    // Games set 0 to say that a declaration follows: the code is kept and the declaration left alone.
    if (fvf == 0) {
        DebugPrint("SetFVF(0) keeps the current vertex declaration");
        state.fvf = 0;
        return D3D_OK;
    }
    CloudDirect3DVertexDeclaration9* declaration = nullptr;
    try {
        auto found = fvfDeclarations.find(fvf);
        if (found != fvfDeclarations.end()) {
            declaration = found->second.Get();
        } else {
            D3DVERTEXELEMENT9 elements[MaxDeclarationElements];
            // Zero elements means the code has no conversion. Returning here, or on a failed
            // creation below, adds nothing to the cache and leaves the current code and
            // declaration in place.
            if (FVFToElements(fvf, elements) == 0) return D3DERR_INVALIDCALL;
            HRESULT result = CloudDirect3DVertexDeclaration9::Create(this, elements, &declaration);
            if (FAILED(result)) return result;
            // The cache's reference does not keep the device alive.
            fvfDeclarations[fvf].Adopt(declaration);
        }
    } catch (...) {
        // Growing the map can throw; the exception is turned into an HRESULT so that it does not
        // cross the COM interface.
        return E_OUTOFMEMORY;
    }
    // Code and declaration are set together, and only once the declaration exists. The state takes
    // its own internal reference besides the cache's.
    state.fvf = fvf;
    state.vertexDeclaration.Set(declaration);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::GetFVF(DWORD* fvf)
{
    DeviceLockGuard guard(lock);
    if (!fvf) return E_POINTER;
    *fvf = state.fvf;
    return D3D_OK;
}

// The shared handle is ignored. As in CreateVertexDeclaration, out is written on failure too, from
// a pointer that starts as null.
HRESULT CloudDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** out, HANDLE*)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    CloudDirect3DVertexBuffer9* made = nullptr;
    HRESULT result = CloudDirect3DVertexBuffer9::Create(this, length, usage, fvf, pool, &made);
    *out = made;
    return result;
}

HRESULT CloudDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DIndexBuffer9** out, HANDLE*)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    CloudDirect3DIndexBuffer9* made = nullptr;
    HRESULT result = CloudDirect3DIndexBuffer9::Create(this, length, usage, format, pool, &made);
    *out = made;
    return result;
}

}  // namespace tevra
