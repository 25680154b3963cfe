// What the emulation does not serve is reported (which ends a game without a debugger) and answered with an error;
// argument errors that a game can handle are answered without a report.

#include "DirectInputTestSupport.h"

#include <dinputd.h>

#include <array>
#include <functional>

namespace {

using tests::ComPtr;
using tests::DirectInputTest;
using tests::ReportCounter;

struct Call {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
    int reports;
};

void Check(const std::vector<Call>& calls)
{
    ReportCounter counter;
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(counter.Take(), c.reports);
    }
}

template <typename Interface>
HRESULT Query(Interface* object, REFIID id)
{
    void* answer = reinterpret_cast<void*>(1);
    HRESULT result = object->QueryInterface(id, &answer);
    if (SUCCEEDED(result)) {
        static_cast<IUnknown*>(answer)->Release();
    } else {
        EXPECT_EQ(answer, nullptr);
    }
    return result;
}

// An outer object that nothing may aggregate into.
struct Outer : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

BOOL CALLBACK NoSemantics(LPCDIDEVICEINSTANCEA, LPDIRECTINPUTDEVICE8A, DWORD, DWORD, LPVOID)
{
    return DIENUM_CONTINUE;
}

TEST_F(DirectInputTest, ObjectsReportWhatTheyDoNotServe)
{
    ComPtr<IDirectInput8A> object = Create8A();
    ComPtr<IDirectInput7A> seven = Create<IDirectInput7A>(IID_IDirectInput7A);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    Outer outer;
    DIACTIONFORMATA actions = {};
    GUID found;
    std::vector<Call> calls = {
        {"RunControlPanel", [&] { return object->RunControlPanel(nullptr, 0); }, E_NOTIMPL, 1},
        {"FindDevice", [&] { return object->FindDevice(GUID_SysKeyboard, "Keyboard", &found); }, DIERR_DEVICENOTREG, 1},
        {"Initialize past 0x0800", [&] { return object->Initialize(instance, 0x0801); }, DIERR_OLDDIRECTINPUTVERSION,
         1},
        {"and the object stays usable", [&] { return object->Initialize(instance, 0x0800); }, DI_OK, 0},
        {"CreateDevice without a pointer", [&] { return object->CreateDevice(GUID_SysKeyboard, nullptr, nullptr); },
         E_INVALIDARG, 1},
        {"CreateDevice aggregated",
         [&] {
             IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(1);
             HRESULT result = object->CreateDevice(GUID_SysKeyboard, &device, &outer);
             EXPECT_EQ(device, nullptr);
             return result;
         },
         CLASS_E_NOAGGREGATION, 1},
        {"EnumDevicesBySemantics",
         [&] { return object->EnumDevicesBySemantics(nullptr, &actions, NoSemantics, nullptr, 0); }, E_NOTIMPL, 1},
        {"EnumDevicesBySemantics without a format",
         [&] { return object->EnumDevicesBySemantics(nullptr, nullptr, NoSemantics, nullptr, 0); }, E_INVALIDARG, 0},
        {"ConfigureDevices", [&] { return object->ConfigureDevices(nullptr, nullptr, 0, nullptr); }, E_NOTIMPL, 1},
        {"QueryInterface without a pointer", [&] { return object->QueryInterface(IID_IDirectInput8A, nullptr); },
         E_INVALIDARG, 0},
        {"DirectInput 8 is no DirectInput 7", [&] { return Query(object.Get(), IID_IDirectInput7A); }, E_NOINTERFACE,
         1},
        {"ANSI is not wide", [&] { return Query(object.Get(), IID_IDirectInput8W); }, E_NOINTERFACE, 1},
        {"nor the older wide forms", [&] { return Query(seven.Get(), IID_IDirectInput7W); }, E_NOINTERFACE, 1},
        {"the other joystick configuration", [&] { return Query(seven.Get(), IID_IDirectInputJoyConfig8); },
         E_NOINTERFACE, 1},
        {"the older forms of DirectInput 7", [&] { return Query(seven.Get(), IID_IDirectInput2A); }, S_OK, 0},
    };
    Check(calls);
}

