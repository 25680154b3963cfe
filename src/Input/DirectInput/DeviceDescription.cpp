#include "Input/DirectInput/DeviceDescription.h"

#include <objbase.h>

#include <iterator>

namespace tevra {

GUID NewProductGuid()
{
    GUID guid;
    return SUCCEEDED(CoCreateGuid(&guid)) ? guid : GUID_NULL;
}

DIDEVICEOBJECTINSTANCEA DeviceObject(const GUID& type, DWORD offset, DWORD objectType, DWORD flags, const char* name,
                                     WORD usagePage, WORD usage)
{
    DIDEVICEOBJECTINSTANCEA object = {};
    object.dwSize = sizeof(object);
    object.guidType = type;
    object.dwOfs = offset;
    object.dwType = objectType;
    object.dwFlags = flags;
    lstrcpynA(object.tszName, name, static_cast<int>(std::size(object.tszName)));
    object.wUsagePage = usagePage;
    object.wUsage = usage;
    return object;
}

}  // namespace tevra
