#include "Input/DirectInput/GamepadDevice.h"

#include "Common/Utility/CloudAssert.h"
#include "Input/DirectInput/DeviceProperties.h"
#include "Input/DirectInput/StoredDataFormat.h"

#include <hidusage.h>

#include <array>
#include <cstring>
#include <iterator>

namespace tevra {
namespace {

constexpr uint32_t ButtonCount = 10;
constexpr uint32_t StateButtons = std::size(DIJOYSTATE{}.rgbButtons);
constexpr uint32_t StatePovs = std::size(DIJOYSTATE{}.rgdwPOV);
constexpr uint32_t AxisCount = GamepadAxisState::AxisCount;
constexpr uint32_t SliderCount = GamepadAxisState::SliderCount;
constexpr const char* Name = "XBOX 360 For Windows (Controller)";

// The axis GUIDs in the order of the joystick state's six axes.
const GUID* const AxisGuids[AxisCount] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,
                                          &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};

std::optional<uint32_t> AxisOfGuid(const GUID& guid)
{
    for (uint32_t axis = 0; axis < AxisCount; ++axis) {
        if (guid == *AxisGuids[axis]) return axis;
    }
    return std::nullopt;
}

bool IsButtonType(uint32_t type)
{
    return type == DIDFT_PSHBUTTON || type == DIDFT_TGLBUTTON || type == DIDFT_BUTTON;
}

// What one entry reads: a 4-byte axis, slider or hat value, or a 1-byte button.
struct EntryValue {
    enum Kind { Axis, Slider, Button, Pov, Unknown } kind;
    uint32_t index;  // the axis for GUID axes, else the entry's instance
};

EntryValue ValueOfEntry(const DIOBJECTDATAFORMAT& entry)
{
    uint32_t instance = EntryInstance(entry);
    if (entry.pguid) {
        if (std::optional<uint32_t> axis = AxisOfGuid(*entry.pguid)) return {EntryValue::Axis, *axis};
        if (*entry.pguid == GUID_Slider) return {EntryValue::Slider, instance};
        if (*entry.pguid == GUID_Button) return {EntryValue::Button, instance};
        if (*entry.pguid == GUID_POV) return {EntryValue::Pov, instance};
        return {EntryValue::Unknown, 0};
    }
    uint32_t type = EntryType(entry);
    if (type == DIDFT_ABSAXIS) return {EntryValue::Axis, instance};
    if (type == DIDFT_AXIS) return {EntryValue::Slider, instance};
    if (IsButtonType(type)) return {EntryValue::Button, instance};
    if (type == DIDFT_POV) return {EntryValue::Pov, instance};
    return {EntryValue::Unknown, 0};
}

// The axes that a property request names, by its dwHow.
struct AxisSelection {
    bool named = false;  // false: by offset, by usage, or not an absolute axis
    uint32_t first = 0;
    uint32_t count = 0;  // 0: an absolute axis that the gamepad does not have
};

AxisSelection SelectAxes(const DIPROPHEADER& header, bool allForDevice)
{
    if (header.dwHow == DIPH_DEVICE) return {true, 0, allForDevice ? AxisCount : 1};
    if (header.dwHow != DIPH_BYID || (header.dwObj & 0xFF) != DIDFT_ABSAXIS) return {};
    uint32_t axis = (header.dwObj >> 8) & 0xFF;
    return axis < AxisCount ? AxisSelection{true, axis, 1} : AxisSelection{true, 0, 0};
}

// The axis that the game's data format puts at offset; none for sliders and other objects.
AxisSelection AxisAtOffset(std::span<const DIOBJECTDATAFORMAT> entries, DWORD offset)
{
    for (const DIOBJECTDATAFORMAT& entry : entries) {
        if (entry.dwOfs != offset) continue;
        EntryValue value = ValueOfEntry(entry);
        if (value.kind == EntryValue::Axis && value.index < AxisCount) return {true, value.index, 1};
        return {true, 0, 0};
    }
    return {true, 0, 0};
}

}  // namespace

