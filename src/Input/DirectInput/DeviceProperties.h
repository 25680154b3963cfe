#pragma once
// The device properties that every device answers: the buffer size and the granularity. The predefined property
// ids are small numbers passed where a GUID reference is expected, so a property is recognised by the address it
// is passed at, and such an id is never read through.

#include "Input/DirectInput/BufferedDataRing.h"

#include <windows.h>

#include <dinput.h>

#include <cstdint>

namespace tevra {

inline bool PropertyIs(REFGUID property, REFGUID predefined)
{
    return &property == &predefined;
}

// One of DIPROP_BUFFERSIZE to DIPROP_TYPENAME.
inline bool IsPredefinedProperty(REFGUID property)
{
    auto number = reinterpret_cast<uintptr_t>(&property);
    return number >= reinterpret_cast<uintptr_t>(&DIPROP_BUFFERSIZE) &&
           number <= reinterpret_cast<uintptr_t>(&DIPROP_TYPENAME);
}

// A header that is there, at least as large as DIPROPHEADER, inside a request at least as large as itself.
bool PropertyHeaderIsValid(const DIPROPHEADER* header);

// GetProperty and SetProperty of the device base; unknown and unserved properties answer E_NOTIMPL and
// DI_PROPNOEFFECT. The buffer size is cut to 32 items, and a smaller size keeps only the newest items.
HRESULT GetDeviceProperty(REFGUID property, DIPROPHEADER* header, const BufferedDataRing& buffer);
HRESULT SetDeviceProperty(REFGUID property, const DIPROPHEADER* header, BufferedDataRing& buffer);

}  // namespace tevra