TEST_F(DirectInputTest, TheEntryPointsReportWhatTheyDoNotServe)
{
    Outer outer;
    auto create = [](REFIID id, void** object, IUnknown* outer) {
        return DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, id, object, outer);
    };
    void* object = reinterpret_cast<void*>(1);
    // The system's own answer for an interface that is no DirectInput object.
    void* system = nullptr;
    HRESULT systemAnswer = tevra::RealDirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION,
                                                         IID_IDirectInputDevice8A, &system, nullptr);
    std::vector<Call> calls = {
        {"aggregated",
         [&] {
             HRESULT result = create(IID_IDirectInput8W, &object, &outer);
             EXPECT_EQ(object, nullptr);
             return result;
         },
         CLASS_E_NOAGGREGATION, 1},
        {"without a pointer", [&] { return create(IID_IDirectInput7A, nullptr, nullptr); }, E_INVALIDARG, 1},
        {"another interface goes to the system", [&] { return create(IID_IDirectInputDevice8A, &object, nullptr); },
         systemAnswer, 1},
        {"CoCreateInstance aggregated",
         [&] {
             return CoCreateInstance(CLSID_DirectInput8, &outer, CLSCTX_INPROC_SERVER, IID_IDirectInput8A, &object);
         },
         CLASS_E_NOAGGREGATION, 1},
        {"the CoCreateInstance factory asked for another interface",
         [&] { return tevra::CoCreateDirectInput8(CLSID_DirectInput8, nullptr, 0, IID_IDirectInput7A, &object); },
         E_NOINTERFACE, 1},
    };
    Check(calls);
}

TEST_F(DirectInputTest, TheJoystickConfigurationChangesNothing)
{
    ComPtr<IDirectInputJoyConfig8> eight;
    ComPtr<IDirectInputJoyConfig> seven;
    ASSERT_EQ(Create8A()->QueryInterface(IID_IDirectInputJoyConfig8, reinterpret_cast<void**>(eight.GetAddressOf())),
              S_OK);
    ASSERT_EQ(Create<IDirectInput7W>(IID_IDirectInput7W)
                  ->QueryInterface(IID_IDirectInputJoyConfig, reinterpret_cast<void**>(seven.GetAddressOf())),
              S_OK);
    HKEY key = nullptr;
    DIJOYTYPEINFO type = {};
    DIJOYUSERVALUES values = {};
    DIJOYCONFIG config = {};
    WCHAR name[MAX_PATH] = {};
    std::vector<Call> calls = {
        {"EnumTypes", [&] { return eight->EnumTypes(nullptr, nullptr); }, E_NOTIMPL, 1},
        {"GetTypeInfo", [&] { return eight->GetTypeInfo(L"x", &type, 0); }, E_NOTIMPL, 1},
        {"SetTypeInfo", [&] { return eight->SetTypeInfo(L"x", &type, 0, name); }, E_NOTIMPL, 1},
        {"DeleteType", [&] { return eight->DeleteType(L"x"); }, E_NOTIMPL, 1},
        {"SetConfig", [&] { return eight->SetConfig(0, &config, 0); }, E_NOTIMPL, 1},
        {"DeleteConfig", [&] { return eight->DeleteConfig(0); }, E_NOTIMPL, 1},
        {"GetUserValues", [&] { return eight->GetUserValues(&values, 0); }, E_NOTIMPL, 1},
        {"SetUserValues", [&] { return eight->SetUserValues(&values, 0); }, E_NOTIMPL, 1},
        {"AddNewHardware", [&] { return eight->AddNewHardware(nullptr, GUID_Joystick); }, E_NOTIMPL, 1},
        {"OpenTypeKey", [&] { return eight->OpenTypeKey(L"x", 0, &key); }, E_NOTIMPL, 1},
        {"OpenAppStatusKey", [&] { return eight->OpenAppStatusKey(&key); }, E_NOTIMPL, 1},
        {"SetCooperativeLevel", [&] { return eight->SetCooperativeLevel(nullptr, 0); }, S_OK, 0},
        {"SetTypeInfo of DirectInput 7", [&] { return seven->SetTypeInfo(L"x", &type, 0); }, E_NOTIMPL, 1},
        {"OpenConfigKey", [&] { return seven->OpenConfigKey(0, 0, &key); }, E_NOTIMPL, 1},
        {"Unacquire", [&] { return seven->Unacquire(); }, S_OK, 0},
    };
    Check(calls);
}

