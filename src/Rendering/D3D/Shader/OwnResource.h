#pragma once
// The resources of the module that holds this code (the library, or a program linked with it), read in place.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tevra {

// The bytes of resource id of the given type (an integer type such as RT_RCDATA, or a name such as L"PNG"); empty
// when it is missing or empty.
std::span<const std::byte> FindOwnResource(uint64_t id, const wchar_t* type);

}  // namespace tevra
