#pragma once
// The emulated IDirect3DVertexDeclaration9: the game's elements and the Direct3D 11 input layouts made from them.

#include "Rendering/D3D9/Declarations/InputLayout.h"
#include "Rendering/D3D9/Declarations/VertexElements.h"
#include "Rendering/D3D9/Device/D3D9ComObject.h"

#include <d3d9.h>

#include <memory>
#include <span>

namespace tevra {

class CloudDirect3DVertexDeclaration9 final
    : public D3D9ComObject<CloudDirect3DVertexDeclaration9, IDirect3DVertexDeclaration9> {
public:
    // D3DERR_INVALIDCALL (out null) for a list without an end marker among its first 32 entries, or with an
    // element that has no Direct3D 11 counterpart.
    static HRESULT Create(CloudDirect3DDevice9* device, const D3DVERTEXELEMENT9* elements,
                          CloudDirect3DVertexDeclaration9** out);

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
    HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

    // The elements without the end marker.
    std::span<const D3DVERTEXELEMENT9> Elements() const { return {elements, count - 1}; }
    // With the end marker.
    std::span<const D3DVERTEXELEMENT9> ElementsWithEnd() const { return {elements, count}; }
    CloudD3d9::InputLayout& Layout() { return *layout; }

private:
    explicit CloudDirect3DVertexDeclaration9(CloudDirect3DDevice9* device) : D3D9ComObject(device) {}

    D3DVERTEXELEMENT9 elements[MaxDeclarationElements]{};
    uint32_t count = 0;
    std::unique_ptr<CloudD3d9::InputLayout> layout;
};

}  // namespace tevra
