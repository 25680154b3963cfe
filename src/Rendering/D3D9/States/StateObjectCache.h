#pragma once
// Direct3D 11 state objects by description: the device keeps Direct3D 9 states as Direct3D 11 descriptions and asks
// here for the object of a changed one. Each distinct description is created once and lives as long as the device;
// a description is known by the hash of its bytes alone, so descriptions are built with their padding zeroed.

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>

namespace tevra {

// The key of a description: CRC32C over its bytes, 32 bits at a time, top two bits cleared.
uint64_t StateDescriptionKey(const void* description, size_t size);

template <typename State, typename Description,
          HRESULT (STDMETHODCALLTYPE ID3D11Device::*Create)(const Description*, State**)>
class StateObjectCache {
public:
    explicit StateObjectCache(ID3D11Device* device) : device(device) {}
    virtual ~StateObjectCache() = default;
    StateObjectCache(const StateObjectCache&) = delete;
    StateObjectCache& operator=(const StateObjectCache&) = delete;

    // The object of description, borrowed: it lives until the cache goes. A refused description is not remembered.
    HRESULT Get(const Description* description, State** out)
    {
        *out = nullptr;
        uint64_t key = StateDescriptionKey(description, sizeof(Description));
        auto found = objects.find(key);
        if (found != objects.end()) {
            *out = found->second.Get();
            return S_OK;
        }
        Microsoft::WRL::ComPtr<State> made;
        HRESULT result = (device->*Create)(description, made.GetAddressOf());
        if (FAILED(result) || !made) return FAILED(result) ? result : E_FAIL;
        *out = made.Get();
        objects.emplace(key, std::move(made));
        return result;
    }

    size_t Size() const { return objects.size(); }

private:
    ID3D11Device* device;  // not counted: the device owns its caches
    std::map<uint64_t, Microsoft::WRL::ComPtr<State>> objects;
};

using BlendStateCache = StateObjectCache<ID3D11BlendState, D3D11_BLEND_DESC, &ID3D11Device::CreateBlendState>;
using DepthStencilStateCache =
    StateObjectCache<ID3D11DepthStencilState, D3D11_DEPTH_STENCIL_DESC, &ID3D11Device::CreateDepthStencilState>;
using RasterizerStateCache =
    StateObjectCache<ID3D11RasterizerState, D3D11_RASTERIZER_DESC, &ID3D11Device::CreateRasterizerState>;
using SamplerStateCache = StateObjectCache<ID3D11SamplerState, D3D11_SAMPLER_DESC, &ID3D11Device::CreateSamplerState>;

}  // namespace tevra
