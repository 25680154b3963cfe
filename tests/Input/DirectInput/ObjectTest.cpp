// The emulated DirectInput objects as a game obtains and uses them: through the hooked DirectInput8Create and
// CoCreateInstance, their interfaces, devices and device lists, and the player's records reaching their devices.

#include "DirectInputTestSupport.h"

#include <dinputd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

namespace {

using tests::ComPtr;
using tests::DirectInputTest;
using tests::KeyRecord;

std::vector<std::string> productNames;

BOOL CALLBACK CollectProduct(LPCDIDEVICEINSTANCEA instance, LPVOID)
{
    productNames.emplace_back(instance->tszProductName);
    return DIENUM_CONTINUE;
}

BOOL CALLBACK CollectProductWide(LPCDIDEVICEINSTANCEW instance, LPVOID)
{
    std::string name;
    for (const wchar_t* c = instance->tszProductName; *c; ++c) name.push_back(static_cast<char>(*c));
    productNames.push_back(name);
    return DIENUM_CONTINUE;
}

BOOL CALLBACK StopAtOnce(LPCDIDEVICEINSTANCEA instance, LPVOID)
{
    productNames.emplace_back(instance->tszProductName);
    return DIENUM_STOP;
}

const std::vector<std::string> AllThree = {"Keyboard", "Mouse", "XBOX 360 For Windows (Controller)"};

template <typename Interface, typename Callback>
std::vector<std::string> Products(Interface* object, Callback callback, DWORD type = 0, DWORD flags = 0)
{
    productNames.clear();
    EXPECT_EQ(object->EnumDevices(type, callback, nullptr, flags), DI_OK);
    return productNames;
}

TEST_F(DirectInputTest, DirectInput8CreateHandsOutEveryVariantWithOneReference)
{
    struct Case {
        const char* name;
        const IID& id;
        bool wide;
    } cases[] = {
        {"8A", IID_IDirectInput8A, false}, {"8W", IID_IDirectInput8W, true},  {"7A", IID_IDirectInput7A, false},
        {"7W", IID_IDirectInput7W, true},  {"2A", IID_IDirectInput2A, false}, {"1W", IID_IDirectInputW, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IUnknown> object = Create<IUnknown>(c.id);
        ASSERT_TRUE(object);
        EXPECT_EQ(References(object.Get()), 1u);
        ComPtr<IUnknown> same;
        ASSERT_EQ(object->QueryInterface(c.id, reinterpret_cast<void**>(same.GetAddressOf())), S_OK);
        EXPECT_EQ(same.Get(), object.Get());
        same.Reset();
        // No joystick exists on this machine: only the emulation has one.
        auto* any = static_cast<IDirectInput8A*>(object.Get());
        EXPECT_EQ(any->GetDeviceStatus(GUID_Joystick), DI_OK);
        if (c.wide) {
            EXPECT_EQ(Products(static_cast<IDirectInput8W*>(object.Get()), CollectProductWide), AllThree);
        } else {
            EXPECT_EQ(Products(any, CollectProduct), AllThree);
        }
    }
}

TEST_F(DirectInputTest, CoCreateInstanceHandsOutDirectInput8ObjectsThatWorkWithoutInitialize)
{
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "ANSI");
        const IID& id = wide ? IID_IDirectInput8W : IID_IDirectInput8A;
        ComPtr<IDirectInput8A> object;
        ASSERT_EQ(CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_INPROC_SERVER, id,
                                   reinterpret_cast<void**>(object.GetAddressOf())),
                  S_OK);
        EXPECT_EQ(References(object.Get()), 1u);
        ComPtr<IDirectInputDevice8A> keyboard;
        EXPECT_EQ(object->CreateDevice(GUID_SysKeyboard, keyboard.GetAddressOf(), nullptr), DI_OK);
        EXPECT_TRUE(keyboard);
        for (DWORD version : {0x0700u, 0x0800u}) {
            EXPECT_EQ(object->Initialize(GetModuleHandleW(nullptr), version), DI_OK);
        }
        if (!wide) {
            EXPECT_EQ(Products(object.Get(), CollectProduct), AllThree);
        }
    }
}