DeviceDescription DescribeGamepad()
{
    DeviceDescription description = {};
    description.guidInstance = GUID_Joystick;
    description.guidProduct = NewProductGuid();
    description.instanceName = Name;
    description.productName = Name;
    description.guidFFDriver = GUID_NULL;
    description.caps.dwFlags = DIDC_ATTACHED | DIDC_EMULATED;
    description.caps.dwDevType = DIDEVTYPE_HID | DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8);
    description.caps.dwAxes = AxisCount;
    description.caps.dwButtons = ButtonCount;
    description.caps.dwPOVs = 1;
    return description;
}

DeviceObjectTable GamepadObjectTable()
{
    constexpr size_t Objects = AxisCount + SliderCount + 1 + ButtonCount;
    static const std::array<DIDEVICEOBJECTINSTANCEA, Objects> table = [] {
        struct AxisObject {
            DWORD offset;
            const char* name;
        };
        constexpr AxisObject Axes[AxisCount] = {
            {DIJOFS_X, "X Axis"},      {DIJOFS_Y, "Y Axis"},      {DIJOFS_Z, "Z Axis"},
            {DIJOFS_RX, "X Rotation"}, {DIJOFS_RY, "Y Rotation"}, {DIJOFS_RZ, "Z Rotation"},
        };
        std::array<DIDEVICEOBJECTINSTANCEA, Objects> built;
        size_t next = 0;
        for (uint32_t axis = 0; axis < AxisCount; ++axis) {
            built[next++] =
                DeviceObject(*AxisGuids[axis], Axes[axis].offset, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(axis),
                             DIDOI_ASPECTPOSITION, Axes[axis].name, HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_X + axis);
        }
        built[next++] =
            DeviceObject(GUID_Slider, DIJOFS_SLIDER(0), DIDFT_AXIS | DIDFT_MAKEINSTANCE(0), DIDOI_ASPECTPOSITION,
                         "Slider 0", HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_SLIDER);
        built[next++] = DeviceObject(GUID_Slider, DIJOFS_SLIDER(1), DIDFT_AXIS | DIDFT_MAKEINSTANCE(1),
                                     DIDOI_ASPECTPOSITION, "Slider 1", HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_DIAL);
        built[next++] = DeviceObject(GUID_POV, DIJOFS_POV(0), DIDFT_POV | DIDFT_MAKEINSTANCE(0), 0, "Hat Switch",
                                     HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_HATSWITCH);
        for (uint32_t n = 0; n < ButtonCount; ++n) {
            char name[] = "Button 0";
            name[7] = static_cast<char>('0' + n);
            built[next++] = DeviceObject(GUID_Button, DIJOFS_BUTTON(n), DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(n), 0,
                                         name, HID_USAGE_PAGE_BUTTON, static_cast<WORD>(n + 1));
        }
        return built;
    }();
    return table;
}

bool IsGamepadEvent(const InputEvent& event)
{
    return event.kind == static_cast<uint8_t>(InputEventKind::Gamepad);
}

void NumberAnyInstanceEntries(std::span<DIOBJECTDATAFORMAT> entries)
{
    uint8_t next = 0;
    for (DIOBJECTDATAFORMAT& entry : entries) {
        if (entry.pguid || EntryInstanceField(entry) != DIDFT_GETINSTANCE(DIDFT_ANYINSTANCE)) continue;
        entry.dwType = (entry.dwType & ~DIDFT_INSTANCEMASK) | DIDFT_MAKEINSTANCE(next++);
    }
}

