#pragma once
// What the device needs of every texture kind (2D, cube, volume) to bind and copy it.

#include <d3d11.h>
#include <d3d9.h>

namespace tevra {

class D3D9Object;

class CloudDirect3DBaseTexture9 {
public:
    // The view that the draw binds; a texture whose Direct3D 11 object is still missing makes it first.
    virtual ID3D11ShaderResourceView* DrawView() = 0;
    // The Direct3D 11 resource for UpdateTexture, made first when missing; null when it cannot be made.
    virtual ID3D11Resource* CopyResource() = 0;
    virtual D3D9Object& Object() = 0;

protected:
    CloudDirect3DBaseTexture9() = default;
    ~CloudDirect3DBaseTexture9() = default;
};

}  // namespace tevra