TEST_F(DirectInputTest, EachInstanceGuidNamesOneDevice)
{
    ComPtr<IDirectInput8A> object = Create8A();
    struct Case {
        const char* name;
        const GUID& guid;
        DWORD type;
    } cases[] = {
        {"keyboard", GUID_SysKeyboard, 0x413},
        {"mouse", GUID_SysMouse, 0x112},
        {"gamepad", GUID_Joystick, 0x10215},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IDirectInputDevice8A> first, second;
        ASSERT_EQ(object->CreateDevice(c.guid, first.GetAddressOf(), nullptr), DI_OK);
        ULONG before = References(first.Get());
        ASSERT_EQ(object->CreateDevice(c.guid, second.GetAddressOf(), nullptr), DI_OK);
        EXPECT_EQ(second.Get(), first.Get());
        EXPECT_EQ(References(first.Get()), before + 1);
        DIDEVICEINSTANCEA instance = {};
        instance.dwSize = sizeof(instance);
        ASSERT_EQ(first->GetDeviceInfo(&instance), DI_OK);
        EXPECT_EQ(instance.guidInstance, c.guid);
        EXPECT_EQ(instance.dwDevType, c.type);

        // The product GUID is no instance GUID, and every object makes its own.
        IDirectInputDevice8A* none = reinterpret_cast<IDirectInputDevice8A*>(1);
        EXPECT_EQ(object->CreateDevice(instance.guidProduct, &none, nullptr), DIERR_DEVICENOTREG);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(object->GetDeviceStatus(instance.guidProduct), DI_NOTATTACHED);
        ComPtr<IDirectInputDevice8A> other = Open(Create8A().Get(), c.guid, nullptr);
        DIDEVICEINSTANCEA otherInstance = {};
        otherInstance.dwSize = sizeof(otherInstance);
        ASSERT_EQ(other->GetDeviceInfo(&otherInstance), DI_OK);
        EXPECT_NE(otherInstance.guidProduct, instance.guidProduct);
    }
    IDirectInputDevice8A* none = nullptr;
    EXPECT_EQ(object->CreateDevice(GUID_SysKeyboardEm, &none, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(object->GetDeviceStatus(GUID_SysMouseEm), DI_NOTATTACHED);
}

TEST_F(DirectInputTest, EnumDevicesFiltersByTypeBitsAndForceFeedback)
{
    ComPtr<IDirectInput8A> object = Create8A();
    const std::vector<std::string> gamepad = {"XBOX 360 For Windows (Controller)"};
    struct Case {
        const char* name;
        DWORD type;
        DWORD flags;
        std::vector<std::string> expected;
    } cases[] = {
        {"all", DI8DEVCLASS_ALL, 0, AllThree},
        {"attached only", DI8DEVCLASS_ALL, DIEDFL_ATTACHEDONLY, AllThree},
        {"force feedback alone", DI8DEVCLASS_ALL, DIEDFL_FORCEFEEDBACK, {}},
        {"force feedback with another flag", DI8DEVCLASS_ALL, DIEDFL_FORCEFEEDBACK | DIEDFL_ATTACHEDONLY, AllThree},
        {"game controllers", DI8DEVCLASS_GAMECTRL, 0, gamepad},
        // Type 2 is a bit of both the keyboard's and the mouse's type codes.
        {"pointer", DI8DEVCLASS_POINTER, 0, {"Keyboard", "Mouse"}},
        {"gamepad type", DI8DEVTYPE_GAMEPAD, 0, gamepad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Products(object.Get(), CollectProduct, c.type, c.flags), c.expected);
    }
    EXPECT_EQ(Products(object.Get(), StopAtOnce), std::vector<std::string>{"Keyboard"});
    EXPECT_EQ(object->EnumDevices(0, nullptr, nullptr, 0), E_INVALIDARG);
}

TEST_F(DirectInputTest, DirectInput7AnswersForItsOlderInterfacesAndCreatesDevicesForAnyOfThem)
{
    ComPtr<IDirectInput7A> object = Create<IDirectInput7A>(IID_IDirectInput7A);
    ComPtr<IUnknown> older;
    ASSERT_EQ(object->QueryInterface(IID_IDirectInputA, reinterpret_cast<void**>(older.GetAddressOf())), S_OK);
    EXPECT_EQ(older.Get(), object.Get());

    // The joystick configuration lives inside the object and shares its references.
    ComPtr<IDirectInputJoyConfig> config;
    ASSERT_EQ(object->QueryInterface(IID_IDirectInputJoyConfig, reinterpret_cast<void**>(config.GetAddressOf())), S_OK);
    EXPECT_NE(static_cast<void*>(config.Get()), static_cast<void*>(object.Get()));
    EXPECT_EQ(References(object.Get()), 3u);
    ComPtr<IDirectInput7A> back;
    ASSERT_EQ(config->QueryInterface(IID_IDirectInput7A, reinterpret_cast<void**>(back.GetAddressOf())), S_OK);
    EXPECT_EQ(back.Get(), object.Get());
    EXPECT_EQ(config->Acquire(), S_OK);
    EXPECT_EQ(config->SendNotify(), S_OK);

    ComPtr<IDirectInputDeviceA> keyboard;
    ASSERT_EQ(object->CreateDevice(GUID_SysKeyboard, keyboard.GetAddressOf(), nullptr), DI_OK);
    ULONG before = References(keyboard.Get());
    ComPtr<IDirectInputDevice2A> second;
    ASSERT_EQ(object->CreateDeviceEx(GUID_SysKeyboard, IID_IDirectInputDevice2A,
                                     reinterpret_cast<void**>(second.GetAddressOf()), nullptr),
              DI_OK);
    EXPECT_EQ(static_cast<void*>(second.Get()), static_cast<void*>(keyboard.Get()));
    EXPECT_EQ(References(keyboard.Get()), before + 1);
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->CreateDeviceEx(GUID_SysMouseEm, IID_IDirectInputDevice7A, &none, nullptr), DIERR_DEVICENOTREG);
}

TEST_F(DirectInputTest, JoystickConfigDescribesJoystickZero)
{
    ComPtr<IDirectInput8A> object = Create8A();
    ComPtr<IDirectInputJoyConfig8> config;
    ASSERT_EQ(object->QueryInterface(IID_IDirectInputJoyConfig8, reinterpret_cast<void**>(config.GetAddressOf())),
              S_OK);
    for (DWORD size : {DWORD{sizeof(DIJOYCONFIG_DX5)}, DWORD{sizeof(DIJOYCONFIG)}}) {
        SCOPED_TRACE(size);
        struct {
            DIJOYCONFIG config;
            BYTE after[16];
        } record;
        std::memset(&record, 0xCC, sizeof(record));
        record.config.dwSize = size;
        ASSERT_EQ(config->GetConfig(0, &record.config, DIJC_REGHWCONFIGTYPE), S_OK);
        EXPECT_EQ(record.config.dwSize, size);
        EXPECT_EQ(record.config.guidInstance, GUID_Joystick);
        EXPECT_EQ(record.config.hwc.hws.dwFlags, 0x11800023u);
        EXPECT_EQ(record.config.hwc.hws.dwNumButtons, 10u);
        EXPECT_EQ(record.config.hwc.dwUsageSettings, 0x0Eu);
        const JOYRANGE& range = record.config.hwc.hwv.jrvHardware;
        EXPECT_EQ(range.jpMax.dwX, 65535u);
        EXPECT_EQ(range.jpMax.dwR, 0u);
        EXPECT_EQ(range.jpCenter.dwV, 32768u);
        EXPECT_EQ(range.jpMin.dwU, 0u);
        EXPECT_EQ(record.config.hwc.dwType, 13u);
        EXPECT_EQ(record.config.dwGain, 2710u);
        EXPECT_EQ(record.config.wszType[0], 0);
        // Nothing is written past the size that the caller gave.
        BYTE guard = size == sizeof(DIJOYCONFIG) ? record.after[0] : reinterpret_cast<BYTE*>(&record)[size];
        EXPECT_EQ(guard, 0xCC);
    }
    DIJOYCONFIG record = {};
    record.dwSize = sizeof(DIJOYCONFIG);
    EXPECT_EQ(config->GetConfig(1, &record, 0), DIERR_NOMOREITEMS);
    record.dwSize = sizeof(DIJOYCONFIG_DX5) - 1;
    EXPECT_EQ(config->GetConfig(0, &record, 0), E_INVALIDARG);
    EXPECT_EQ(config->GetConfig(0, nullptr, 0), E_INVALIDARG);
}

TEST_F(DirectInputTest, EveryObjectNumbersTheRecordsItSees)
{
    ComPtr<IDirectInput8A> first = Create8A(), second = Create8A();
    ComPtr<IDirectInputDevice8A> keyboards[] = {Open(first.Get(), GUID_SysKeyboard, &c_dfDIKeyboard),
                                                Open(second.Get(), GUID_SysKeyboard, &c_dfDIKeyboard)};
    // Records that no device takes still count.
    Dispatch({KeyRecord(true, 'A'), tests::MouseRecord(tevra::InputEventKind::MouseMove, 0, 1, 2),
              tests::WheelRecord(0, 120), KeyRecord(false, 'A')});
    for (const ComPtr<IDirectInputDevice8A>& keyboard : keyboards) {
        std::vector<DIDEVICEOBJECTDATA> items = Take(keyboard.Get());
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].dwOfs, DWORD{DIK_A});
        EXPECT_EQ(items[0].dwData, 0x80u);
        EXPECT_EQ(items[1].dwData, 0u);
        EXPECT_EQ(items[1].dwSequence, items[0].dwSequence + 3);
    }
    // An object counts from its own making.
    ComPtr<IDirectInput8A> third = Create8A();
    ComPtr<IDirectInputDevice8A> late = Open(third.Get(), GUID_SysKeyboard, &c_dfDIKeyboard);
    Dispatch({KeyRecord(true, 'B'), KeyRecord(false, 'B')});
    EXPECT_EQ(Take(late.Get())[0].dwSequence, 1u);
    EXPECT_EQ(Take(keyboards[0].Get())[0].dwSequence, Take(keyboards[1].Get())[0].dwSequence);
}

