// The DirectInput mouse: it reads the virtual input state's mouse, which nothing moves, and buffers nothing.

#include "DirectInputTestSupport.h"

#include "Input/VirtualInputState.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using tests::ComPtr;
using tests::DirectInputTest;

class Mouse : public DirectInputTest {
protected:
    void SetUp() override
    {
        DirectInputTest::SetUp();
        object = Create8A();
        mouse = Open(object.Get(), GUID_SysMouse, &c_dfDIMouse2);
    }

    ComPtr<IDirectInput8A> object;
    ComPtr<IDirectInputDevice8A> mouse;
};

TEST_F(Mouse, ReadsAxesAndButtonsAndAStillWheel)
{
    DIMOUSESTATE2 state;
    std::memset(&state, 0x55, sizeof(state));
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0) << "a caller's stale bytes must not read as wheel motion";
    for (BYTE button : state.rgbButtons) EXPECT_EQ(button, 0);

    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    DIMOUSESTATE small;
    std::memset(&small, 0x55, sizeof(small));
    ASSERT_EQ(mouse->GetDeviceState(sizeof(small), &small), DI_OK);
    EXPECT_EQ(small.lZ, 0);
    for (BYTE button : small.rgbButtons) EXPECT_EQ(button, 0);

    // The axes are truncated toward zero; what an integer cannot hold saturates, and NaN reads 0.
    struct Case {
        float value;
        LONG expected;
    } cases[] = {
        {1.9f, 1},
        {-1.9f, -1},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, std::numeric_limits<LONG>::max()},
        {-std::numeric_limits<float>::infinity(), std::numeric_limits<LONG>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        tevra::VirtualInput.mouse.axes[0] = c.value;
        tevra::VirtualInput.mouse.axes[1] = -c.value;
        ASSERT_EQ(mouse->GetDeviceState(sizeof(small), &small), DI_OK);
        EXPECT_EQ(small.lX, c.expected);
    }
    tevra::VirtualInput.mouse.axes[0] = tevra::VirtualInput.mouse.axes[1] = 0;
    tevra::VirtualInput.mouse.buttons[1] = 1;
    ASSERT_EQ(mouse->GetDeviceState(sizeof(small), &small), DI_OK);
    // c_dfDIMouse asks for any button, which is button 0 each time.
    EXPECT_EQ(small.rgbButtons[1], 0);
    tevra::VirtualInput.mouse.buttons[1] = 0;
}

TEST_F(Mouse, EntriesByTypeAndTheirBounds)
{
    DIOBJECTDATAFORMAT entries[] = {
        {nullptr, 0, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(1), 0},
        {nullptr, 4, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(5), 0},
        {&GUID_Button, 8, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(2), 0},
        {nullptr, 9, DIDFT_TGLBUTTON | DIDFT_MAKEINSTANCE(9), 0},
    };
    DIDATAFORMAT format = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 12, 4, entries};
    ASSERT_EQ(mouse->SetDataFormat(&format), DI_OK);
    tevra::VirtualInput.mouse.axes[1] = 7.5f;
    tevra::VirtualInput.mouse.buttons[2] = 1;
    struct {
        LONG y;
        LONG other;
        BYTE buttons[4];
    } state;
    std::memset(&state, 0x55, sizeof(state));
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.y, 7);
    EXPECT_EQ(state.other, 0);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0) << "a button past the eighth reads released";
    EXPECT_EQ(state.buttons[2], 0x55);
    tevra::VirtualInput.mouse.axes[1] = 0;
    tevra::VirtualInput.mouse.buttons[2] = 0;

    // Bounds are compared without wrapping: an offset near the top of 32 bits is not inside a small buffer.
    for (DWORD offset : {DWORD{9}, DWORD{0xFFFFFFFE}}) {
        SCOPED_TRACE(offset);
        DIOBJECTDATAFORMAT beyond = {&GUID_XAxis, offset, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0};
        DIDATAFORMAT single = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 12, 1, &beyond};
        ASSERT_EQ(mouse->SetDataFormat(&single), DI_OK);
        EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), E_INVALIDARG);
    }
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), nullptr), E_INVALIDARG);
}

TEST_F(Mouse, TakesNoRecordsEvenWithABuffer)
{
    DWORD count = 5;
    EXPECT_EQ(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DIERR_NOTBUFFERED);
    EXPECT_EQ(count, 0u);
    DIPROPDWORD size = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 16};
    ASSERT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    using tevra::InputEventKind;
    Dispatch({tests::MouseRecord(InputEventKind::MouseButtonDown, 0, 1, 1),
              tests::MouseRecord(InputEventKind::MouseMove, 0, 5, 5),
              tests::MouseRecord(InputEventKind::MouseButtonUp, 0, 5, 5), tests::WheelRecord(120, -120),
              tests::MotionRecord(3, 4)});
    EXPECT_TRUE(Take(mouse.Get()).empty());
}

TEST_F(Mouse, DescribesItself)
{
    static std::vector<DIDEVICEOBJECTINSTANCEA> objects;
    auto collect = [](LPCDIDEVICEOBJECTINSTANCEA object, LPVOID) -> BOOL {
        objects.push_back(*object);
        return DIENUM_CONTINUE;
    };
    ASSERT_EQ(mouse->EnumObjects(collect, nullptr, DIDFT_AXIS), DI_OK);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_STREQ(objects[2].tszName, "Wheel ");
    EXPECT_EQ(objects[2].dwOfs, DWORD{DIMOFS_Z});
    EXPECT_EQ(objects[2].dwFlags, DWORD{DIDOI_ASPECTPOSITION});
    objects.clear();
    ASSERT_EQ(mouse->EnumObjects(collect, nullptr, DIDFT_BUTTON), DI_OK);
    ASSERT_EQ(objects.size(), 8u);
    EXPECT_STREQ(objects[7].tszName, "Button 7");
    EXPECT_EQ(objects[7].dwOfs, DWORD{DIMOFS_BUTTON7});
    EXPECT_EQ(objects[7].dwType, DWORD{DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(10)});

    DIDEVCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(mouse->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwDevType, 0x112u);
    EXPECT_EQ(caps.dwAxes, 3u);
    EXPECT_EQ(caps.dwButtons, 8u);
}

}  // namespace
