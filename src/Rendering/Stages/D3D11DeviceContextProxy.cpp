// The context's life, its IUnknown and ID3D11DeviceChild faces, and the small methods that keep nothing.

#include "Rendering/Stages/D3D11DeviceContextProxy.h"

#include "Common/Utility/CloudAssert.h"
#include "Rendering/Stages/CloudShaderStage.h"
#include "Rendering/Stages/D3D11DeviceContextProxyData.h"

#include <algorithm>
#include <cstring>

namespace tevra {

namespace {

// {420D5B32-B90C-4DA4-BEF0-359F6A24A83A}: asked by games that probe for the newer context; refused without a report.
constexpr GUID DeviceContext2Id = {0x420d5b32, 0xb90c, 0x4da4, {0xbe, 0xf0, 0x35, 0x9f, 0x6a, 0x24, 0xa8, 0x3a}};

}  // namespace

D3D11DeviceContextProxyData::~D3D11DeviceContextProxyData() = default;

D3D11DeviceContextProxy::D3D11DeviceContextProxy(std::unique_ptr<D3D11DeviceContextProxyData> sideData)
    : CloudComProxy(std::move(sideData))
{
    // The filters read the mode inside their records, under the command buffer's lock: read it once out here, so
    // that the property store's lock is never taken inside that one.
    ContextModeIsLocal();
}

D3D11DeviceContextProxy* D3D11DeviceContextProxy::CreateImmediate(ID3D11Device* device)
{
    auto sideData = MakeGlobal<D3D11DeviceContextProxyData>(device, true);
    if (!sideData) return nullptr;
    Microsoft::WRL::ComPtr<D3D11DeviceContextProxy> context =
        CloudClientHandleTable::Create<D3D11DeviceContextProxy>(nullptr, std::move(sideData));
    // Nobody holds it yet: the device keeps it, and the first reference is the game's.
    if (context) context->refCount.store(0, std::memory_order_relaxed);
    return context.Detach();
}

Microsoft::WRL::ComPtr<ID3D11DeviceContext> D3D11DeviceContextProxy::CreateDeferred(ID3D11Device* device,
                                                                                    uint32_t immediateHandle)
{
    Microsoft::WRL::ComPtr<ID3D11DeviceContext> result;
    auto sideData = MakeGlobal<D3D11DeviceContextProxyData>(device, false);
    if (!sideData) return result;
    auto* context = new D3D11DeviceContextProxy(std::move(sideData));
    if (!context) return result;
    context->handle = immediateHandle & ProxyHandleIndexBits;
    // Its list replays on whatever state the renderer's context has then, not on a fresh one: every first bind is
    // sent, even one that repeats the default state.
    context->Data().stages.MarkAllUnknown();
    result.Attach(context);
    return result;
}

void D3D11DeviceContextProxy::DestroyImmediate()
{
    if (!data) return;
    MarkReleased();
    CloudClientHandleTable::ElementReleased(this);
}

D3D11DeviceContextProxyData& D3D11DeviceContextProxy::Data() const
{
    return *static_cast<D3D11DeviceContextProxyData*>(data.get());
}

// An immediate context lives in the table and ends with its device; a stale call on it after that changes nothing.
bool D3D11DeviceContextProxy::EndedWithDevice() const
{
    return !data && CloudClientHandleTable::HandleOf(this) != OutsideTableHandle;
}

ULONG STDMETHODCALLTYPE D3D11DeviceContextProxy::AddRef()
{
    if (data && Data().immediate) {
        // Its own count for the game, and one more on what keeps the device and this context alive.
        int32_t count = refCount.fetch_add(1, std::memory_order_relaxed) + 1;
        Data().device->AddRef();
        return static_cast<ULONG>(count);
    }
    if (EndedWithDevice()) return 0;
    return static_cast<ULONG>(refCount.fetch_add(1, std::memory_order_relaxed)) + 1;
}

ULONG STDMETHODCALLTYPE D3D11DeviceContextProxy::Release()
{
    if (data && Data().immediate) {
        int32_t count = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        // The device's release may end this context with it: nothing of it is touched after.
        Data().device->Release();
        return static_cast<ULONG>(std::max(count, 0));
    }
    if (EndedWithDevice()) return 0;
    // A deferred context: its handle stays until the final release, so that records made after an AddRef and
    // Release pair still name the immediate context.
    int32_t left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left != 0) return static_cast<ULONG>(left);
    MarkReleased();
    delete this;
    return 0;
}

HRESULT D3D11DeviceContextProxy::QueryOtherInterface(REFIID interfaceId, void** object)
{
    *object = nullptr;
    if (!IsEqualGUID(interfaceId, DeviceContext2Id)) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::QueryInterface: interface not supported.");
    }
    return E_NOINTERFACE;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::GetDevice(ID3D11Device** device)
{
    if (!device) return;
    *device = data ? Data().device : nullptr;
    if (*device) (*device)->AddRef();
}

HRESULT STDMETHODCALLTYPE D3D11DeviceContextProxy::GetPrivateData(REFGUID, UINT* size, void* bytes)
{
    return AnswerNoPrivateData(size, bytes);
}

HRESULT STDMETHODCALLTYPE D3D11DeviceContextProxy::SetPrivateData(REFGUID, UINT, const void*)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE D3D11DeviceContextProxy::SetPrivateDataInterface(REFGUID, const IUnknown*)
{
    return S_OK;
}

D3D11_DEVICE_CONTEXT_TYPE STDMETHODCALLTYPE D3D11DeviceContextProxy::GetType()
{
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::GetType is not supported.");
    return D3D11_DEVICE_CONTEXT_IMMEDIATE;
}

UINT STDMETHODCALLTYPE D3D11DeviceContextProxy::GetContextFlags()
{
    return 0;
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::SetPredication(ID3D11Predicate* predicate, WINBOOL value)
{
    D3D11DeviceContextProxyData& context = Data();
    context.predicate = predicate;  // the new one is held before the old one goes
    context.predicateValue = value;
    if (predicate) CLOUD_ASSERT_NONTERMINATING(L"ID3D11DeviceContext::SetPredication: predication is not supported.");
}

void STDMETHODCALLTYPE D3D11DeviceContextProxy::GetPredication(ID3D11Predicate** predicate, WINBOOL* value)
{
    D3D11DeviceContextProxyData& context = Data();
    if (predicate) {
        *predicate = context.predicate.Get();
        if (*predicate) (*predicate)->AddRef();
    }
    if (value) *value = context.predicateValue;
}

}  // namespace tevra
