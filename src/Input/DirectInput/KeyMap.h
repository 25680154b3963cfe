#pragma once
// The virtual input state keeps keys by Windows virtual-key code; DirectInput names them by scan code (DIK_). The two
// maps are one list of pairs, so they stay exact inverses; a code without a pair maps to 0. The generic Shift, Ctrl
// and Alt keys have no scan code: their left and right keys are mapped instead.

#include <windows.h>

#include <dinput.h>

#include <array>
#include <cstdint>

namespace tevra {

struct KeyPair {
    uint8_t virtualKey;
    uint8_t scanCode;
};

constexpr KeyPair KeyPairs[] = {
    {VK_BACK, DIK_BACK},
    {VK_TAB, DIK_TAB},
    {VK_RETURN, DIK_RETURN},
    {VK_PAUSE, DIK_PAUSE},
    {VK_CAPITAL, DIK_CAPITAL},
    {VK_ESCAPE, DIK_ESCAPE},
    {VK_SPACE, DIK_SPACE},
    {VK_PRIOR, DIK_PRIOR},
    {VK_NEXT, DIK_NEXT},
    {VK_END, DIK_END},
    {VK_HOME, DIK_HOME},
    {VK_LEFT, DIK_LEFT},
    {VK_UP, DIK_UP},
    {VK_RIGHT, DIK_RIGHT},
    {VK_DOWN, DIK_DOWN},
    {VK_SNAPSHOT, DIK_SYSRQ},
    {VK_INSERT, DIK_INSERT},
    {VK_DELETE, DIK_DELETE},
    {'0', DIK_0},
    {'1', DIK_1},
    {'2', DIK_2},
    {'3', DIK_3},
    {'4', DIK_4},
    {'5', DIK_5},
    {'6', DIK_6},
    {'7', DIK_7},
    {'8', DIK_8},
    {'9', DIK_9},
    {'A', DIK_A},
    {'B', DIK_B},
    {'C', DIK_C},
    {'D', DIK_D},
    {'E', DIK_E},
    {'F', DIK_F},
    {'G', DIK_G},
    {'H', DIK_H},
    {'I', DIK_I},
    {'J', DIK_J},
    {'K', DIK_K},
    {'L', DIK_L},
    {'M', DIK_M},
    {'N', DIK_N},
    {'O', DIK_O},
    {'P', DIK_P},
    {'Q', DIK_Q},
    {'R', DIK_R},
    {'S', DIK_S},
    {'T', DIK_T},
    {'U', DIK_U},
    {'V', DIK_V},
    {'W', DIK_W},
    {'X', DIK_X},
    {'Y', DIK_Y},
    {'Z', DIK_Z},
    {VK_LWIN, DIK_LWIN},
    {VK_RWIN, DIK_RWIN},
    {VK_APPS, DIK_APPS},
    {VK_SLEEP, DIK_SLEEP},
    {VK_NUMPAD0, DIK_NUMPAD0},
    {VK_NUMPAD1, DIK_NUMPAD1},
    {VK_NUMPAD2, DIK_NUMPAD2},
    {VK_NUMPAD3, DIK_NUMPAD3},
    {VK_NUMPAD4, DIK_NUMPAD4},
    {VK_NUMPAD5, DIK_NUMPAD5},
    {VK_NUMPAD6, DIK_NUMPAD6},
    {VK_NUMPAD7, DIK_NUMPAD7},
    {VK_NUMPAD8, DIK_NUMPAD8},
    {VK_NUMPAD9, DIK_NUMPAD9},
    {VK_MULTIPLY, DIK_MULTIPLY},
    {VK_ADD, DIK_ADD},
    {VK_SEPARATOR, DIK_OEM_102},
    {VK_SUBTRACT, DIK_SUBTRACT},
    {VK_DECIMAL, DIK_DECIMAL},
    {VK_DIVIDE, DIK_DIVIDE},
    {VK_F1, DIK_F1},
    {VK_F2, DIK_F2},
    {VK_F3, DIK_F3},
    {VK_F4, DIK_F4},
    {VK_F5, DIK_F5},
    {VK_F6, DIK_F6},
    {VK_F7, DIK_F7},
    {VK_F8, DIK_F8},
    {VK_F9, DIK_F9},
    {VK_F10, DIK_F10},
    {VK_F11, DIK_F11},
    {VK_F12, DIK_F12},
    {VK_F13, DIK_F13},
    {VK_F14, DIK_F14},
    {VK_F15, DIK_F15},
    {VK_NUMLOCK, DIK_NUMLOCK},
    {VK_SCROLL, DIK_SCROLL},
    {VK_LSHIFT, DIK_LSHIFT},
    {VK_RSHIFT, DIK_RSHIFT},
    {VK_LCONTROL, DIK_LCONTROL},
    {VK_RCONTROL, DIK_RCONTROL},
    {VK_LMENU, DIK_LMENU},
    {VK_RMENU, DIK_RMENU},
    {VK_BROWSER_BACK, DIK_WEBBACK},
    {VK_BROWSER_FORWARD, DIK_WEBFORWARD},
    {VK_BROWSER_REFRESH, DIK_WEBREFRESH},
    {VK_BROWSER_STOP, DIK_WEBSTOP},
    {VK_BROWSER_SEARCH, DIK_WEBSEARCH},
    {VK_BROWSER_FAVORITES, DIK_WEBFAVORITES},
    {VK_BROWSER_HOME, DIK_WEBHOME},
    {VK_VOLUME_MUTE, DIK_MUTE},
    {VK_VOLUME_DOWN, DIK_VOLUMEDOWN},
    {VK_VOLUME_UP, DIK_VOLUMEUP},
    {VK_MEDIA_NEXT_TRACK, DIK_NEXTTRACK},
    {VK_MEDIA_PREV_TRACK, DIK_PREVTRACK},
    {VK_MEDIA_STOP, DIK_MEDIASTOP},
    {VK_MEDIA_PLAY_PAUSE, DIK_PLAYPAUSE},
    // The punctuation keys of a US layout.
    {VK_OEM_1, DIK_SEMICOLON},
    {VK_OEM_PLUS, DIK_EQUALS},
    {VK_OEM_COMMA, DIK_COMMA},
    {VK_OEM_MINUS, DIK_MINUS},
    {VK_OEM_PERIOD, DIK_PERIOD},
    {VK_OEM_2, DIK_SLASH},
    {VK_OEM_3, DIK_GRAVE},
    {VK_OEM_4, DIK_LBRACKET},
    {VK_OEM_5, DIK_BACKSLASH},
    {VK_OEM_6, DIK_RBRACKET},
    {VK_OEM_7, DIK_APOSTROPHE},
};

namespace keymap {

template <bool ByVirtualKey>
constexpr std::array<uint8_t, 256> Build()
{
    std::array<uint8_t, 256> map = {};
    for (const KeyPair& pair : KeyPairs) {
        if (ByVirtualKey) {
            map[pair.virtualKey] = pair.scanCode;
        } else {
            map[pair.scanCode] = pair.virtualKey;
        }
    }
    return map;
}

constexpr std::array<uint8_t, 256> ScanCodeOfVirtualKey = Build<true>();
constexpr std::array<uint8_t, 256> VirtualKeyOfScanCode = Build<false>();

// No code appears in two pairs, and 0 is in none.
constexpr bool Inverse()
{
    for (unsigned code = 1; code < 256; ++code) {
        uint8_t scan = ScanCodeOfVirtualKey[code];
        if (scan != 0 && VirtualKeyOfScanCode[scan] != code) return false;
        uint8_t key = VirtualKeyOfScanCode[code];
        if (key != 0 && ScanCodeOfVirtualKey[key] != code) return false;
    }
    return ScanCodeOfVirtualKey[0] == 0 && VirtualKeyOfScanCode[0] == 0;
}
static_assert(Inverse());

}  // namespace keymap

// 0 for a virtual key without a scan code, and for any code above 255.
constexpr uint32_t VirtualKeyToDik(uint32_t virtualKey)
{
    return virtualKey < 256 ? keymap::ScanCodeOfVirtualKey[virtualKey] : 0;
}

constexpr uint32_t DikToVirtualKey(uint32_t scanCode)
{
    return scanCode < 256 ? keymap::VirtualKeyOfScanCode[scanCode] : 0;
}

static_assert(VirtualKeyToDik('A') == DIK_A && DikToVirtualKey(DIK_RETURN) == VK_RETURN);
static_assert(VirtualKeyToDik(VK_SHIFT) == 0 && VirtualKeyToDik(VK_LSHIFT) == DIK_LSHIFT);
static_assert(DikToVirtualKey(DIK_EQUALS) == VK_OEM_PLUS && DikToVirtualKey(DIK_CALCULATOR) == 0);

}  // namespace tevra
