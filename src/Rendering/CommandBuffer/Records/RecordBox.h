#pragma once
// The box of the copy and update records.

#include <cstdint>

namespace tevra {

// A D3D11_BOX word for word; all six words 0 stand for "no box given".
struct RecordBox {
    uint32_t left;
    uint32_t top;
    uint32_t front;
    uint32_t right;
    uint32_t bottom;
    uint32_t back;
};
static_assert(sizeof(RecordBox) == 24);

}  // namespace tevra
