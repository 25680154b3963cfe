#pragma once
// What the emulated vertex and pixel shaders share: creation from the game's tokens, GetDevice, GetFunction and the
// indirect-addressing flag that the draw path reads to choose how float constants travel.

#include "Rendering/D3D9/Device/D3D9ComObject.h"
#include "Rendering/D3D9/ShaderObjects/ShaderFunction.h"

#include <d3d9.h>

#include <cstdint>
#include <new>

namespace tevra {

// versionTag: the high half of the version token that the stream must carry (0xFFFE vertex, 0xFFFF pixel).
template <typename Derived, typename Interface, uint32_t versionTag>
class CloudDirect3DShader9 : public D3D9ComObject<Derived, Interface> {
public:
    // D3DERR_INVALIDCALL (out null) for a stream without a length (see ShaderFunction) or of the other stage.
    static HRESULT Create(CloudDirect3DDevice9* device, const DWORD* tokens, Derived** out)
    {
        *out = nullptr;
        if (!tokens) return D3DERR_INVALIDCALL;
        Derived* made = new (std::nothrow) Derived(device);
        if (!made) return E_OUTOFMEMORY;
        bool copied = false;
        try {
            copied = made->function.Copy(tokens);
        } catch (...) {
            made->Release();
            return E_OUTOFMEMORY;
        }
        if (!copied || (made->function.Tokens()[0] >> 16) != versionTag) {
            made->Release();
            return D3DERR_INVALIDCALL;
        }
        *out = made;
        return D3D_OK;
    }

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override
    {
        DeviceLockGuard guard(this->Lock());
        return GetDeviceOf(*this, device);
    }

    HRESULT STDMETHODCALLTYPE GetFunction(void* data, UINT* size) override
    {
        DeviceLockGuard guard(this->Lock());
        if (!size) return D3DERR_INVALIDCALL;
        function.Read(data, size);
        return D3D_OK;
    }

    // 0xFFFFFFFF until a variant has been made, then whether the float constants are addressed relatively.
    uint32_t HasIndirectAddressing() const { return hasIndirectAddressing; }

protected:
    explicit CloudDirect3DShader9(CloudDirect3DDevice9* device) : D3D9ComObject<Derived, Interface>(device) {}

    ShaderFunction function;
    uint32_t hasIndirectAddressing = 0xFFFFFFFF;
};

}  // namespace tevra
