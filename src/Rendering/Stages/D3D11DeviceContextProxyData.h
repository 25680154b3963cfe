#pragma once
// What a context keeps beside its 32-byte head: its device, the pipeline shadow, a deferred context's records and
// open buffer maps, the query request timer and the predicate.

#include "Common/Utility/Timers.h"
#include "Compression/AlignedBuffer.h"
#include "Rendering/ProxyObjects/CloudProxyData.h"
#include "Rendering/Stages/CloudRecordList.h"
#include "Rendering/Stages/CloudStages.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace tevra {

// A buffer mapped on a deferred context: the game writes into a block of the context's own, which the Unmap record
// carries whole. The block stays after the Unmap, so that a later map that does not overwrite starts from what this
// context last unmapped; the entry keeps its buffer alive for that.
struct DeferredMap {
    Microsoft::WRL::ComPtr<ID3D11Resource> resource;
    AlignedBuffer block;
    uint32_t size = 0;
    uint32_t mapType = 0;
    uint32_t mapFlags = 0;
    bool open = false;
};

class D3D11DeviceContextProxyData final : public CloudProxyData {
public:
    D3D11DeviceContextProxyData(ID3D11Device* owner, bool immediateContext) : device(owner), immediate(immediateContext)
    {
        // A deferred context keeps its device alive; the immediate one counts its references on the device instead.
        if (!immediate) deviceReference = owner;
    }
    ~D3D11DeviceContextProxyData() override;

    bool OnReply(const ProxyReply&) override { return RefuseProxyReply(L"D3D11DeviceContextProxyData"); }

    ID3D11Device* device;
    Microsoft::WRL::ComPtr<ID3D11Device> deviceReference;
    CloudStages stages;
    CloudRecordList records;
    bool immediate;
    std::map<std::pair<ID3D11Resource*, uint32_t>, DeferredMap> deferredMaps;
    std::unique_ptr<void*[]> watchAddresses;  // the written pages of a watched Unmap; off the game's stack
    PerfTimer queryTimer;
    Microsoft::WRL::ComPtr<ID3D11Predicate> predicate;
    BOOL predicateValue = FALSE;
};

}  // namespace tevra
