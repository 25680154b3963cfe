#pragma once
// Reference counting and QueryInterface for the program's own COM classes. A class derives from
// ComObject<Derived, Interface...>, implements the interfaces' other methods and is made with Create, which hands
// out the first reference. QueryInterface answers IUnknown and the listed interfaces; a class that must answer
// differently (a wrapper that forwards it) overrides QueryInterface itself. An interface whose header declares no
// uuid names its id through a specialisation of InterfaceId.

#include <unknwn.h>
#include <wrl/client.h>

#include <atomic>
#include <utility>

namespace tevra {

template <typename Interface>
struct InterfaceId {
    static const IID& Get() { return __uuidof(Interface); }
};

// The interface of object that interfaceId names: IUnknown and FirstInterface give the first, the others their own
// base; null for any other id. Also for COM classes that keep their reference count elsewhere.
template <typename FirstInterface, typename... OtherInterfaces, typename Object>
void* FindComInterface(Object* object, REFIID interfaceId)
{
    if (interfaceId == __uuidof(IUnknown) || interfaceId == InterfaceId<FirstInterface>::Get())
        return static_cast<FirstInterface*>(object);
    void* found = nullptr;
    (void)((interfaceId == InterfaceId<OtherInterfaces>::Get() && (found = static_cast<OtherInterfaces*>(object))) ||
           ...);
    return found;
}

template <typename Derived, typename FirstInterface, typename... OtherInterfaces>
class ComObject : public FirstInterface, public OtherInterfaces... {
public:
    // Null when the object cannot be made; no exception leaves.
    template <typename... Arguments>
    static Microsoft::WRL::ComPtr<Derived> Create(Arguments&&... arguments)
    {
        Microsoft::WRL::ComPtr<Derived> made;
        try {
            made.Attach(new Derived(std::forward<Arguments>(arguments)...));
        } catch (...) {
            made.Reset();
        }
        return made;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        if (!object) return E_POINTER;
        *object = FindComInterface<FirstInterface, OtherInterfaces...>(this, interfaceId);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

protected:
    // Protected rather than private: a base template such as a wrapper may stand between this and the class.
    ComObject() = default;  // NOLINT(bugprone-crtp-constructor-accessibility)
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

private:
    std::atomic<ULONG> references{1};
};

}  // namespace tevra
