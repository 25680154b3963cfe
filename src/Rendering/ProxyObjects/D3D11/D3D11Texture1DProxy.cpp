#include "Rendering/ProxyObjects/D3D11/D3D11Texture1DProxy.h"

namespace tevra {

void D3D11Texture1DProxy::GetDesc(D3D11_TEXTURE1D_DESC* desc)
{
    AnswerTextureDesc(Data(), desc, ClassName);
}

}  // namespace tevra