HRESULT ReadGamepadState(std::span<const DIOBJECTDATAFORMAT> entries, const GamepadAxisState& axes, DWORD size,
                         void* data)
{
    if (!data) return E_INVALIDARG;
    auto* bytes = static_cast<BYTE*>(data);
    const DIJOYSTATE& state = axes.State();
    for (const DIOBJECTDATAFORMAT& entry : entries) {
        EntryValue value = ValueOfEntry(entry);
        if (value.kind == EntryValue::Unknown) {
            CLOUD_ASSERT_NONTERMINATING(nullptr);
            return E_INVALIDARG;
        }
        uint32_t limit = value.kind == EntryValue::Axis     ? AxisCount
                         : value.kind == EntryValue::Slider ? SliderCount
                         : value.kind == EntryValue::Button ? StateButtons
                                                            : StatePovs;
        bool present = value.index < limit;
        // An optional object that the gamepad lacks reads as at rest, as c_dfDIJoystick2's 128 buttons need.
        if (!present && !EntryIsOptional(entry)) return E_INVALIDARG;
        if (value.kind == EntryValue::Button) {
            if (!FitsIn(entry.dwOfs, 1, size)) return E_INVALIDARG;
            bytes[entry.dwOfs] = present ? state.rgbButtons[value.index] : 0;
            continue;
        }
        DWORD word = 0;
        if (value.kind == EntryValue::Pov) {
            word = present ? state.rgdwPOV[value.index] : GamepadAxisState::PovCentered;
        } else if (present) {
            LONG axis = value.kind == EntryValue::Axis ? axes.Axis(value.index) : state.rglSlider[value.index];
            word = static_cast<DWORD>(axis);
        }
        if (!FitsIn(entry.dwOfs, sizeof(word), size)) return E_INVALIDARG;
        std::memcpy(bytes + entry.dwOfs, &word, sizeof(word));
    }
    return DI_OK;
}

std::optional<HRESULT> GetGamepadProperty(REFGUID property, DIPROPHEADER* header, const GamepadAxisState& axes)
{
    bool range = PropertyIs(property, DIPROP_RANGE);
    if (!range && !PropertyIs(property, DIPROP_DEADZONE)) return std::nullopt;
    if (header->dwSize < (range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD))) return E_INVALIDARG;
    AxisSelection selection = SelectAxes(*header, false);
    if (!selection.named) return E_NOTIMPL;
    if (selection.count == 0) return DI_OK;
    if (range) {
        auto* answer = reinterpret_cast<DIPROPRANGE*>(header);
        answer->lMin = axes.RangeMin(selection.first);
        answer->lMax = axes.RangeMax(selection.first);
    } else {
        reinterpret_cast<DIPROPDWORD*>(header)->dwData = static_cast<DWORD>(axes.DeadZone(selection.first));
    }
    return DI_OK;
}

std::optional<HRESULT> SetGamepadProperty(REFGUID property, const DIPROPHEADER* header, GamepadAxisState& axes,
                                          std::span<const DIOBJECTDATAFORMAT> entries)
{
    bool range = PropertyIs(property, DIPROP_RANGE);
    if (!range && !PropertyIs(property, DIPROP_DEADZONE)) return std::nullopt;
    if (header->dwSize < (range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD))) return E_INVALIDARG;
    AxisSelection selection = SelectAxes(*header, true);
    if (range) {
        // Games commonly name the axis by its offset in their own data format.
        if (header->dwHow == DIPH_BYOFFSET) selection = AxisAtOffset(entries, header->dwObj);
        const auto* request = reinterpret_cast<const DIPROPRANGE*>(header);
        for (uint32_t axis = selection.first; axis < selection.first + selection.count; ++axis) {
            axes.SetRange(axis, request->lMin, request->lMax);
        }
        return DI_OK;
    }
    if (!selection.named) return DI_PROPNOEFFECT;
    const auto* request = reinterpret_cast<const DIPROPDWORD*>(header);
    for (uint32_t axis = selection.first; axis < selection.first + selection.count; ++axis) {
        axes.SetDeadZone(axis, static_cast<LONG>(request->dwData));
    }
    return DI_OK;
}

}  // namespace tevra
