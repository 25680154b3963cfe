#pragma once
// The buffered input items of a device, oldest first, in the 24-byte DIDEVICEOBJECTDATA form for every version. The
// capacity grows on request up to 32 items and never shrinks; a full ring gives up its oldest item for a new one.
// The storage is part of the ring, so that taking an item on the socket thread allocates nothing.

#include <windows.h>

#include <dinput.h>

#include <array>
#include <cstddef>

namespace tevra {

class BufferedDataRing {
public:
    static constexpr size_t MaxCapacity = 32;

    size_t Count() const { return count; }
    size_t Capacity() const { return capacity; }

    // Raises the capacity to n (at most MaxCapacity); a smaller n changes nothing. The items keep their order.
    void Reserve(size_t n);

    // Appends item, dropping the oldest when the ring is full. Needs a capacity above 0.
    void Push(const DIDEVICEOBJECTDATA& item);

    // Drops the n oldest items (all of them when n is larger than the count).
    void DropOldest(size_t n);

    // GetDeviceData: copies up to *inOut of the oldest items into records of itemSize bytes (16, the DirectInput 3
    // form, or 24) at out, unless out is null, and removes them unless peek is set. *inOut becomes the number taken.
    // DIERR_NOTBUFFERED without a capacity, S_FALSE when more items were held than asked for, else DI_OK.
    HRESULT Read(DWORD itemSize, DIDEVICEOBJECTDATA* out, DWORD* inOut, bool peek);

private:
    const DIDEVICEOBJECTDATA& Oldest(size_t i) const { return items[(head + i) % capacity]; }

    std::array<DIDEVICEOBJECTDATA, MaxCapacity> items = {};
    size_t head = 0;
    size_t count = 0;
    size_t capacity = 0;
};

}  // namespace tevra
