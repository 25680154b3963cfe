#pragma once
// The game's class linkages: a handle that shaders name at their creation. Class instances are not offered.

#include "Rendering/ProxyObjects/D3D11/D3D11DeviceChildProxy.h"

#include <d3d11.h>

namespace tevra {

class D3D11ClassLinkageProxy final
    : public D3D11DeviceChildProxy<D3D11ClassLinkageProxy, CloudProxyType::ClassLinkage, ID3D11ClassLinkage> {
public:
    static constexpr const wchar_t* ClassName = L"ID3D11ClassLinkage";

    HRESULT STDMETHODCALLTYPE GetClassInstance(LPCSTR classInstanceName, UINT instanceIndex,
                                               ID3D11ClassInstance** instance) override;
    HRESULT STDMETHODCALLTYPE CreateClassInstance(LPCSTR classTypeName, UINT constantBufferOffset,
                                                  UINT constantVectorOffset, UINT textureOffset, UINT samplerOffset,
                                                  ID3D11ClassInstance** instance) override;
};
static_assert(sizeof(D3D11ClassLinkageProxy) == CloudProxyHeadSize);

}  // namespace tevra
