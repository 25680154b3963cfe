#include "Rendering/DXGI/DXGIAdapter1Proxy.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/DXGI/DXGIFactory1Proxy.h"
#include "Rendering/DXGI/DXGIOutputProxy.h"
#include "Rendering/DXGI/GpuAdapterRecord.h"

#include <cstring>

namespace tevra {

HRESULT DXGIAdapter1Proxy::Create(void** adapter)
{
    return HandOut(MakeGlobalProxy<DXGIAdapter1Proxy>(), adapter);
}

HRESULT DXGIAdapter1Proxy::QueryOtherInterface(REFIID, void**)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIAdapter1::QueryInterface: the interface is not supported.");
    return E_NOINTERFACE;
}

HRESULT DXGIAdapter1Proxy::GetParent(REFIID interfaceId, void** parent)
{
    if (!parent) return DXGI_ERROR_INVALID_CALL;
    *parent = nullptr;
    if (interfaceId == __uuidof(IDXGIFactory)) return DXGIFactory1Proxy::Create(interfaceId, parent);
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIAdapter1::GetParent: only IDXGIFactory is supported.");
    return DXGI_ERROR_UNSUPPORTED;
}

HRESULT DXGIAdapter1Proxy::EnumOutputs(UINT index, IDXGIOutput** output)
{
    if (!output) return DXGI_ERROR_INVALID_CALL;
    *output = nullptr;
    if (index != 0) return DXGI_ERROR_NOT_FOUND;
    return DXGIOutputProxy::Create(output);
}

HRESULT DXGIAdapter1Proxy::GetDesc(DXGI_ADAPTER_DESC* desc)
{
    if (!desc) return E_INVALIDARG;
    *desc = CannedAdapterRecord().adapter;
    return S_OK;
}

HRESULT DXGIAdapter1Proxy::CheckInterfaceSupport(REFGUID, LARGE_INTEGER*)
{
    return DXGI_ERROR_UNSUPPORTED;
}

HRESULT DXGIAdapter1Proxy::GetDesc1(DXGI_ADAPTER_DESC1* desc)
{
    if (!desc) return E_INVALIDARG;
    const DXGI_ADAPTER_DESC& canned = CannedAdapterRecord().adapter;
    *desc = {};
    std::memcpy(desc->Description, canned.Description, sizeof(desc->Description));
    desc->VendorId = canned.VendorId;
    desc->DeviceId = canned.DeviceId;
    desc->SubSysId = canned.SubSysId;
    desc->Revision = canned.Revision;
    desc->DedicatedVideoMemory = canned.DedicatedVideoMemory;
    desc->DedicatedSystemMemory = canned.DedicatedSystemMemory;
    desc->SharedSystemMemory = canned.SharedSystemMemory;
    desc->AdapterLuid = canned.AdapterLuid;
    desc->Flags = DXGI_ADAPTER_FLAG_NONE;
    return S_OK;
}

}  // namespace tevra
