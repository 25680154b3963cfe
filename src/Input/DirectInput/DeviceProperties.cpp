#include "Input/DirectInput/DeviceProperties.h"

#include <algorithm>

namespace tevra {

bool PropertyHeaderIsValid(const DIPROPHEADER* header)
{
    return header && header->dwHeaderSize >= sizeof(DIPROPHEADER) && header->dwSize >= header->dwHeaderSize;
}

HRESULT GetDeviceProperty(REFGUID property, DIPROPHEADER* header, const BufferedDataRing& buffer)
{
    if (!PropertyHeaderIsValid(header)) return E_INVALIDARG;
    if (!IsPredefinedProperty(property)) return E_NOTIMPL;
    bool bufferSize = PropertyIs(property, DIPROP_BUFFERSIZE);
    if (!bufferSize && !PropertyIs(property, DIPROP_GRANULARITY)) return E_NOTIMPL;
    if (header->dwSize < sizeof(DIPROPDWORD)) return E_INVALIDARG;
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = bufferSize ? static_cast<DWORD>(buffer.Capacity()) : 1;
    return DI_OK;
}

HRESULT SetDeviceProperty(REFGUID property, const DIPROPHEADER* header, BufferedDataRing& buffer)
{
    if (!PropertyHeaderIsValid(header)) return E_INVALIDARG;
    if (!IsPredefinedProperty(property) || !PropertyIs(property, DIPROP_BUFFERSIZE)) return DI_PROPNOEFFECT;
    if (header->dwSize < sizeof(DIPROPDWORD)) return E_INVALIDARG;
    size_t size = std::min<size_t>(reinterpret_cast<const DIPROPDWORD*>(header)->dwData, BufferedDataRing::MaxCapacity);
    if (size < buffer.Count()) buffer.DropOldest(buffer.Count() - size);
    buffer.Reserve(size);
    return DI_OK;
}

}  // namespace tevra
