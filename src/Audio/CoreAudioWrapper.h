#pragma once
// The base of the Core Audio replacements: a reference count of the wrapper's own (system objects may share
// theirs), one reference on the wrapped system object, and QueryInterface answered by the system object, so that an
// interface obtained through it is the system's own and is not wrapped.

#include "Common/Utility/ComObject.h"

#include <wrl/client.h>

#include <utility>

namespace tevra {

template <typename Derived, typename Interface>
class CoreAudioWrapper : public ComObject<Derived, Interface> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        return wrapped->QueryInterface(interfaceId, object);
    }

protected:
    // For the wrapper classes, each of which passes itself as Derived.
    explicit CoreAudioWrapper(
        Microsoft::WRL::ComPtr<Interface> real)  // NOLINT(bugprone-crtp-constructor-accessibility)
        : wrapped(std::move(real))
    {
    }

    // Wraps a successful result: out receives the wrapper, or null and E_OUTOFMEMORY when none can be made (the
    // real object is then released).
    template <typename Wrapper, typename Real, typename... Arguments>
    static HRESULT Wrap(HRESULT result, Real* real, Real** out, Arguments&&... arguments)
    {
        Microsoft::WRL::ComPtr<Real> owned;
        owned.Attach(real);
        if (FAILED(result) || !real) {
            *out = owned.Detach();
            return result;
        }
        auto wrapper = Wrapper::Create(std::move(owned), std::forward<Arguments>(arguments)...);
        if (!wrapper) {
            *out = nullptr;
            return E_OUTOFMEMORY;
        }
        *out = wrapper.Detach();
        return result;
    }

    Microsoft::WRL::ComPtr<Interface> wrapped;
};

}  // namespace tevra
