#pragma once
// A process-wide object that is built on first use and never destroyed. At process exit the system kills the other
// threads before the library's detach and its static destructors run, so an object that those threads (or hooks)
// use, and whose locks they may have died holding, must outlive every destructor.

#include <cstddef>
#include <new>
#include <utility>

namespace tevra {

template <typename T>
class Immortal {
public:
    template <typename... Arguments>
    explicit Immortal(Arguments&&... arguments)
    {
        ::new (static_cast<void*>(storage)) T(std::forward<Arguments>(arguments)...);
    }
    Immortal(const Immortal&) = delete;
    Immortal& operator=(const Immortal&) = delete;

    T& operator*() { return *std::launder(reinterpret_cast<T*>(storage)); }
    T* operator->() { return &**this; }

private:
    alignas(T) std::byte storage[sizeof(T)];
};

}  // namespace tevra
