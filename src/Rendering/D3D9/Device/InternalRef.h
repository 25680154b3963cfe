#pragma once
// An internal reference (see D3D9Object) to an emulated object: what the device state, the device's own slots,
// containers and state blocks keep. The object's type may stay incomplete wherever the reference is only moved or
// dropped.

#include "Rendering/D3D9/Device/D3D9Object.h"

#include <utility>

namespace tevra {

template <typename T>
class InternalRef {
public:
    InternalRef() = default;
    InternalRef(const InternalRef& other) : typed(other.typed), object(other.object)
    {
        if (object) object->AddInternalRef();
    }
    InternalRef(InternalRef&& other) noexcept
        : typed(std::exchange(other.typed, nullptr)), object(std::exchange(other.object, nullptr))
    {
    }
    InternalRef& operator=(InternalRef other) noexcept
    {
        std::swap(typed, other.typed);
        std::swap(object, other.object);
        return *this;
    }
    ~InternalRef() { Reset(); }

    // Takes a new internal reference to value before the old one is dropped, so that setting an object again
    // cannot free it on the way.
    template <typename U>
    void Set(U* value)
    {
        Set(static_cast<T*>(value), static_cast<D3D9Object*>(value));
    }
    void Set(T* value, D3D9Object* base)
    {
        if (base) base->AddInternalRef();
        D3D9Object* old = object;
        typed = value;
        object = base;
        if (old) old->ReleaseInternalRef();
    }
    // Takes over the creation reference of an object made for internal use.
    template <typename U>
    void Adopt(U* value)
    {
        Reset();
        if (!value) return;
        typed = static_cast<T*>(value);
        object = static_cast<D3D9Object*>(value);
        object->AdoptAsInternal();
    }
    void Reset()
    {
        D3D9Object* old = std::exchange(object, nullptr);
        typed = nullptr;
        if (old) old->ReleaseInternalRef();
    }

    T* Get() const { return typed; }
    T* operator->() const { return typed; }
    explicit operator bool() const { return typed != nullptr; }
    D3D9Object* Object() const { return object; }

private:
    T* typed = nullptr;
    D3D9Object* object = nullptr;
};

}  // namespace tevra
