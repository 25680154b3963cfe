/*
 * Creates queries for the device under its lock; on failure the caller's pointer is set to null
 * and the error code returned.
 */
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Queries/CloudDirect3DQuery9.h"

namespace tevra {

HRESULT CloudDirect3DDevice9::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    CloudDirect3DQuery9* made = nullptr;
    HRESULT result = CloudDirect3DQuery9::Create(this, type, &made);
    *out = made;
    return result;
}

}  // namespace tevra
