#pragma once
// The game's queries. Only occlusion results come from the renderer, as replies that carry the query's own key, so
// that an answer for a query that died never reaches the object that took its handle. Unlike every other object, a
// query is released on the renderer at once by a command of its own.

#include "Rendering/ProxyObjects/D3D11/D3D11DeviceChildProxy.h"

#include <d3d11.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tevra {

class D3D11QueryProxyData final : public CloudProxyData {
public:
    D3D11QueryProxyData(const D3D11_QUERY_DESC& desc, uint32_t key);

    // Stores the status word (the reply's first word); with status 0 also the result, at most resultSize bytes.
    bool OnReply(const ProxyReply& reply) override;

    // For GetData: S_FALSE while the result is pending, else S_OK with min(dataSize, resultSize) bytes of it in out.
    // A zero-size poll copies nothing and answers the same.
    HRESULT CopyResult(void* out, uint32_t dataSize) const;

    D3D11_QUERY_DESC desc;
    uint64_t resultSize;  // 8 for occlusion queries, 0 for every other kind
    uint8_t result[8] = {};
    // 1 while a result is pending (at creation and after an occlusion query's Begin); else the status of the last
    // reply, 0 when it carried the result. Written by whichever thread pumps replies.
    std::atomic<uint32_t> status{1};
};

class D3D11QueryProxy final
    : public D3D11DeviceChildProxy<D3D11QueryProxy, CloudProxyType::Query, ID3D11Query, ID3D11Asynchronous> {
public:
    static constexpr const wchar_t* ClassName = L"ID3D11Query";

    explicit D3D11QueryProxy(std::unique_ptr<D3D11QueryProxyData> sideData) : D3D11DeviceChildProxy(std::move(sideData))
    {
    }

    D3D11QueryProxyData* Data() const { return static_cast<D3D11QueryProxyData*>(data.get()); }

    // The final release forgets the key, sends the query's release command and frees the index once that command's
    // block has left.
    ULONG STDMETHODCALLTYPE Release() override;

    UINT STDMETHODCALLTYPE GetDataSize() override;
    void STDMETHODCALLTYPE GetDesc(D3D11_QUERY_DESC* desc) override;
};
static_assert(sizeof(D3D11QueryProxy) == CloudProxyHeadSize);

// The side data of a query proxy that the game handed in; null for anything else and for a released proxy.
D3D11QueryProxyData* QueryDataOf(const ID3D11Asynchronous* query);

// The next reply key of the process: never 0.
uint32_t NextQueryReplyKey();

}  // namespace tevra