TEST_F(DirectInputTest, DevicesReportWhatTheyDoNotServe)
{
    ComPtr<IDirectInput8A> object = Create8A();
    ComPtr<IDirectInputDevice8A> device = Open(object.Get(), GUID_SysMouse, nullptr);
    ComPtr<IDirectInputDevice7A> seven;
    ASSERT_EQ(Create<IDirectInput7A>(IID_IDirectInput7A)
                  ->CreateDeviceEx(GUID_SysMouse, IID_IDirectInputDevice7A,
                                   reinterpret_cast<void**>(seven.GetAddressOf()), nullptr),
              DI_OK);
    DIDEVICEOBJECTINSTANCEA object8 = {};
    DIEFFECTINFOA effect = {};
    DIEFFESCAPE escape = {};
    DIACTIONFORMATA actions = {};
    DIDEVICEIMAGEINFOHEADERA image = {};
    DWORD count = 0;
    LPDIRECTINPUTEFFECT created = nullptr;
    std::vector<Call> calls = {
        {"SetEventNotification", [&] { return device->SetEventNotification(nullptr); }, E_NOTIMPL, 1},
        {"GetObjectInfo", [&] { return device->GetObjectInfo(&object8, 0, DIPH_BYOFFSET); }, E_NOTIMPL, 1},
        {"RunControlPanel", [&] { return device->RunControlPanel(nullptr, 0); }, E_NOTIMPL, 1},
        {"Initialize", [&] { return device->Initialize(nullptr, 0x0800, GUID_SysMouse); }, E_NOTIMPL, 1},
        {"CreateEffect", [&] { return device->CreateEffect(GUID_ConstantForce, nullptr, &created, nullptr); },
         E_NOTIMPL, 1},
        {"EnumEffects", [&] { return device->EnumEffects(nullptr, nullptr, 0); }, E_NOTIMPL, 1},
        {"GetEffectInfo", [&] { return device->GetEffectInfo(&effect, GUID_ConstantForce); }, E_NOTIMPL, 1},
        {"GetForceFeedbackState", [&] { return device->GetForceFeedbackState(&count); }, E_NOTIMPL, 1},
        {"SendForceFeedbackCommand", [&] { return device->SendForceFeedbackCommand(DISFFC_RESET); }, E_NOTIMPL, 1},
        {"EnumCreatedEffectObjects", [&] { return device->EnumCreatedEffectObjects(nullptr, nullptr, 0); }, E_NOTIMPL,
         1},
        {"Escape", [&] { return device->Escape(&escape); }, E_NOTIMPL, 1},
        {"SendDeviceData", [&] { return device->SendDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0); },
         E_NOTIMPL, 1},
        {"EnumEffectsInFile", [&] { return device->EnumEffectsInFile("x", nullptr, nullptr, 0); }, E_NOTIMPL, 1},
        {"WriteEffectToFile", [&] { return device->WriteEffectToFile("x", 0, nullptr, 0); }, E_NOTIMPL, 1},
        {"BuildActionMap", [&] { return device->BuildActionMap(&actions, nullptr, 0); }, E_NOTIMPL, 1},
        {"SetActionMap", [&] { return device->SetActionMap(&actions, nullptr, 0); }, E_NOTIMPL, 1},
        {"GetImageInfo", [&] { return device->GetImageInfo(&image); }, E_NOTIMPL, 1},
        {"a DirectInput 8 device is no DirectInput 7 device",
         [&] { return Query(device.Get(), IID_IDirectInputDevice7A); }, E_NOINTERFACE, 1},
        {"a DirectInput 7 device is also its older forms", [&] { return Query(seven.Get(), IID_IDirectInputDevice2A); },
         S_OK, 0},
        {"the oldest form", [&] { return Query(seven.Get(), IID_IDirectInputDeviceA); }, S_OK, 0},
        {"but not wide", [&] { return Query(seven.Get(), IID_IDirectInputDeviceW); }, E_NOINTERFACE, 1},
    };
    Check(calls);
}

