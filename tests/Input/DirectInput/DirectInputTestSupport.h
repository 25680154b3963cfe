#pragma once
// What the DirectInput tests share: the emulation installed in this process the way the library's start-up installs
// it, so that the game's side calls DirectInput8Create and CoCreateInstance as a game does; the player's records
// dispatched on a thread of their own, as the socket thread dispatches them; and a count of the emulation's reports.

#include "Common/Utility/CloudAssert.h"
#include "Input/DirectInput/DirectInputBroadcast.h"
#include "Input/DirectInput/DirectInputHooks.h"
#include "Input/InputDispatcher.h"
#include "Input/InputTestSupport.h"
#include "Support/ReportCounter.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <dinput.h>
#include <wrl/client.h>
#include <xinput.h>

#include <atomic>
#include <vector>

namespace tests {

using Microsoft::WRL::ComPtr;

inline void InstallDirectInputEmulation(bool& installed)
{
    SetProperties(R"({"Cloud":{"Input":{"DirectInput8":true}}})");
    installed = tevra::InstallDirectInputHooks();
    tevra::SetDirectInputBroadcast(tevra::BroadcastDirectInputEvents);
}

class DirectInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        static bool installed = false;
        static bool once = (InstallDirectInputEmulation(installed), true);
        (void)once;
        ASSERT_TRUE(installed);
        TestGameWindow::Get();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    }
    void TearDown() override
    {
        TestGameWindow::Get().TakePosted();
        CoUninitialize();
    }

    static void Dispatch(const std::vector<tevra::InputEvent>& records)
    {
        OnOtherThread([&] {
            for (const tevra::InputEvent& record : records) tevra::DispatchInputEvent(record);
        });
    }

    // An object of the variant whose interface is asked for, through the system's DirectInput8Create.
    template <typename Interface>
    static ComPtr<Interface> Create(REFIID interfaceId)
    {
        ComPtr<Interface> object;
        HRESULT result = DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, interfaceId,
                                            reinterpret_cast<void**>(object.GetAddressOf()), nullptr);
        EXPECT_EQ(result, S_OK);
        return object;
    }

    static ComPtr<IDirectInput8A> Create8A() { return Create<IDirectInput8A>(IID_IDirectInput8A); }

    // A device of an ANSI DirectInput 8 object, with format set unless it is null.
    static ComPtr<IDirectInputDevice8A> Open(IDirectInput8A* object, REFGUID instance, const DIDATAFORMAT* format)
    {
        ComPtr<IDirectInputDevice8A> device;
        EXPECT_EQ(object->CreateDevice(instance, device.GetAddressOf(), nullptr), DI_OK);
        if (device && format) {
            EXPECT_EQ(device->SetDataFormat(format), DI_OK);
        }
        return device;
    }

    static ULONG References(IUnknown* object)
    {
        object->AddRef();
        return object->Release();
    }

    static std::vector<DIDEVICEOBJECTDATA> Take(IDirectInputDevice8A* device, DWORD requested = INFINITE)
    {
        std::vector<DIDEVICEOBJECTDATA> items(64);
        DWORD count = requested;
        EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), items.data(), &count, 0), DI_OK);
        items.resize(count);
        return items;
    }
};

}  // namespace tests
