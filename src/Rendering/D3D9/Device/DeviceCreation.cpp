#include "Rendering/D3D9/Device/BuiltInShaders.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"

#include <new>

namespace tevra {

CloudDirect3DDevice9::CloudDirect3DDevice9() = default;
CloudDirect3DDevice9::~CloudDirect3DDevice9() = default;

HRESULT CloudDirect3DDevice9::Create(const DeviceCreation& creation, D3DPRESENT_PARAMETERS* parameters,
                                     CloudDirect3DDevice9** out)
{
    *out = nullptr;
    auto* made = new (std::nothrow) CloudDirect3DDevice9();
    if (!made) return E_OUTOFMEMORY;
    HRESULT result = made->Initialize(creation, parameters);
    if (FAILED(result)) {
        made->Destroy();
        return result;
    }
    *out = made;
    return result;
}

HRESULT CloudDirect3DDevice9::Initialize(const DeviceCreation&, D3DPRESENT_PARAMETERS*)
{
    return E_NOTIMPL;
}

void CloudDirect3DDevice9::Destroy()
{
    lock.Leave();
    delete this;
}

}  // namespace tevra
