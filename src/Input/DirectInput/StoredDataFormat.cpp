#include "Input/DirectInput/StoredDataFormat.h"

#include <new>
#include <utility>

namespace tevra {

HRESULT StoredDataFormat::Copy(const DIDATAFORMAT* format, StoredDataFormat& copy)
{
    if (!format || format->dwSize != sizeof(DIDATAFORMAT)) return E_INVALIDARG;
    if (format->dwObjSize != sizeof(DIOBJECTDATAFORMAT)) return E_INVALIDARG;
    if (format->dwNumObjs > 0 && !format->rgodf) return E_INVALIDARG;
    StoredDataFormat made;
    try {
        made.entries.assign(format->rgodf, format->rgodf + format->dwNumObjs);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    made.header = *format;
    made.header.rgodf = nullptr;  // the entries are kept here, not at the game's address
    copy.Swap(made);
    return DI_OK;
}

void StoredDataFormat::Swap(StoredDataFormat& other) noexcept
{
    std::swap(header, other.header);
    entries.swap(other.entries);
}

}  // namespace tevra
