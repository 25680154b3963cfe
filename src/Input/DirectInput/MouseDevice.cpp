#include "Input/DirectInput/MouseDevice.h"

#include "Common/Utility/CloudAssert.h"
#include "Input/DirectInput/StoredDataFormat.h"
#include "Input/SaturatingCast.h"
#include "Input/VirtualInputState.h"

#include <array>
#include <cstring>
#include <iterator>

namespace tevra {
namespace {

constexpr uint32_t ButtonCount = std::size(VirtualMouse{}.buttons);
constexpr uint32_t FirstButtonInstance = 3;

bool IsButtonType(uint32_t type)
{
    return type == DIDFT_PSHBUTTON || type == DIDFT_TGLBUTTON || type == DIDFT_BUTTON;
}

LONG Axis(uint32_t instance)
{
    return instance < std::size(VirtualInput.mouse.axes) ? SaturatingToInt32(VirtualInput.mouse.axes[instance]) : 0;
}

}  // namespace

DeviceDescription DescribeMouse()
{
    DeviceDescription description = {};
    description.guidInstance = GUID_SysMouse;
    description.guidProduct = NewProductGuid();
    description.instanceName = "Mouse";
    description.productName = "Mouse";
    description.guidFFDriver = GUID_NULL;
    description.caps.dwFlags = DIDC_ATTACHED | DIDC_EMULATED;
    description.caps.dwDevType = DI8DEVTYPE_MOUSE | (DI8DEVTYPEMOUSE_UNKNOWN << 8);
    description.caps.dwAxes = 3;
    description.caps.dwButtons = ButtonCount;
    return description;
}

DeviceObjectTable MouseObjectTable()
{
    static const std::array<DIDEVICEOBJECTINSTANCEA, 3 + ButtonCount> table = [] {
        std::array<DIDEVICEOBJECTINSTANCEA, 3 + ButtonCount> built;
        built[0] =
            DeviceObject(GUID_XAxis, DIMOFS_X, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(0), DIDOI_ASPECTPOSITION, "X-axis");
        built[1] =
            DeviceObject(GUID_YAxis, DIMOFS_Y, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(1), DIDOI_ASPECTPOSITION, "Y-axis");
        built[2] =
            DeviceObject(GUID_ZAxis, DIMOFS_Z, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(2), DIDOI_ASPECTPOSITION, "Wheel ");
        for (uint32_t n = 0; n < ButtonCount; ++n) {
            char name[] = "Button 0";
            name[7] = static_cast<char>('0' + n);
            built[3 + n] = DeviceObject(GUID_Button, DIMOFS_BUTTON0 + n,
                                        DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(FirstButtonInstance + n), 0, name);
        }
        return built;
    }();
    return table;
}

HRESULT ReadMouseState(std::span<const DIOBJECTDATAFORMAT> entries, DWORD size, void* data)
{
    if (!data) return E_INVALIDARG;
    auto* bytes = static_cast<BYTE*>(data);
    for (const DIOBJECTDATAFORMAT& entry : entries) {
        uint32_t instance = EntryInstance(entry);
        uint32_t type = EntryType(entry);
        LONG axis = 0;
        bool isAxis = false;
        if (entry.pguid && *entry.pguid == GUID_XAxis) {
            isAxis = true;
            axis = Axis(0);
        } else if (entry.pguid && *entry.pguid == GUID_YAxis) {
            isAxis = true;
            axis = Axis(1);
        } else if (entry.pguid && *entry.pguid == GUID_ZAxis) {
            // Nothing moves the wheel; a caller's stale bytes must not read as motion.
            isAxis = true;
        } else if (!entry.pguid && (type == DIDFT_RELAXIS || type == DIDFT_ABSAXIS)) {
            isAxis = true;
            axis = Axis(instance);
        } else if (!((entry.pguid && *entry.pguid == GUID_Button) || (!entry.pguid && IsButtonType(type)))) {
            CLOUD_ASSERT_NONTERMINATING(nullptr);
            return E_INVALIDARG;
        }
        if (isAxis) {
            if (!FitsIn(entry.dwOfs, sizeof(axis), size)) return E_INVALIDARG;
            std::memcpy(bytes + entry.dwOfs, &axis, sizeof(axis));
        } else {
            if (!FitsIn(entry.dwOfs, 1, size)) return E_INVALIDARG;
            bool pressed = instance < ButtonCount && VirtualInput.mouse.buttons[instance] != 0;
            bytes[entry.dwOfs] = pressed ? 0x80 : 0;
        }
    }
    return DI_OK;
}

}  // namespace tevra
