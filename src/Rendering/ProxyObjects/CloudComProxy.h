#pragma once
// Reference counting and QueryInterface for every graphics proxy, kept in the proxy's 32-byte head. A class derives
// from CloudTableProxy (placed in the handle table by CloudClientHandleTable::Create) or CloudGlobalProxy (made in
// global memory with MakeGlobalProxy), naming its interface and the interfaces that it derives from: QueryInterface
// answers those and IUnknown with the object itself, and leaves every other id to the class's QueryOtherInterface.

#include "Common/Utility/ComObject.h"
#include "Rendering/CommandBuffer/CommandFormat.h"
#include "Rendering/ProxyObjects/CloudClientHandleTable.h"
#include "Rendering/ProxyObjects/CloudGlobalObject.h"
#include "Rendering/ProxyObjects/CloudProxyBase.h"

#include <unknwn.h>
#include <wrl/client.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace tevra {

// GetPrivateData of an object that stores none: the caller's buffer is cleared and its size set to 0.
inline HRESULT AnswerNoPrivateData(UINT* dataSize, void* data)
{
    if (!dataSize) return E_INVALIDARG;
    if (data) std::memset(data, 0, *dataSize);
    *dataSize = 0;
    return S_OK;
}

enum class ProxyPlacement { Table, Global };

namespace detail {
struct TableElement {};
}  // namespace detail

template <typename Derived, CloudProxyType N, ProxyPlacement Placement, typename Interface, typename... BaseInterfaces>
class CloudComProxy
    : public Interface,
      public CloudProxy<N>,
      public std::conditional_t<Placement == ProxyPlacement::Global, CloudGlobalObject, detail::TableElement> {
public:
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        int32_t count = this->refCount.fetch_add(1, std::memory_order_relaxed) + 1;
        return static_cast<ULONG>(count);
    }

    // The decrement's own result: once it reaches 0 another thread may already have reused the object.
    ULONG STDMETHODCALLTYPE Release() override
    {
        static_assert(sizeof(Derived) == CloudProxyHeadSize, "a proxy is exactly the 32-byte head");
        int32_t left = this->refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left != 0) return static_cast<ULONG>(left);
        this->MarkReleased();
        if constexpr (Placement == ProxyPlacement::Table) {
            CloudClientHandleTable::ElementReleased(this);
        } else {
            delete static_cast<Derived*>(this);
        }
        return 0;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        if (!object) return E_POINTER;
        // The class's rule for other ids decides what their output becomes.
        if (void* found = FindComInterface<Interface, BaseInterfaces...>(static_cast<Interface*>(this), interfaceId)) {
            AddRef();
            *object = found;
            return S_OK;
        }
        return static_cast<Derived*>(this)->QueryOtherInterface(interfaceId, object);
    }

    // The object as interfaceId, with a reference, when the class implements that id (its interface, the interfaces
    // it derives from or IUnknown); else E_NOINTERFACE and a null output, without the class's rule for other ids. For
    // the calls that hand an object out for an id that the caller names.
    HRESULT QueryImplemented(REFIID interfaceId, void** object)
    {
        if (!object) return E_POINTER;
        *object = FindComInterface<Interface, BaseInterfaces...>(static_cast<Interface*>(this), interfaceId);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    // The answer for an id outside the class's own interfaces; a class hides it with a public rule of its own.
    HRESULT QueryOtherInterface(REFIID, void** object)
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }

protected:
    // Protected rather than private: the DXGI and device-child bases stand between this and the class.
    // NOLINTBEGIN(bugprone-crtp-constructor-accessibility)
    CloudComProxy() = default;
    explicit CloudComProxy(std::unique_ptr<CloudProxyData> sideData) : CloudProxy<N>(std::move(sideData)) {}
    // NOLINTEND(bugprone-crtp-constructor-accessibility)
    ~CloudComProxy() = default;
};

template <typename Derived, CloudProxyType N, typename Interface, typename... BaseInterfaces>
using CloudTableProxy = CloudComProxy<Derived, N, ProxyPlacement::Table, Interface, BaseInterfaces...>;

template <typename Derived, CloudProxyType N, typename Interface, typename... BaseInterfaces>
using CloudGlobalProxy = CloudComProxy<Derived, N, ProxyPlacement::Global, Interface, BaseInterfaces...>;

// Hands a new proxy to the caller as interfaceId, which the proxy's class must implement (else E_NOINTERFACE);
// E_OUTOFMEMORY when it could not be made. Either failure leaves a null output.
template <typename T>
HRESULT HandOutAs(const Microsoft::WRL::ComPtr<T>& made, REFIID interfaceId, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    return made ? made->QueryImplemented(interfaceId, out) : E_OUTOFMEMORY;
}

// A new proxy outside the table, holding the first reference; null when global memory could not be had.
template <typename T, typename... Arguments>
Microsoft::WRL::ComPtr<T> MakeGlobalProxy(Arguments&&... arguments)
{
    Microsoft::WRL::ComPtr<T> proxy;
    proxy.Attach(new T(std::forward<Arguments>(arguments)...));
    return proxy;
}

// The table proxy of class T that object is, or null: for null, for an object outside the table (the game may hand in
// anything), for a released element and for a live one of another class. Classes that share a type number are told
// apart by the caller.
template <typename T>
T* TableProxyCast(const void* object)
{
    uint32_t index = CloudClientHandleTable::HandleOf(object);
    if (index == NoHandle || index == OutsideTableHandle) return nullptr;
    CloudClientHandleTable* table = CloudClientHandleTable::Existing();
    CloudProxyBase* head = table ? table->LiveHead(index) : nullptr;
    if (!head || head->type != static_cast<int32_t>(T::TypeNumber)) return nullptr;
    return static_cast<T*>(const_cast<void*>(object));
}

}  // namespace tevra
