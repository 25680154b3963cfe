/*
 * Ties the shared buffer code to vertex data, adding a description that GetDesc returns as it was
 * given to Create. Locking, uploading and rebinding are all done by the base class.
 */
#pragma once
// The emulated IDirect3DVertexBuffer9.

#include "Rendering/D3D9/Buffers/CloudDirect3DBuffer9.h"

namespace tevra {

class CloudDirect3DVertexBuffer9 final
    : public CloudDirect3DBuffer9<CloudDirect3DVertexBuffer9, IDirect3DVertexBuffer9> {
public:
    static HRESULT Create(CloudDirect3DDevice9* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          CloudDirect3DVertexBuffer9** out);

    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* description) override;

    // Handed to the base constructor and used for each Direct3D 11 buffer that BuildBuffer makes.
    static constexpr UINT BindFlags = D3D11_BIND_VERTEX_BUFFER;

private:
    friend class CloudDirect3DBuffer9<CloudDirect3DVertexBuffer9, IDirect3DVertexBuffer9>;
    CloudDirect3DVertexBuffer9(CloudDirect3DDevice9* device, const D3DVERTEXBUFFER_DESC& description);

    D3DVERTEXBUFFER_DESC description;
};

}  // namespace tevra
