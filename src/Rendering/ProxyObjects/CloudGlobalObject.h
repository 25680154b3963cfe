#pragma once
// Objects kept in the process's global memory rather than on the C++ heap: the side data of every proxy and the
// proxies that live outside the handle table. A failed allocation gives a null object, never an exception, so that
// a creating method can answer E_OUTOFMEMORY.

#include <windows.h>

#include <cstddef>
#include <memory>
#include <utility>

namespace tevra {

class CloudGlobalObject {
public:
    static void* operator new(size_t size) noexcept { return GlobalAlloc(GMEM_FIXED, size); }
    static void operator delete(void* object) noexcept
    {
        if (object) GlobalFree(object);
    }
};

// A new T in global memory; null when the memory could not be had (the constructor then does not run).
template <typename T, typename... Arguments>
std::unique_ptr<T> MakeGlobal(Arguments&&... arguments)
{
    static_assert(std::is_base_of_v<CloudGlobalObject, T>);
    return std::unique_ptr<T>(new T(std::forward<Arguments>(arguments)...));
}

}  // namespace tevra
