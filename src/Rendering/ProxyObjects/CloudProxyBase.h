#pragma once
// The head that every graphics proxy starts with: the COM interface table pointer of the proxy's class, then these
// 24 bytes. A proxy class derives first from its COM interface and then from CloudProxy<N>, so with one interface
// table and no virtual destructor ahead of it the whole object is the 32-byte head.

#include "Rendering/ProxyObjects/CloudProxyData.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tevra {

// The class of a live table element. Some numbers serve two classes; the DXGI objects, which never enter the table,
// share the last.
enum class CloudProxyType : int32_t {
    BlendState = 1,
    ClassLinkage = 1,
    Buffer = 2,
    CommandList = 3,
    DepthStencilState = 4,
    DepthStencilView = 5,
    Device = 6,
    DeviceContext = 7,
    DomainShader = 8,
    HullShader = 9,
    InputLayout = 10,
    PixelShader = 11,
    RasterizerState = 12,
    RenderTargetView = 13,
    SamplerState = 14,
    ShaderResourceView = 15,
    UnorderedAccessView = 16,
    Texture1D = 17,
    Texture2D = 18,
    Texture3D = 19,
    VertexShader = 20,
    GeometryShader = 21,
    ComputeShader = 22,
    Query = 23,
    SwapChain = 24,
    Dxgi = 25,
};

// The four bytes of `tag` as they lie in memory.
constexpr uint32_t ProxyTag(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}
constexpr uint32_t ProxyTagConstructed = ProxyTag("rotc");
constexpr uint32_t ProxyTagInTable = ProxyTag("cYIF");
constexpr uint32_t ProxyTagReleased = 0xFFFFFFFF;

constexpr uint32_t ProxyHandleIndexBits = 0x7FFFFFFF;
constexpr size_t CloudProxyHeadSize = 32;
// Where the head's own fields start in a proxy: behind the interface table pointer.
constexpr size_t CloudProxyHeadOffset = sizeof(void*);

class CloudProxyBase {
public:
    std::unique_ptr<CloudProxyData> data;  // null when the class keeps no side data
    int32_t type = -1;
    uint32_t tag = ProxyTagConstructed;
    std::atomic<int32_t> refCount{1};
    uint32_t handle = 0;  // bits 0-30 the element index, 0 outside the table; bit 31 is never set here

    uint32_t Index() const { return handle & ProxyHandleIndexBits; }

protected:
    CloudProxyBase() = default;
    explicit CloudProxyBase(std::unique_ptr<CloudProxyData> sideData) : data(std::move(sideData)) {}
    // Not virtual: nothing may come ahead of the interface's own slots.
    ~CloudProxyBase() = default;
    CloudProxyBase(const CloudProxyBase&) = delete;
    CloudProxyBase& operator=(const CloudProxyBase&) = delete;

    // The final release's marks on the head. Done here, never in a destructor: a table element outlives its object,
    // and stores into an object whose lifetime ends are dead to the compiler.
    void MarkReleased()
    {
        data.reset();
        tag = ProxyTagReleased;
        refCount.exchange(0, std::memory_order_acq_rel);
        handle &= ~ProxyHandleIndexBits;
    }
};
static_assert(sizeof(CloudProxyBase) == CloudProxyHeadSize - CloudProxyHeadOffset);
static_assert(std::atomic<int32_t>::is_always_lock_free);

template <CloudProxyType N>
class CloudProxy : public CloudProxyBase {
public:
    static constexpr CloudProxyType TypeNumber = N;

protected:
    CloudProxy() = default;
    explicit CloudProxy(std::unique_ptr<CloudProxyData> sideData) : CloudProxyBase(std::move(sideData)) {}
    ~CloudProxy() = default;
};

}  // namespace tevra
