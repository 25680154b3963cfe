// The device's state-block methods: while a block records, the setters hand their calls to it.

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Device/StateBlockRecording.h"
#include "Rendering/D3D9/StateBlocks/CloudDirect3DStateBlock9.h"

namespace tevra {

HRESULT CloudDirect3DDevice9::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** out)
{
    DeviceLockGuard guard(lock);
    if (!out) return E_POINTER;
    CloudDirect3DStateBlock9* block = nullptr;
    HRESULT result = CloudDirect3DStateBlock9::Create(this, type, &block);
    *out = block;
    return result;
}

HRESULT CloudDirect3DDevice9::BeginStateBlock()
{
    DeviceLockGuard guard(lock);
    if (recordingStateBlock) return D3DERR_INVALIDCALL;
    CloudDirect3DStateBlock9* block = nullptr;
    HRESULT result = CloudDirect3DStateBlock9::CreateForRecording(this, &block);
    if (FAILED(result)) return result;
    // Held as the device's own reference while it records, so that it does not keep the device alive.
    recordingStateBlock.Adopt(block);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::EndStateBlock(IDirect3DStateBlock9** out)
{
    DeviceLockGuard guard(lock);
    if (!recordingStateBlock) return D3DERR_INVALIDCALL;
    if (!out) return E_POINTER;
    CloudDirect3DStateBlock9* block = recordingStateBlock.Get();
    block->AddRef();
    recordingStateBlock.Reset();
    *out = block;
    return D3D_OK;
}

HRESULT RecordShaderConstants(CloudDirect3DStateBlock9* block, ShaderConstantStage stage, ShaderConstantKind kind,
                              UINT start, const void* data, UINT count)
{
    uint32_t array = (stage == ShaderConstantStage::Pixel ? 3 : 0) + static_cast<uint32_t>(kind);
    block->RecordConstants(static_cast<ConstantArray>(array), start, data, count);
    return D3D_OK;
}

}  // namespace tevra
