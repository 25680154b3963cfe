/*
 * Adds to the shared buffer code what is particular to indices: their format, their size and read
 * access to the bytes in system memory. Objects come from Create, and the format stored there
 * later decides how the base class binds the buffer.
 */
#pragma once
// The emulated IDirect3DIndexBuffer9.

#include "Rendering/D3D9/Buffers/CloudDirect3DBuffer9.h"

namespace tevra {

class CloudDirect3DIndexBuffer9 final : public CloudDirect3DBuffer9<CloudDirect3DIndexBuffer9, IDirect3DIndexBuffer9> {
public:
    static HRESULT Create(CloudDirect3DDevice9* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          CloudDirect3DIndexBuffer9** out);

    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* description) override;

    DXGI_FORMAT IndexFormat() const
    {
        return description.Format == D3DFMT_INDEX32 ? DXGI_FORMAT_R32_UINT : DXGI_FORMAT_R16_UINT;
    }
    // Bytes per index, so a 120-byte buffer holds 60 indices of 16 bits or 30 of 32 bits.
    uint32_t IndexSize() const { return description.Format == D3DFMT_INDEX32 ? 4 : 2; }
    // The bytes the game wrote, for the draws that rewrite indices (fans); null when they cannot be had.
    const uint8_t* Contents();
    // Ends a use of the pointer from Contents, which must not be read afterwards.
    void DropContents();

    static constexpr UINT BindFlags = D3D11_BIND_INDEX_BUFFER;

private:
    friend class CloudDirect3DBuffer9<CloudDirect3DIndexBuffer9, IDirect3DIndexBuffer9>;
    CloudDirect3DIndexBuffer9(CloudDirect3DDevice9* device, const D3DINDEXBUFFER_DESC& description);

    D3DINDEXBUFFER_DESC description;
};

}  // namespace tevra
