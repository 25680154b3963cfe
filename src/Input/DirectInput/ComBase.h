#pragma once
// The COM bases of the DirectInput classes. BaseImpl adds DirectInput's rules for QueryInterface to the program's
// reference counting: a class may answer further interfaces, and a query that nobody answers is reported, since a
// game that asks for an interface the emulation lacks would go wrong anyway. Aggregated is an interface that lives
// inside another object and shares its references.

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/ComObject.h"

namespace tevra::com {

template <typename Derived, typename I>
class BaseImpl : public ComObject<Derived, I> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_INVALIDARG;
        if (IUnknown* extra = QueryExtraInterface(riid)) {
            *object = extra;
            return S_OK;
        }
        if (riid == InterfaceId<I>::Get() || riid == __uuidof(IUnknown)) {
            this->AddRef();
            *object = static_cast<I*>(this);
            return S_OK;
        }
        return QueryUnknownInterface(riid, object);
    }

protected:
    BaseImpl() = default;  // NOLINT(bugprone-crtp-constructor-accessibility)

    // An interface other than I and IUnknown that the object answers, with a reference already added; or null.
    virtual IUnknown* QueryExtraInterface(REFIID) { return nullptr; }

    virtual HRESULT QueryUnknownInterface(REFIID, void** object)
    {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        *object = nullptr;
        return E_NOINTERFACE;
    }
};

// Counts nothing itself: the outer object owns it.
template <typename I>
class Aggregated : public I {
public:
    explicit Aggregated(IUnknown* outer) : outer(outer) {}
    Aggregated(const Aggregated&) = delete;
    Aggregated& operator=(const Aggregated&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        return outer->QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return outer->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return outer->Release(); }

protected:
    ~Aggregated() = default;

private:
    IUnknown* outer;
};

}  // namespace tevra::com
