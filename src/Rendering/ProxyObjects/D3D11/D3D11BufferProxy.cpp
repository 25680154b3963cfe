#include "Rendering/ProxyObjects/D3D11/D3D11BufferProxy.h"

#include "Compression/BufferUpdateDecoder.h"

namespace tevra {

std::unique_ptr<D3D11BufferProxyData> D3D11BufferProxyData::Create(const D3D11_BUFFER_DESC& desc,
                                                                   const D3D11_SUBRESOURCE_DATA* initialData)
{
    std::unique_ptr<D3D11BufferProxyData> made = MakeGlobal<D3D11BufferProxyData>(desc);
    if (!made) return nullptr;
    if (desc.CPUAccessFlags == 0 || desc.ByteWidth == 0) return made;
    // Only buffers that the CPU reaches keep a shadow from the start; the others get one at their first update.
    if (!made->shadow.Initialize(desc.ByteWidth)) return nullptr;
    if (initialData && initialData->pSysMem) {
        made->shadow.SetData(initialData->pSysMem, desc.ByteWidth);
    } else if ((desc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE) && desc.Usage != D3D11_USAGE_DYNAMIC) {
        made->shadow.Clear(desc.ByteWidth);
    }
    return made;
}

bool D3D11BufferProxyData::OnReply(const ProxyReply& reply)
{
    // A reply that nobody waits for (a second answer, or one for a map that was never asked) changes nothing.
    if (pending.Count() == 0) return true;
    if (reply.dataSize != desc.ByteWidth || desc.ByteWidth == 0) return false;
    // Checked here first, so that the shadow's own check never has to refuse (and report) a peer's fault.
    BufferUpdateDecoder decoder(reply.mode, reply.updatedUnits, reply.payload);
    if (!decoder.Check(desc.ByteWidth)) return false;
    if (!shadow.Initialize(desc.ByteWidth)) return false;
    if (!shadow.Decompress(reply.mode, 0, reply.updatedUnits, reply.payload)) return false;
    pending.Lower();
    return true;
}

HRESULT D3D11BufferProxy::QueryOtherInterface(REFIID interfaceId, void** object)
{
    // Games probe a resource for the other kinds; that is no fault.
    if (interfaceId == __uuidof(ID3D11Texture2D) || interfaceId == __uuidof(ID3D11Texture3D)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return ResourceBase::QueryOtherInterface(interfaceId, object);
}

void D3D11BufferProxy::GetDesc(D3D11_BUFFER_DESC* desc)
{
    if (const D3D11BufferProxyData* bufferData = Data(); desc && bufferData) *desc = bufferData->desc;
}

D3D11BufferProxyData* BufferDataOf(const ID3D11Resource* resource)
{
    return ResourceDataOf<D3D11BufferProxy>(resource);
}

}  // namespace tevra
