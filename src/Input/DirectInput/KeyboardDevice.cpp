#include "Input/DirectInput/KeyboardDevice.h"

#include "Common/Utility/CloudAssert.h"
#include "Input/DirectInput/KeyMap.h"
#include "Input/DirectInput/StoredDataFormat.h"
#include "Input/VirtualInputState.h"

#include <array>

namespace tevra {
namespace {

struct KeyObject {
    uint8_t scanCode;
    const char* name;
};

constexpr KeyObject KeyObjects[] = {
    {DIK_ESCAPE, "Esc"},
    {DIK_1, "1"},
    {DIK_2, "2"},
    {DIK_3, "3"},
    {DIK_4, "4"},
    {DIK_5, "5"},
    {DIK_6, "6"},
    {DIK_7, "7"},
    {DIK_8, "8"},
    {DIK_9, "9"},
    {DIK_0, "0"},
    {DIK_MINUS, "-"},
    {DIK_EQUALS, "="},
    {DIK_BACK, "Backspace"},
    {DIK_TAB, "Tab"},
    {DIK_Q, "Q"},
    {DIK_W, "W"},
    {DIK_E, "E"},
    {DIK_R, "R"},
    {DIK_T, "T"},
    {DIK_Y, "Y"},
    {DIK_U, "U"},
    {DIK_I, "I"},
    {DIK_O, "O"},
    {DIK_P, "P"},
    {DIK_LBRACKET, "["},
    {DIK_RBRACKET, "]"},
    {DIK_RETURN, "Enter"},
    {DIK_LCONTROL, "Ctrl"},
    {DIK_A, "A"},
    {DIK_S, "S"},
    {DIK_D, "D"},
    {DIK_F, "F"},
    {DIK_G, "G"},
    {DIK_H, "H"},
    {DIK_J, "J"},
    {DIK_K, "K"},
    {DIK_L, "L"},
    {DIK_SEMICOLON, ";"},
    {DIK_APOSTROPHE, "'"},
    {DIK_GRAVE, "`"},
    {DIK_LSHIFT, "Shift"},
    {DIK_BACKSLASH, "\\"},
    {DIK_Z, "Z"},
    {DIK_X, "X"},
    {DIK_C, "C"},
    {DIK_V, "V"},
    {DIK_B, "B"},
    {DIK_N, "N"},
    {DIK_M, "M"},
    {DIK_COMMA, ","},
    {DIK_PERIOD, "."},
    {DIK_SLASH, "/"},
    {DIK_RSHIFT, "Right Shift"},
    {DIK_MULTIPLY, "*"},
    {DIK_LMENU, "Alt"},
    {DIK_SPACE, "Space"},
    {DIK_CAPITAL, "Caps Lock"},
    {DIK_F1, "F1"},
    {DIK_F2, "F2"},
    {DIK_F3, "F3"},
    {DIK_F4, "F4"},
    {DIK_F5, "F5"},
    {DIK_F6, "F6"},
    {DIK_F7, "F7"},
    {DIK_F8, "F8"},
    {DIK_F9, "F9"},
    {DIK_F10, "F10"},
    {DIK_NUMLOCK, "Num Lock"},
    {DIK_SCROLL, "Scroll Lock"},
    {DIK_NUMPAD7, "Num 7"},
    {DIK_NUMPAD8, "Num 8"},
    {DIK_NUMPAD9, "Num 9"},
    {DIK_SUBTRACT, "-"},
    {DIK_NUMPAD4, "Num 4"},
    {DIK_NUMPAD5, "Num 5"},
    {DIK_NUMPAD6, "Num 6"},
    {DIK_ADD, "+"},
    {DIK_NUMPAD1, "Num 1"},
    {DIK_NUMPAD2, "Num 2"},
    {DIK_NUMPAD3, "Num 3"},
    {DIK_NUMPAD0, "Num 0"},
    {DIK_DECIMAL, "Num ."},
    {DIK_OEM_102, "\\"},
    {DIK_F11, "F11"},
    {DIK_F12, "F12"},
    {DIK_F13, "F13"},
    {DIK_F14, "F14"},
    {DIK_F15, "F15"},
    {DIK_ABNT_C2, "Num ."},
    {DIK_PREVTRACK, "Prev Track"},
    {DIK_NEXTTRACK, "Next Track"},
    {DIK_NUMPADENTER, "Num Enter"},
    {DIK_RCONTROL, "Right Ctrl"},
    {DIK_MUTE, "Mute"},
    {DIK_CALCULATOR, "Calculator"},
    {DIK_PLAYPAUSE, "Play/Pause"},
    {DIK_MEDIASTOP, "Media Stop"},
    {DIK_VOLUMEDOWN, "Volume -"},
    {DIK_VOLUMEUP, "Volume +"},
    {DIK_WEBHOME, "Web/Home"},
    {DIK_DIVIDE, "Num /"},
    {DIK_SYSRQ, "Prnt Scrn"},
    {DIK_RMENU, "Right Alt"},
    {DIK_PAUSE, "Pause"},
    {DIK_HOME, "Home"},
    {DIK_UP, "Up"},
    {DIK_PRIOR, "Page Up"},
    {DIK_LEFT, "Left"},
    {DIK_RIGHT, "Right"},
    {DIK_END, "End"},
    {DIK_DOWN, "Down"},
    {DIK_NEXT, "Page Down"},
    {DIK_INSERT, "Insert"},
    {DIK_DELETE, "Delete"},
    {DIK_LWIN, "Left Windows"},
    {DIK_RWIN, "Right Windows"},
    {DIK_APPS, "Application"},
    {DIK_POWER, "Power"},
    {DIK_SLEEP, "Sleep"},
    {DIK_WAKE, "Wake"},
    {DIK_WEBSEARCH, "Search"},
    {DIK_WEBFAVORITES, "Favorites"},
    {DIK_WEBREFRESH, "Refresh"},
    {DIK_WEBSTOP, "Web Stop"},
    {DIK_WEBFORWARD, "Forward"},
    {DIK_WEBBACK, "Back"},
    {DIK_MYCOMPUTER, "My Computer"},
    {DIK_MAIL, "Mail"},
    {DIK_MEDIASELECT, "Media"},
};
static_assert(std::size(KeyObjects) == 130);

constexpr BYTE KeyDown = 0x80;

}  // namespace

DeviceDescription DescribeKeyboard()
{
    DeviceDescription description = {};
    description.guidInstance = GUID_SysKeyboard;
    description.guidProduct = NewProductGuid();
    description.instanceName = "Keyboard";
    description.productName = "Keyboard";
    description.guidFFDriver = GUID_NULL;
    description.initialBufferSize = 8;
    description.caps.dwFlags = DIDC_ATTACHED | DIDC_EMULATED;
    description.caps.dwDevType = DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_PCENH << 8);
    description.caps.dwButtons = static_cast<DWORD>(std::size(KeyObjects));
    return description;
}

