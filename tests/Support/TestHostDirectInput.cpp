// The test host's DirectInput steps: the game's side of DirectInput, through the system's own entry points, so that
// a test sees what a game sees with and without the library's emulation.

#include "Support/TestHostDirectInput.h"
#include "Support/ChildGame.h"

#include <windows.h>

#include <dinput.h>
#include <wrl/client.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;

using tests::Print;

[[noreturn]] void Fail(const char* text)
{
    std::fprintf(stderr, "TestHost: %s\n", text);
    std::fflush(stderr);
    ExitProcess(3);
}

struct NamedInterface {
    const IID* id;
    int version;  // 7 or 8, 0 for what is no DirectInput object
    bool wide;
};

const std::map<std::wstring, NamedInterface>& Interfaces()
{
    static const std::map<std::wstring, NamedInterface> names = {
        {L"8A", {&IID_IDirectInput8A, 8, false}},
        {L"8W", {&IID_IDirectInput8W, 8, true}},
        {L"7A", {&IID_IDirectInput7A, 7, false}},
        {L"7W", {&IID_IDirectInput7W, 7, true}},
        {L"2W", {&IID_IDirectInput2W, 7, true}},
        {L"1A", {&IID_IDirectInputA, 7, false}},
        {L"device8A", {&IID_IDirectInputDevice8A, 0, false}},
    };
    return names;
}

const NamedInterface& InterfaceNamed(const std::wstring& name)
{
    auto found = Interfaces().find(name);
    if (found == Interfaces().end()) Fail("unknown DirectInput interface");
    return found->second;
}

std::string Utf8(const wchar_t* text)
{
    char narrow[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof(narrow), nullptr, nullptr);
    return narrow;
}

BOOL CALLBACK AddName(LPCDIDEVICEINSTANCEA instance, LPVOID names)
{
    static_cast<std::string*>(names)->append(std::string("|") + instance->tszProductName);
    return DIENUM_CONTINUE;
}

BOOL CALLBACK AddWideName(LPCDIDEVICEINSTANCEW instance, LPVOID names)
{
    static_cast<std::string*>(names)->append("|" + Utf8(instance->tszProductName));
    return DIENUM_CONTINUE;
}

ULONG References(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// "refs N joystick STATUS devices |NAME|NAME..." of an object of any DirectInput version: the methods used lie at
// the same places in the interfaces of versions 7 and 8.
void Describe(IUnknown* object, const NamedInterface& named)
{
    std::string names;
    HRESULT status;
    if (named.wide) {
        auto* any = static_cast<IDirectInput8W*>(object);
        any->EnumDevices(0, AddWideName, &names, DIEDFL_ATTACHEDONLY);
        status = any->GetDeviceStatus(GUID_Joystick);
    } else {
        auto* any = static_cast<IDirectInput8A*>(object);
        any->EnumDevices(0, AddName, &names, DIEDFL_ATTACHEDONLY);
        status = any->GetDeviceStatus(GUID_Joystick);
    }
    Print("refs %lu joystick 0x%08lx devices %s\n", References(object), static_cast<unsigned long>(status),
          names.c_str());
}

// An object that the game keeps, with its keyboard and gamepad, for the read steps.
struct OpenObject {
    ComPtr<IDirectInput8A> object;
    ComPtr<IDirectInputDevice8A> keyboard;
    ComPtr<IDirectInputDevice8A> gamepad;
    const DIDATAFORMAT* gamepadFormat;
};

std::vector<OpenObject>& Opened()
{
    static std::vector<OpenObject> opened;
    return opened;
}

void Open(ComPtr<IDirectInput8A> object, const DIDATAFORMAT* gamepadFormat)
{
    OpenObject opened{std::move(object), nullptr, nullptr, gamepadFormat};
    if (FAILED(opened.object->CreateDevice(GUID_SysKeyboard, opened.keyboard.GetAddressOf(), nullptr)) ||
        FAILED(opened.object->CreateDevice(GUID_Joystick, opened.gamepad.GetAddressOf(), nullptr)) ||
        FAILED(opened.keyboard->SetDataFormat(&c_dfDIKeyboard)) ||
        FAILED(opened.gamepad->SetDataFormat(gamepadFormat))) {
        Fail("cannot open the DirectInput devices");
    }
    Opened().push_back(std::move(opened));
}

// Whether the newest buffered item is the key going down. The key flags change before the records reach the
// devices, so only an item shows that a record has been offered to every device.
bool NewestItemIsKeyDown(IDirectInputDevice8A* keyboard, DWORD scanCode)
{
    DIDEVICEOBJECTDATA items[32];
    DWORD count = 32;
    if (FAILED(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), items, &count, DIGDD_PEEK)) || count == 0) {
        return false;
    }
    return items[count - 1].dwOfs == scanCode && items[count - 1].dwData == 0x80;
}

