/*
 * Answers the device calls that need no creation record: building the device itself, reference
 * counting, interface queries and capability questions. Create places the device in the handle
 * table and then attaches a DXGI device and an immediate context, both made with a pointer back to
 * it. From then on one atomic count in the head keeps all of them, and AddRef and Release subtract
 * the context's share before reporting a number. The capability methods reply on the spot with
 * constants or canned format tables, so they neither wait for the renderer nor change any state of
 * the device.
 */
#include "Rendering/ProxyObjects/Device/D3D11DeviceProxy.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/DXGI/GpuAdapterRecord.h"
#include "Rendering/Stages/D3D11DeviceContextProxy.h"

#include <d3d11_1.h>
#include <d3d11_2.h>
#include <d3d11sdklayers.h>

#include <algorithm>
#include <cstring>

namespace tevra {

namespace {

// Interfaces that games and tools probe for and do without: refused without a report.
bool IsQuietlyRefused(REFIID interfaceId)
{
    // Without ID3D11Device1 and ID3D11Device2 a game stays on the plain ID3D11Device methods,
    // which are the ones this proxy implements.
    return interfaceId == __uuidof(ID3D11Debug) || interfaceId == __uuidof(ID3D11InfoQueue) ||
           interfaceId == __uuidof(ID3D11SwitchToRef) || interfaceId == __uuidof(ID3D11Device1) ||
           interfaceId == __uuidof(ID3D11Device2);
}

// Copies at most dataSize bytes of answer, as the feature queries whose size the caller chooses do.
template <typename Answer>
HRESULT CopyFeature(const Answer& answer, void* data, UINT dataSize)
{
    if (!data) return E_INVALIDARG;
    // A short buffer gets a truncated answer and still S_OK: 4 bytes for the 8-byte threading
    // answer receive its first BOOL alone. In a longer buffer the bytes past the answer stay as
    // they were.
    std::memcpy(data, &answer, std::min<size_t>(dataSize, sizeof(answer)));
    return S_OK;
}

}  // namespace

D3D11DeviceProxy::D3D11DeviceProxy(std::unique_ptr<D3D11DeviceProxyData> sideData) : CloudComProxy(std::move(sideData))
{
}

Microsoft::WRL::ComPtr<D3D11DeviceProxy> D3D11DeviceProxy::Create()
{
    std::unique_ptr<D3D11DeviceProxyData> sideData = MakeGlobal<D3D11DeviceProxyData>();
    if (!sideData) return nullptr;
    uint32_t index = 0;
    Microsoft::WRL::ComPtr<D3D11DeviceProxy> device =
        CloudClientHandleTable::Create<D3D11DeviceProxy>(&index, std::move(sideData));
    if (!device) return nullptr;
    D3D11DeviceProxyData* deviceData = device->Data();
    // Both children take the device's pointer, so they can be made only once the device has its
    // place in the table.
    deviceData->dxgiDevice = DXGIDevice1Proxy::Create(device.Get());
    deviceData->immediateContext = D3D11DeviceContextProxy::CreateImmediate(device.Get());
    // Returning null drops the ComPtr, so a half-built device goes through Release; that is why
    // Release and OwnCount accept a null context.
    if (!deviceData->dxgiDevice || !deviceData->immediateContext) return nullptr;
    return device;
}

D3D11DeviceContextProxy* D3D11DeviceProxy::ImmediateContext() const
{
    const D3D11DeviceProxyData* deviceData = Data();
    return deviceData ? deviceData->immediateContext : nullptr;
}

ULONG D3D11DeviceProxy::OwnCount(int32_t kept, const D3D11DeviceContextProxy* context)
{
    // With 5 references in the head and 2 on the context, the game is told 3. The two counters are
    // not read in one atomic step, so another thread can move one in between; the clamps to 0 keep
    // a negative difference from turning into a huge ULONG.
    int32_t contextCount = context ? std::max(context->refCount.load(std::memory_order_relaxed), 0) : 0;
    return static_cast<ULONG>(std::max(kept - contextCount, 0));
}

ULONG D3D11DeviceProxy::AddRef()
{
    return OwnCount(refCount.fetch_add(1, std::memory_order_relaxed) + 1, ImmediateContext());
}

ULONG D3D11DeviceProxy::Release()
{
    // The side data may go with another thread's last release as soon as ours is given back, so the context (which
    // lives in the table's storage) is found first.
    D3D11DeviceContextProxy* context = ImmediateContext();
    // Acquire-release ordering makes the writes of threads that released earlier visible to the
    // thread that takes the count to 0 and tears the device down.
    int32_t left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // The returned number may be 0 while the device lives on: if the game drops its last device
    // reference but holds one on the context, left is 1 and OwnCount gives 1 - 1 = 0. Only left
    // itself decides about the end.
    if (left != 0) return OwnCount(left, context);
    // Nobody holds the device or its immediate context any more (the context counts on the device): both end.
    if (context) context->DestroyImmediate();
    MarkReleased();
    CloudClientHandleTable::ElementReleased(this);
    return 0;
}

HRESULT D3D11DeviceProxy::QueryOtherInterface(REFIID interfaceId, void** object)
{
    *object = nullptr;
    if (interfaceId == __uuidof(IDXGIDevice) || interfaceId == __uuidof(IDXGIDevice1)) {
        D3D11DeviceProxyData* deviceData = Data();
        if (!deviceData || !deviceData->dxgiDevice) return E_NOINTERFACE;
        // The DXGI device fills the output and takes the reference for the caller, so none is
        // added here.
        return deviceData->dxgiDevice->QueryInterface(interfaceId, object);
    }
    if (IsQuietlyRefused(interfaceId)) return E_NOINTERFACE;
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::QueryInterface: the interface is not supported.");
    return E_NOINTERFACE;
}

HRESULT D3D11DeviceProxy::CheckFormatSupport(DXGI_FORMAT format, UINT* support)
{
    if (!support) return E_INVALIDARG;
    *support = CannedFormatSupport(format);
    return S_OK;
}

HRESULT D3D11DeviceProxy::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* levels)
{
    if (!levels) return E_INVALIDARG;
    // Larger sample counts are refused before the canned lookup, and *levels keeps the caller's
    // value.
    if (sampleCount > MaxFormatCapsSamples) return E_FAIL;
    *levels = CannedMultisampleQualityLevels(format, sampleCount);
    return S_OK;
}

