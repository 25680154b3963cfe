/*
 * Turns a game's element list into a declaration object that owns a copy of the list and an
 * InputLayout built from it. Create checks the elements before it allocates anything, so a
 * published object has valid elements and a layout.
 */
#include "Rendering/D3D9/Declarations/CloudDirect3DVertexDeclaration9.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"

#include <cstring>
#include <new>

namespace tevra {

HRESULT CloudDirect3DVertexDeclaration9::Create(CloudDirect3DDevice9* device, const D3DVERTEXELEMENT9* elements,
                                                CloudDirect3DVertexDeclaration9** out)
{
    *out = nullptr;
    if (!elements) return D3DERR_INVALIDCALL;
    uint32_t count = 0;
    for (uint32_t i = 0; i < MaxDeclarationElements - 1; ++i) {
        // The count includes the marker: two elements with the marker at index 2 give 3.
        if (IsDeclarationEnd(elements[i])) {
            count = i + 1;
            break;
        }
        // The InputLayout constructor indexes its tables by type and usage without a check, so bad
        // values must stop here.
        if (!IsValidVertexElement(elements[i])) return D3DERR_INVALIDCALL;
    }
    if (count == 0) return D3DERR_INVALIDCALL;
    CloudDirect3DVertexDeclaration9* made = new (std::nothrow) CloudDirect3DVertexDeclaration9(device);
    if (!made) return E_OUTOFMEMORY;
    std::memcpy(made->elements, elements, count * sizeof(D3DVERTEXELEMENT9));
    made->count = count;
    // Building the layout allocates memory and may throw, and no exception may cross a COM-style
    // call.
    try {
        made->layout = std::make_unique<CloudD3d9::InputLayout>(device->D3D11Device(), made->elements, count);
    } catch (...) {
        made->Release();
        return E_OUTOFMEMORY;
    }
    *out = made;
    return D3D_OK;
}

HRESULT CloudDirect3DVertexDeclaration9::GetDevice(IDirect3DDevice9** device)
{
    DeviceLockGuard guard(Lock());
    return GetDeviceOf(*this, device);
}

HRESULT CloudDirect3DVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* outCount)
{
    DeviceLockGuard guard(Lock());
    if (!out) return E_POINTER;
    if (!outCount) return E_INVALIDARG;
    std::memcpy(out, elements, count * sizeof(D3DVERTEXELEMENT9));
    *outCount = count;
    return S_OK;
}

}  // namespace tevra