// "dinput N keys ...", "dinput N items OFS:DATA ..." (taken from the buffer) and "dinput N gamepad LX LY POV BUTTON".
void Read()
{
    for (size_t n = 0; n < Opened().size(); ++n) {
        OpenObject& opened = Opened()[n];
        BYTE keys[256] = {};
        HRESULT keyResult = opened.keyboard->GetDeviceState(sizeof(keys), keys);
        std::string pressed;
        for (int i = 0; i < 256; ++i) {
            if (keys[i]) pressed += " " + std::to_string(i);
        }
        Print("dinput %zu keys 0x%08lx%s\n", n, static_cast<unsigned long>(keyResult), pressed.c_str());
        DIDEVICEOBJECTDATA items[32];
        DWORD count = 32;
        HRESULT itemResult = opened.keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), items, &count, 0);
        std::string taken;
        char item[32];
        for (DWORD i = 0; i < count; ++i) {
            std::snprintf(item, sizeof(item), " %lu:%02lx", items[i].dwOfs, items[i].dwData);
            taken += item;
        }
        Print("dinput %zu items 0x%08lx%s\n", n, static_cast<unsigned long>(itemResult), taken.c_str());
        DIJOYSTATE2 state = {};
        DWORD size = opened.gamepadFormat == &c_dfDIJoystick2 ? sizeof(DIJOYSTATE2) : sizeof(DIJOYSTATE);
        HRESULT padResult = opened.gamepad->GetDeviceState(size, &state);
        Print("dinput %zu gamepad 0x%08lx %ld %ld %lu %02x\n", n, static_cast<unsigned long>(padResult), state.lX,
              state.lY, state.rgdwPOV[0], state.rgbButtons[0]);
    }
}

void CoInitializeOnce()
{
    static HRESULT initialized = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    (void)initialized;
}

}  // namespace

void DirectInput8CreateStep(const std::wstring& name)
{
    const NamedInterface& named = InterfaceNamed(name);
    IUnknown* object = nullptr;
    HRESULT result = DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, *named.id,
                                        reinterpret_cast<void**>(&object), nullptr);
    Print("DirectInput8Create(%ls) = 0x%08lx\n", name.c_str(), static_cast<unsigned long>(result));
    if (SUCCEEDED(result) && object && named.version != 0) Describe(object, named);
    if (SUCCEEDED(result) && object) object->Release();
}

void CoCreateDirectInputStep(const std::wstring& name)
{
    CoInitializeOnce();
    const NamedInterface& named = InterfaceNamed(name);
    ComPtr<IDirectInput8A> object;
    HRESULT result = CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_INPROC_SERVER, *named.id,
                                      reinterpret_cast<void**>(object.GetAddressOf()));
    Print("CoCreateInstance(%ls) = 0x%08lx\n", name.c_str(), static_cast<unsigned long>(result));
    if (FAILED(result) || !object) return;
    HRESULT initialized = object->Initialize(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION);
    Print("Initialize = 0x%08lx\n", static_cast<unsigned long>(initialized));
    Describe(object.Get(), named);
}

void DirectInputStep(const std::wstring& command)
{
    if (command == L"open") {
        ComPtr<IDirectInput8A> object;
        if (FAILED(DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                      reinterpret_cast<void**>(object.GetAddressOf()), nullptr))) {
            Fail("DirectInput8Create failed");
        }
        Open(std::move(object), &c_dfDIJoystick);
    } else if (command == L"cocreate-open") {
        CoInitializeOnce();
        ComPtr<IDirectInput8A> object;
        if (FAILED(CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectInput8A,
                                    reinterpret_cast<void**>(object.GetAddressOf())))) {
            Fail("CoCreateInstance failed");
        }
        Open(std::move(object), &c_dfDIJoystick2);
    } else if (command.rfind(L"wait:", 0) == 0) {
        // Records arrive in order: once the last one of a batch has reached the last object, all of them have
        // reached every object.
        DWORD scanCode = std::wcstoul(command.c_str() + 5, nullptr, 10);
        if (Opened().empty()) Fail("nothing open to wait on");
        for (ULONGLONG deadline = GetTickCount64() + 20000;
             !NewestItemIsKeyDown(Opened().back().keyboard.Get(), scanCode);) {
            if (GetTickCount64() > deadline) Fail("the key record never arrived");
            Sleep(1);
        }
    } else if (command == L"read") {
        Read();
    } else {
        Fail("unknown dinput command");
    }
}