void D3D11DeviceProxy::CheckCounterInfo(D3D11_COUNTER_INFO* info)
{
    if (!info) return;
    // No device-dependent counters: the last one is 0.
    *info = {};
    info->NumSimultaneousCounters = 1;
    info->NumDetectableParallelUnits = 1;
}

HRESULT D3D11DeviceProxy::CheckCounter(const D3D11_COUNTER_DESC*, D3D11_COUNTER_TYPE*, UINT*, LPSTR, UINT*, LPSTR,
                                       UINT*, LPSTR, UINT*)
{
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::CheckCounter is not supported.");
    return S_OK;
}

HRESULT D3D11DeviceProxy::CheckFeatureSupport(D3D11_FEATURE feature, void* data, UINT dataSize)
{
    switch (feature) {
    case D3D11_FEATURE_THREADING:
        // Reports concurrent resource creation as supported and driver command lists as not
        // supported.
        return CopyFeature(D3D11_FEATURE_DATA_THREADING{TRUE, FALSE}, data, dataSize);
    case D3D11_FEATURE_DOUBLES:
        return CopyFeature(D3D11_FEATURE_DATA_DOUBLES{TRUE}, data, dataSize);
    case D3D11_FEATURE_FORMAT_SUPPORT: {
        // Unlike the CopyFeature answers, this structure also carries the question: InFormat is
        // read from it and the result is written beside it. A buffer shorter than the whole
        // structure is therefore refused, not partly filled.
        if (!data || dataSize < sizeof(D3D11_FEATURE_DATA_FORMAT_SUPPORT)) return E_INVALIDARG;
        auto* query = static_cast<D3D11_FEATURE_DATA_FORMAT_SUPPORT*>(data);
        return CheckFormatSupport(query->InFormat, &query->OutFormatSupport);
    }
    case D3D11_FEATURE_FORMAT_SUPPORT2: {
        if (!data || dataSize < sizeof(D3D11_FEATURE_DATA_FORMAT_SUPPORT2)) return E_INVALIDARG;
        auto* query = static_cast<D3D11_FEATURE_DATA_FORMAT_SUPPORT2*>(data);
        query->OutFormatSupport2 = CannedFormatSupport2(query->InFormat);
        return S_OK;
    }
    case D3D11_FEATURE_D3D10_X_HARDWARE_OPTIONS:
        return CopyFeature(D3D11_FEATURE_DATA_D3D10_X_HARDWARE_OPTIONS{TRUE}, data, dataSize);
    default:
        return E_INVALIDARG;
    }
}

HRESULT D3D11DeviceProxy::GetPrivateData(REFGUID, UINT* dataSize, void* data)
{
    return AnswerNoPrivateData(dataSize, data);
}

HRESULT D3D11DeviceProxy::SetPrivateData(REFGUID, UINT, const void*)
{
    // The data is accepted and not stored, so a game that tags its device with a debug name
    // carries on.
    return S_OK;
}

HRESULT D3D11DeviceProxy::SetPrivateDataInterface(REFGUID, const IUnknown*)
{
    // No reference is taken on the interface, since it is not kept.
    return S_OK;
}

D3D_FEATURE_LEVEL D3D11DeviceProxy::GetFeatureLevel()
{
    return D3D_FEATURE_LEVEL_11_0;
}

UINT D3D11DeviceProxy::GetCreationFlags()
{
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::GetCreationFlags is not supported.");
    return 0;
}

HRESULT D3D11DeviceProxy::GetDeviceRemovedReason()
{
    // The answer is constant: a game that polls for device removal does not learn here that the
    // session broke.
    return S_OK;
}

// Taking the context leaves the device's reported count unchanged: the head goes from 1 to 2 while
// the context goes from 0 to 1, and OwnCount still yields 1.
void D3D11DeviceProxy::GetImmediateContext(ID3D11DeviceContext** context)
{
    if (!context) return;
    *context = ImmediateContext();
    // The context's reference counts on this device.
    if (*context) (*context)->AddRef();
}

HRESULT D3D11DeviceProxy::SetExceptionMode(UINT)
{
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::SetExceptionMode is not supported.");
    return S_OK;
}

UINT D3D11DeviceProxy::GetExceptionMode()
{
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::GetExceptionMode is not supported.");
    return 0;
}

D3D11DeviceProxy* DeviceProxyOf(const void* device)
{
    return TableProxyCast<D3D11DeviceProxy>(device);
}

}  // namespace tevra