DeviceObjectTable KeyboardObjectTable()
{
    static const std::array<DIDEVICEOBJECTINSTANCEA, std::size(KeyObjects)> table = [] {
        std::array<DIDEVICEOBJECTINSTANCEA, std::size(KeyObjects)> built;
        for (size_t i = 0; i < built.size(); ++i) {
            const KeyObject& key = KeyObjects[i];
            built[i] =
                DeviceObject(GUID_Key, key.scanCode, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(key.scanCode), 0, key.name);
        }
        return built;
    }();
    return table;
}

bool IsKeyboardEvent(const InputEvent& event)
{
    return event.kind == static_cast<uint8_t>(InputEventKind::KeyDown) ||
           event.kind == static_cast<uint8_t>(InputEventKind::KeyUp);
}

bool MakeKeyboardItem(std::span<const DIOBJECTDATAFORMAT> entries, const InputEvent& event, DIDEVICEOBJECTDATA& item)
{
    uint32_t scanCode = VirtualKeyToDik(event.key.virtualKey);
    for (const DIOBJECTDATAFORMAT& entry : entries) {
        if (EntryInstanceField(entry) != scanCode) continue;
        item.dwOfs = entry.dwOfs;
        item.dwData = event.kind == static_cast<uint8_t>(InputEventKind::KeyDown) ? KeyDown : 0;
        return true;
    }
    return false;
}

HRESULT ReadKeyboardState(std::span<const DIOBJECTDATAFORMAT> entries, DWORD size, void* data)
{
    if (!data) return E_INVALIDARG;
    auto* bytes = static_cast<BYTE*>(data);
    for (const DIOBJECTDATAFORMAT& entry : entries) {
        bool key = entry.pguid ? *entry.pguid == GUID_Key : EntryType(entry) == DIDFT_PSHBUTTON;
        if (!key || !FitsIn(entry.dwOfs, 1, size)) {
            CLOUD_ASSERT_NONTERMINATING(nullptr);
            return E_INVALIDARG;
        }
        uint32_t virtualKey = DikToVirtualKey(EntryInstance(entry));
        // A scan code without a virtual key is never down: it must not follow whatever key 0 does.
        bool down = virtualKey != 0 && VirtualInput.keys[virtualKey].load(std::memory_order_relaxed) != 0;
        bytes[entry.dwOfs] = down ? KeyDown : 0;
    }
    return DI_OK;
}

}  // namespace tevra
