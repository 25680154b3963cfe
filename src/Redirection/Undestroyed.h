#pragma once
// Storage for an object that replacements use. The replacements stay installed until the process ends and run for
// other modules after this library's detach, so what they touch is built at load and never destroyed.

#include <new>
#include <utility>

namespace tevra {

template <typename T>
class Undestroyed {
public:
    template <typename... Arguments>
    explicit Undestroyed(Arguments&&... arguments)
    {
        new (storage) T(std::forward<Arguments>(arguments)...);
    }
    Undestroyed(const Undestroyed&) = delete;
    Undestroyed& operator=(const Undestroyed&) = delete;

    T& operator*() { return *std::launder(reinterpret_cast<T*>(storage)); }
    T* operator->() { return &**this; }

private:
    alignas(T) unsigned char storage[sizeof(T)];
};

}  // namespace tevra
