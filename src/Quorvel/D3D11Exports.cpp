// The two device exports. Each builds a device proxy with its immediate context (and the second a swap chain), hands
// them to the game and records their creation, which also brings the client session up on the process's first
// command. Both first finish start-up and may open the texture-compression shared storage.

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/Immortal.h"
#include "Common/Utility/MurmurHash3.h"
#include "Quorvel/Startup.h"
#include "Rendering/CommandBuffer/Records/DeviceRecords.h"
#include "Rendering/DXGI/DXGISwapChainProxy.h"
#include "Rendering/ProxyObjects/Device/D3D11DeviceProxy.h"
#include "Rendering/ProxyObjects/ScopedCommand.h"
#include "Rendering/Stages/D3D11DeviceContextProxy.h"
#include "Threading/SharedStorage/CloudSharedStorageImpl.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <d3d11.h>
#include <wrl/client.h>

#include <cstring>
#include <memory>
#include <new>

namespace tevra {

namespace {

INIT_ONCE TextureCompressionOnce = INIT_ONCE_STATIC_INIT;
// Made once and never freed: nothing in this process reads it yet, and other processes of the game share it.
Immortal<std::unique_ptr<CloudSharedStorageImpl>> TextureCompressionStorage;

BOOL CALLBACK SetUpTextureCompressionStorage(PINIT_ONCE, PVOID, PVOID*)
{
    EnsureDeferredInit();
    if (!GetBoolProperty("Cloud.D3D11.TextureCompression.Enabled", false)) return TRUE;
    int sizeMB = GetIntProperty("Cloud.D3D11.TextureCompression.BufferSizeMB", 8);
    if (sizeMB == 0) return TRUE;
    char program[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    uint32_t key = MurmurHash3_x86_32(program, length, 0);
    uint64_t capacity = (uint64_t(static_cast<uint32_t>(sizeMB)) * 1048576) & 0xFFFFFFFF;
    // Without the storage nothing is lost: it has no reader yet.
    std::unique_ptr<CloudSharedStorageImpl> storage(new (std::nothrow) CloudSharedStorageImpl(key, capacity));
    if (storage && storage->IsReady()) *TextureCompressionStorage = std::move(storage);
    return TRUE;
}

void SetUpOnce()
{
    InitOnceExecuteOnce(&TextureCompressionOnce, SetUpTextureCompressionStorage, nullptr, nullptr);
}

bool IsOfferedDriverType(D3D_DRIVER_TYPE type)
{
    return type == D3D_DRIVER_TYPE_UNKNOWN || type == D3D_DRIVER_TYPE_HARDWARE;
}

// Hands the device and its immediate context to the game. The context's reference counts on the device, so the
// device that the caller built is let go here unless the game asked for it too.
void HandOut(Microsoft::WRL::ComPtr<D3D11DeviceProxy> device, ID3D11Device** ppDevice,
             ID3D11DeviceContext** ppImmediateContext)
{
    if (ppImmediateContext) device->GetImmediateContext(ppImmediateContext);
    if (ppDevice) *ppDevice = device.Detach();
}

void ClearOutputs(ID3D11Device** ppDevice, ID3D11DeviceContext** ppImmediateContext)
{
    if (ppDevice) *ppDevice = nullptr;
    if (ppImmediateContext) *ppImmediateContext = nullptr;
}

HRESULT CreateDevice(D3D_DRIVER_TYPE driverType, ID3D11Device** ppDevice, D3D_FEATURE_LEVEL* pFeatureLevel,
                     ID3D11DeviceContext** ppImmediateContext)
{
    SetUpOnce();
    if (!IsOfferedDriverType(driverType)) return E_FAIL;
    ClearOutputs(ppDevice, ppImmediateContext);
    // Whatever was asked for, the device is 11_0.
    if (pFeatureLevel) *pFeatureLevel = D3D_FEATURE_LEVEL_11_0;

    Microsoft::WRL::ComPtr<D3D11DeviceProxy> device = D3D11DeviceProxy::Create();
    if (!device) return E_OUTOFMEMORY;
    // A probe asks only whether a device could be made. Its device and context take their handles all the same, so
    // that the next device's record names the handles that follow; they are never recorded, never handed out and
    // never released, since a release would announce handles that the renderer never saw.
    if (!ppDevice && !ppImmediateContext) {
        static_cast<void>(device.Detach());
        return S_OK;
    }
    CreateDeviceRecord record{};
    record.device = device->Index();
    record.driverType = static_cast<uint32_t>(driverType);
    record.immediateContext = device->ImmediateContext()->ContextHandle();
    {
        ScopedCommand command(CreateDeviceRecord::fid, CreateDeviceRecord::channel, sizeof(record));
        command.WriteRecord(record);
    }
    HandOut(std::move(device), ppDevice, ppImmediateContext);
    return S_OK;
}

HRESULT CreateDeviceAndSwapChain(D3D_DRIVER_TYPE driverType, const DXGI_SWAP_CHAIN_DESC* pSwapChainDesc,
                                 IDXGISwapChain** ppSwapChain, ID3D11Device** ppDevice,
                                 D3D_FEATURE_LEVEL* pFeatureLevel, ID3D11DeviceContext** ppImmediateContext)
{
    SetUpOnce();
    if (!IsOfferedDriverType(driverType)) return E_FAIL;
    if (ppSwapChain) *ppSwapChain = nullptr;
    ClearOutputs(ppDevice, ppImmediateContext);
    if (pFeatureLevel) *pFeatureLevel = D3D_FEATURE_LEVEL_11_0;
    // A probe makes nothing, and above all does not take the game's window.
    if (!ppSwapChain && !ppDevice && !ppImmediateContext) return S_OK;
    if (!pSwapChainDesc) return E_INVALIDARG;

    // Handles in this order: the swap chain, its back buffers, the device, its immediate context.
    uint32_t swapChainIndex = 0;
    HRESULT result = E_OUTOFMEMORY;
    Microsoft::WRL::ComPtr<DXGISwapChainProxy> swapChain =
        DXGISwapChainProxy::Create(*pSwapChainDesc, nullptr, &swapChainIndex, &result);
    if (!swapChain) return result;
    Microsoft::WRL::ComPtr<D3D11DeviceProxy> device = D3D11DeviceProxy::Create();
    if (!device) return E_OUTOFMEMORY;
    DXGISwapChainProxyData* swapChainData = swapChain->Data();
    swapChainData->SetDevice(device.Get());

    // The description as the swap chain resolved it: a size of 0 is the window's, which a renderer cannot know.
    CreateDeviceAndSwapChainRecord record{};
    record.desc = SwapChainDescFieldsOf(swapChainData->desc);
    record.swapChain = swapChainIndex;
    record.device = device->Index();
    record.immediateContext = device->ImmediateContext()->ContextHandle();
    {
        ScopedCommand command(CreateDeviceAndSwapChainRecord::fid, CreateDeviceAndSwapChainRecord::channel,
                              sizeof(record));
        command.WriteRecord(record);
    }
    swapChainData->RecordBuffers(swapChainIndex);
    if (ppSwapChain) *ppSwapChain = swapChain.Detach();
    HandOut(std::move(device), ppDevice, ppImmediateContext);
    return S_OK;
}

}  // namespace

}  // namespace tevra

extern "C" {

HRESULT WINAPI CloudD3D11CreateDevice(IDXGIAdapter*, D3D_DRIVER_TYPE driverType, HMODULE, UINT,
                                      const D3D_FEATURE_LEVEL*, UINT, UINT, ID3D11Device** ppDevice,
                                      D3D_FEATURE_LEVEL* pFeatureLevel, ID3D11DeviceContext** ppImmediateContext)
{
    return tevra::CreateDevice(driverType, ppDevice, pFeatureLevel, ppImmediateContext);
}

HRESULT WINAPI CloudD3D11CreateDeviceAndSwapChain(IDXGIAdapter*, D3D_DRIVER_TYPE driverType, HMODULE, UINT,
                                                  const D3D_FEATURE_LEVEL*, UINT, UINT,
                                                  const DXGI_SWAP_CHAIN_DESC* pSwapChainDesc,
                                                  IDXGISwapChain** ppSwapChain, ID3D11Device** ppDevice,
                                                  D3D_FEATURE_LEVEL* pFeatureLevel,
                                                  ID3D11DeviceContext** ppImmediateContext)
{
    return tevra::CreateDeviceAndSwapChain(driverType, pSwapChainDesc, ppSwapChain, ppDevice, pFeatureLevel,
                                           ppImmediateContext);
}
}
