#include "Rendering/DXGI/DXGIOutputProxy.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/DXGI/DXGIAdapter1Proxy.h"
#include "Rendering/DXGI/GpuAdapterRecord.h"

#include <algorithm>

namespace tevra {

HRESULT DXGIOutputProxy::Create(IDXGIOutput** output)
{
    std::unique_ptr<DXGIOutputProxyData> sideData = MakeGlobal<DXGIOutputProxyData>();
    if (!sideData) {
        *output = nullptr;
        return E_OUTOFMEMORY;
    }
    return HandOut(MakeGlobalProxy<DXGIOutputProxy>(std::move(sideData)), output);
}

HRESULT DXGIOutputProxy::QueryOtherInterface(REFIID, void**)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::QueryInterface: the interface is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIOutputProxy::SetPrivateData(REFGUID, UINT, const void*)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::SetPrivateData is not supported.");
    return S_OK;
}

HRESULT DXGIOutputProxy::SetPrivateDataInterface(REFGUID, const IUnknown*)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::SetPrivateDataInterface is not supported.");
    return S_OK;
}

HRESULT DXGIOutputProxy::GetPrivateData(REFGUID, UINT* size, void* data)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::GetPrivateData is not supported.");
    return AnswerNoPrivateData(size, data);
}

HRESULT DXGIOutputProxy::GetParent(REFIID interfaceId, void** parent)
{
    if (!parent) return DXGI_ERROR_INVALID_CALL;
    *parent = nullptr;
    if (interfaceId == __uuidof(IDXGIAdapter) || interfaceId == __uuidof(IDXGIAdapter1)) {
        return DXGIAdapter1Proxy::Create(parent);
    }
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::GetParent: only the adapter interfaces are supported.");
    return DXGI_ERROR_UNSUPPORTED;
}

HRESULT DXGIOutputProxy::GetDesc(DXGI_OUTPUT_DESC* desc)
{
    if (!desc) return E_INVALIDARG;
    *desc = CannedAdapterRecord().output;
    return S_OK;
}

// The count for a format is that of its group; a format that the table lacks has no modes. Flags are not used.
HRESULT DXGIOutputProxy::GetDisplayModeList(DXGI_FORMAT format, UINT, UINT* modeCount, DXGI_MODE_DESC* modes)
{
    if (!modeCount) return DXGI_ERROR_INVALID_CALL;
    std::span<const DXGI_MODE_DESC> list = format == DXGI_FORMAT_UNKNOWN ? DisplayModeTable() : DisplayModesOf(format);
    auto available = static_cast<UINT>(list.size());
    if (!modes) {
        *modeCount = available;
        return S_OK;
    }
    UINT copied = std::min(*modeCount, available);
    std::copy_n(list.begin(), copied, modes);
    if (*modeCount < available) return DXGI_ERROR_MORE_DATA;
    *modeCount = available;
    return S_OK;
}

HRESULT DXGIOutputProxy::FindClosestMatchingMode(const DXGI_MODE_DESC* mode, DXGI_MODE_DESC* closest, IUnknown*)
{
    if (!mode || !closest) return DXGI_ERROR_INVALID_CALL;
    *closest = *mode;
    return S_OK;
}

HRESULT DXGIOutputProxy::WaitForVBlank()
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::WaitForVBlank is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIOutputProxy::TakeOwnership(IUnknown*, BOOL)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::TakeOwnership is not supported.");
    return E_NOTIMPL;
}

void DXGIOutputProxy::ReleaseOwnership()
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::ReleaseOwnership is not supported.");
}

HRESULT DXGIOutputProxy::GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES*)
{
    return DXGI_ERROR_UNSUPPORTED;
}

HRESULT DXGIOutputProxy::SetGammaControl(const DXGI_GAMMA_CONTROL*)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::SetGammaControl is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIOutputProxy::GetGammaControl(DXGI_GAMMA_CONTROL*)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::GetGammaControl is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIOutputProxy::SetDisplaySurface(IDXGISurface*)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::SetDisplaySurface is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIOutputProxy::GetDisplaySurfaceData(IDXGISurface*)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::GetDisplaySurfaceData is not supported.");
    return E_NOTIMPL;
}

HRESULT DXGIOutputProxy::GetFrameStatistics(DXGI_FRAME_STATISTICS*)
{
    CLOUD_ASSERT_NONTERMINATING(L"IDXGIOutput::GetFrameStatistics is not supported.");
    return E_NOTIMPL;
}

}  // namespace tevra
