#pragma once
// Reference counting and QueryInterface for the program's own COM classes, and the forwarding base of an interface
// that lives inside another object. A class derives from BaseImpl<I>, implements I's other methods and is made with
// Make, whose ComPtr holds its first reference. Interfaces whose headers declare no uuid name their id through a
// specialisation of InterfaceId.

#include "Common/Utility/CloudAssert.h"

#include <unknwn.h>
#include <wrl/client.h>

#include <atomic>
#include <utility>

namespace tevra::com {

template <typename I>
struct InterfaceId {
    static const IID& Get() { return __uuidof(I); }
};

template <typename I>
class BaseImpl : public I {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_INVALIDARG;
        if (IUnknown* extra = QueryExtraInterface(riid)) {
            *object = extra;
            return S_OK;
        }
        if (riid == InterfaceId<I>::Get() || riid == __uuidof(IUnknown)) {
            AddRef();
            *object = static_cast<I*>(this);
            return S_OK;
        }
        return QueryUnknownInterface(riid, object);
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    BaseImpl(const BaseImpl&) = delete;
    BaseImpl& operator=(const BaseImpl&) = delete;

protected:
    BaseImpl() = default;
    virtual ~BaseImpl() = default;

    // An interface other than I and IUnknown that the object answers, with a reference already added; or null.
    virtual IUnknown* QueryExtraInterface(REFIID) { return nullptr; }

    // What nobody answers is a fault of the caller's expectations: it is reported.
    virtual HRESULT QueryUnknownInterface(REFIID, void** object)
    {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> references{0};
};

// A new object with its first reference, or null when it cannot be made; no exception leaves.
template <typename T, typename... Arguments>
Microsoft::WRL::ComPtr<T> Make(Arguments&&... arguments)
{
    try {
        return Microsoft::WRL::ComPtr<T>(new T(std::forward<Arguments>(arguments)...));
    } catch (...) {
        return nullptr;
    }
}

// An interface that lives inside its outer object: its references and queries are the outer object's, which it
// does not count (the outer object owns it).
template <typename I>
class Aggregated : public I {
public:
    explicit Aggregated(IUnknown* outer) : outer(outer) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        return outer->QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return outer->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return outer->Release(); }

    Aggregated(const Aggregated&) = delete;
    Aggregated& operator=(const Aggregated&) = delete;

protected:
    ~Aggregated() = default;

private:
    IUnknown* outer;
};

}  // namespace tevra::com