TEST_F(DirectInputTest, ADeviceOutlivesItsObjectWithItsLastState)
{
    ComPtr<IDirectInput8A> object = Create8A();
    ComPtr<IDirectInputDevice8A> gamepad = Open(object.Get(), GUID_Joystick, &c_dfDIJoystick);
    Dispatch({tests::GamepadRecord(0, {XINPUT_GAMEPAD_A, 0, 0, 32767, 0, 0, 0})});
    EXPECT_EQ(object.Reset(), 0u);
    Dispatch({tests::GamepadRecord(0, {XINPUT_GAMEPAD_B, 0, 0, -32767, 0, 0, 0})});
    DIJOYSTATE state = {};
    ASSERT_EQ(gamepad->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 65535);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    EXPECT_EQ(state.rgbButtons[1], 0);
    EXPECT_EQ(gamepad.Reset(), 0u);
}

// A callback that makes and drops objects of its own variant, and asks its object for devices, while the broadcast
// walks the same list on another thread: the callback runs outside every lock, so neither waits for the other.
struct EnumerationWork {
    IDirectInput8A* object;
    int created = 0;
};

BOOL CALLBACK CreateAndReleaseDuringEnumeration(LPCDIDEVICEINSTANCEA instance, LPVOID context)
{
    auto* work = static_cast<EnumerationWork*>(context);
    ComPtr<IDirectInput8A> another;
    if (SUCCEEDED(DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     reinterpret_cast<void**>(another.GetAddressOf()), nullptr))) {
        ++work->created;
    }
    ComPtr<IDirectInputDevice8A> device;
    work->object->CreateDevice(instance->guidInstance, device.GetAddressOf(), nullptr);
    work->object->GetDeviceStatus(instance->guidInstance);
    return DIENUM_CONTINUE;
}

TEST_F(DirectInputTest, EnumDevicesCallbacksMayCreateAndReleaseObjectsDuringBroadcasts)
{
    ComPtr<IDirectInput8A> object = Create8A();
    std::atomic<bool> stop{false};
    std::thread broadcaster([&] {
        for (int16_t i = 0; !stop; ++i) tevra::DispatchInputEvent(tests::GamepadRecord(0, {0, 0, 0, i, 0, 0, 0}));
    });
    std::future<int> enumerated = std::async(std::launch::async, [&] {
        EnumerationWork work{object.Get()};
        for (int round = 0; round < 300; ++round) object->EnumDevices(0, CreateAndReleaseDuringEnumeration, &work, 0);
        return work.created;
    });
    bool finished = enumerated.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    stop = true;
    if (!finished) {
        ADD_FAILURE() << "EnumDevices and the broadcast wait for each other";
        std::fflush(nullptr);
        ExitProcess(1);
    }
    broadcaster.join();
    EXPECT_EQ(enumerated.get(), 900);
    EXPECT_EQ(References(object.Get()), 1u);
}

}  // namespace