TEST_F(DirectInputTest, DataFormatEntriesThatADeviceCannotServe)
{
    ComPtr<IDirectInput8A> object = Create8A();
    ComPtr<IDirectInputDevice8A> keyboard = Open(object.Get(), GUID_SysKeyboard, nullptr);
    ComPtr<IDirectInputDevice8A> mouse = Open(object.Get(), GUID_SysMouse, nullptr);
    ComPtr<IDirectInputDevice8A> gamepad = Open(object.Get(), GUID_Joystick, nullptr);
    std::array<BYTE, 256> state;
    auto read = [&](IDirectInputDevice8A* device, const DIOBJECTDATAFORMAT& entry, DWORD size = 256) {
        DIDATAFORMAT format = {
            sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 256, 1, const_cast<DIOBJECTDATAFORMAT*>(&entry)};
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        return device->GetDeviceState(size, state.data());
    };
    std::vector<Call> calls = {
        {"an axis of the keyboard",
         [&] { return read(keyboard.Get(), {&GUID_XAxis, 0, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}); }, E_INVALIDARG, 1},
        {"a GUID-less toggle button of the keyboard",
         [&] { return read(keyboard.Get(), {nullptr, 0, DIDFT_TGLBUTTON | DIDFT_MAKEINSTANCE(DIK_A), 0}); },
         E_INVALIDARG, 1},
        {"a key past the caller's buffer",
         [&] { return read(keyboard.Get(), {&GUID_Key, 10, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(DIK_A), 0}, 10); },
         E_INVALIDARG, 1},
        {"a key at the top of 32 bits",
         [&] { return read(keyboard.Get(), {&GUID_Key, 0xFFFFFFFF, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(DIK_A), 0}); },
         E_INVALIDARG, 1},
        {"a slider of the mouse",
         [&] { return read(mouse.Get(), {&GUID_Slider, 0, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}); }, E_INVALIDARG, 1},
        {"a GUID-less hat of the mouse",
         [&] { return read(mouse.Get(), {nullptr, 0, DIDFT_POV | DIDFT_ANYINSTANCE, 0}); }, E_INVALIDARG, 1},
        {"a mouse axis past the buffer", [&] { return read(mouse.Get(), {&GUID_XAxis, 0, DIDFT_AXIS, 0}, 3); },
         E_INVALIDARG, 0},
        {"a key of the gamepad",
         [&] { return read(gamepad.Get(), {&GUID_Key, 0, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0}); }, E_INVALIDARG, 1},
        {"a GUID-less collection of the gamepad",
         [&] { return read(gamepad.Get(), {nullptr, 0, DIDFT_COLLECTION | DIDFT_ANYINSTANCE, 0}); }, E_INVALIDARG, 1},
    };
    Check(calls);

    // The call ends at the first entry that fails; what the entries before it wrote stays.
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    state.fill(0xCC);
    ReportCounter counter;
    EXPECT_EQ(keyboard->GetDeviceState(100, state.data()), E_INVALIDARG);
    EXPECT_EQ(counter.Take(), 1);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(state[i], 0) << i;
    EXPECT_EQ(state[100], 0xCC);
}

}  // namespace
