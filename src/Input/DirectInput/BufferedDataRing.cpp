#include "Input/DirectInput/BufferedDataRing.h"

#include <algorithm>
#include <cstring>

namespace tevra {

static_assert(sizeof(DIDEVICEOBJECTDATA) == 24 && sizeof(DIDEVICEOBJECTDATA_DX3) == 16);

void BufferedDataRing::Reserve(size_t n)
{
    n = std::min(n, MaxCapacity);
    if (n <= capacity) return;
    std::array<DIDEVICEOBJECTDATA, MaxCapacity> ordered;
    for (size_t i = 0; i < count; ++i) ordered[i] = Oldest(i);
    std::copy_n(ordered.begin(), count, items.begin());
    head = 0;
    capacity = n;
}

void BufferedDataRing::Push(const DIDEVICEOBJECTDATA& item)
{
    if (capacity == 0) return;
    if (count == capacity) DropOldest(1);
    items[(head + count) % capacity] = item;
    ++count;
}

void BufferedDataRing::DropOldest(size_t n)
{
    n = std::min(n, count);
    if (n == 0) return;
    head = (head + n) % capacity;
    count -= n;
}

HRESULT BufferedDataRing::Read(DWORD itemSize, DIDEVICEOBJECTDATA* out, DWORD* inOut, bool peek)
{
    if ((itemSize != sizeof(DIDEVICEOBJECTDATA_DX3) && itemSize != sizeof(DIDEVICEOBJECTDATA)) || !inOut) {
        return E_INVALIDARG;
    }
    size_t requested = *inOut;
    size_t taken = std::min(count, requested);
    *inOut = static_cast<DWORD>(taken);
    if (capacity == 0) return DIERR_NOTBUFFERED;
    if (out) {
        auto* records = reinterpret_cast<unsigned char*>(out);
        for (size_t i = 0; i < taken; ++i) std::memcpy(records + i * itemSize, &Oldest(i), itemSize);
    }
    if (!peek) DropOldest(taken);
    return requested < count ? S_FALSE : DI_OK;
}

}  // namespace tevra
