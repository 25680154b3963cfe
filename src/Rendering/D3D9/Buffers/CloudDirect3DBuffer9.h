#pragma once
// What vertex and index buffers share: one Direct3D 11 buffer that the draw path binds, and the system-memory copy
// that Lock hands out and Unlock uploads. With copy-on-write a buffer that is not dynamic makes its Direct3D 11
// buffer only at its first unlock, immutable and filled; a second unlock turns it into an ordinary default buffer.

#include "Rendering/D3D9/Device/D3D9ComObject.h"
#include "Rendering/D3D9/Resources/CloudD3DPrivateData.h"
#include "Rendering/D3D9/Resources/SysMemCopy.h"

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>

namespace tevra {

template <typename Derived, typename Interface>
class CloudDirect3DBuffer9 : public D3D9ComObject<Derived, Interface, IDirect3DResource9> {
    using Base = D3D9ComObject<Derived, Interface, IDirect3DResource9>;

public:
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID key, const void* data, DWORD size, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID key, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID key) override;
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Unlock() override;

    // The Direct3D 11 buffer for a draw; a copy-on-write buffer that was never unlocked gets a default one first.
    ID3D11Buffer* DrawBuffer();
    uint32_t Length() const { return length; }

protected:
    CloudDirect3DBuffer9(CloudDirect3DDevice9* device, uint32_t length, DWORD usage, UINT bindFlags);
    HRESULT Initialize();

    // Makes the Direct3D 11 buffer again, immutable from the copy or default and empty.
    HRESULT BuildBuffer(bool withData);

private:
    static void OnUnlocked(void* context, bool first);
    void Upload(uint32_t start, uint32_t end);
    // A buffer that the device has bound gets its new Direct3D 11 buffer bound too.
    void BindAgain();

    uint32_t length;
    DWORD usage;
    UINT bindFlags;
    CloudD3DPrivateData privateData;
    uint32_t lockNesting = 0;
    // The union of the ranges of the open locks, uploaded at the last Unlock.
    uint32_t lockedStart = 0;
    uint32_t lockedEnd = 0;
    bool readOnly = true;
    uint32_t firstUnlocks = 0;
    bool copyOnWrite = false;
    bool buildingCopy = false;

protected:
    SysMemCopy copy;
    Microsoft::WRL::ComPtr<ID3D11Buffer> buffer;
};

}  // namespace tevra
