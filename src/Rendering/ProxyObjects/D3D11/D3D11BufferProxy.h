#pragma once
// The game's buffers. The side data keeps the description and, for buffers that the CPU reaches, the shadow copy in
// the delta coder, through which Unmap and UpdateSubresource send only what changed and a read map receives the
// renderer's contents.

#include "Compression/CloudBufferCompression.h"
#include "Rendering/ProxyObjects/D3D11/D3D11ResourceProxy.h"

#include <d3d11.h>

#include <cstdint>
#include <memory>

namespace tevra {

// The map type of a resource or subresource that is not mapped.
constexpr int32_t NotMapped = -1;

class D3D11BufferProxyData final : public CloudProxyData {
public:
    // A buffer of desc; its shadow is filled from initialData (ByteWidth bytes), else zeroed when the CPU writes it
    // and it is not dynamic. Null when the shadow's memory could not be had.
    static std::unique_ptr<D3D11BufferProxyData> Create(const D3D11_BUFFER_DESC& desc,
                                                        const D3D11_SUBRESOURCE_DATA* initialData);

    explicit D3D11BufferProxyData(const D3D11_BUFFER_DESC& desc) : desc(desc) {}

    // A read-back: the renderer's encoded contents of the whole buffer, applied to the shadow from offset 0. The
    // reply is checked against the payload's length and ByteWidth before anything is written.
    bool OnReply(const ProxyReply& reply) override;

    D3D11_BUFFER_DESC desc;
    int32_t mapType = NotMapped;  // the D3D11_MAP of the open map
    bool writeWatch = false;      // the open map hands out the shadow's write-watched region
    // Set by the context when the GPU may have written the buffer behind the shadow's back (an unordered-access or
    // stream-output binding, a copy into it that the shadow does not mirror): an update equal to the shadow is then
    // no proof that nothing changes, and is sent.
    bool shadowDiverged = false;
    CloudBufferCompression shadow;  // empty until first needed, unless the CPU reaches the buffer
};

class D3D11BufferProxy final : public D3D11ResourceProxy<D3D11BufferProxy, CloudProxyType::Buffer,
                                                         D3D11_RESOURCE_DIMENSION_BUFFER, 0, ID3D11Buffer> {
public:
    static constexpr const wchar_t* ClassName = L"ID3D11Buffer";

    explicit D3D11BufferProxy(std::unique_ptr<D3D11BufferProxyData> sideData) : D3D11ResourceProxy(std::move(sideData))
    {
    }

    // Null for a proxy without side data.
    D3D11BufferProxyData* Data() const { return static_cast<D3D11BufferProxyData*>(data.get()); }

    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);
    void STDMETHODCALLTYPE GetDesc(D3D11_BUFFER_DESC* desc) override;
};
static_assert(sizeof(D3D11BufferProxy) == CloudProxyHeadSize);

// The side data of a buffer proxy that the game handed in; null for anything else and for a released proxy.
D3D11BufferProxyData* BufferDataOf(const ID3D11Resource* resource);

}  // namespace tevra
