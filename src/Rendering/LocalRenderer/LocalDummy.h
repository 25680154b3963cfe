#pragma once
// The placeholder object for game handles of things the replay does not create one by one: the device, the immediate
// context and the swap chain. Asking it for an interface is a fault of the stream.

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/ComObject.h"

#include <unknwn.h>

#include <atomic>
#include <new>
#include <wrl/client.h>

namespace tevra::local {

class Dummy final : public IUnknown {
public:
    static Microsoft::WRL::ComPtr<IUnknown> Create(const char* name)
    {
        Microsoft::WRL::ComPtr<IUnknown> made;
        made.Attach(new (std::nothrow) Dummy(name));
        return made;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        if (object) *object = nullptr;
        CLOUD_ASSERT_NONTERMINATING(L"Trying to access dummy object %S", name);
        return E_NOTIMPL;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return references.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    const char* Name() const { return name; }

private:
    explicit Dummy(const char* name) : name(name) {}

    std::atomic<ULONG> references{1};
    const char* name;
};

}  // namespace tevra::local
