#pragma once
// What a device is built from: its identity, its capabilities and the size of its first buffer. Each device kind
// makes its own description, with a new product GUID every time, so that the devices of two objects differ.

#include <windows.h>

#include <dinput.h>

#include <cstdint>
#include <span>

namespace tevra {

struct DeviceDescription {
    GUID guidInstance;
    GUID guidProduct;
    const char* instanceName;
    const char* productName;
    GUID guidFFDriver;
    uint16_t usagePage;
    uint16_t usage;
    uint16_t initialBufferSize;
    DIDEVCAPS caps;
};

// The device's objects as EnumObjects reports them, one fixed table for each kind.
using DeviceObjectTable = std::span<const DIDEVICEOBJECTINSTANCEA>;

// A new product GUID, or GUID_NULL when the system has none to give.
GUID NewProductGuid();

// One record of an object table: dwSize set, the name copied, every field not given 0.
DIDEVICEOBJECTINSTANCEA DeviceObject(const GUID& type, DWORD offset, DWORD objectType, DWORD flags, const char* name,
                                     WORD usagePage = 0, WORD usage = 0);

}  // namespace tevra
