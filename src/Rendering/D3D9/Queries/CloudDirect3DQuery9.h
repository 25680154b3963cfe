#pragma once
// The emulated IDirect3DQuery9. Occlusion queries are real Direct3D 11 queries; event queries are always complete;
// the timestamp kinds answer from the performance counter; every other kind is accepted and yields no data.

#include "Rendering/D3D9/Device/D3D9ComObject.h"

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>

namespace tevra {

class CloudDirect3DQuery9 final : public D3D9ComObject<CloudDirect3DQuery9, IDirect3DQuery9> {
public:
    static HRESULT Create(CloudDirect3DDevice9* device, D3DQUERYTYPE type, CloudDirect3DQuery9** out);

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
    D3DQUERYTYPE STDMETHODCALLTYPE GetType() override;
    DWORD STDMETHODCALLTYPE GetDataSize() override;
    HRESULT STDMETHODCALLTYPE Issue(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetData(void* data, DWORD size, DWORD flags) override;

private:
    CloudDirect3DQuery9(CloudDirect3DDevice9* device, D3DQUERYTYPE type) : D3D9ComObject(device), type(type) {}

    D3DQUERYTYPE type;
    uint64_t frequency = 0;
    uint64_t startCounter = 0;
    uint64_t elapsedCounter = 0;
    bool ready = false;
    Microsoft::WRL::ComPtr<ID3D11Query> occlusion;
};

}  // namespace tevra
