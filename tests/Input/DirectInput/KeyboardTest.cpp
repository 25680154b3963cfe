// The DirectInput keyboard: the player's keys by scan code, its buffered items, and what every device shares, the
// buffer, the data format and the base properties.

#include "DirectInputTestSupport.h"

#include "Input/VirtualInputState.h"

#include <array>
#include <cstring>
#include <string>

namespace {

using tests::ComPtr;
using tests::DirectInputTest;
using tests::KeyRecord;

class Keyboard : public DirectInputTest {
protected:
    void SetUp() override
    {
        DirectInputTest::SetUp();
        object = Create8A();
        keyboard = Open(object.Get(), GUID_SysKeyboard, &c_dfDIKeyboard);
    }

    // The offsets that read as pressed.
    std::vector<int> Pressed()
    {
        std::array<BYTE, 256> state;
        state.fill(0xCC);
        EXPECT_EQ(keyboard->GetDeviceState(sizeof(state), state.data()), DI_OK);
        std::vector<int> pressed;
        for (int i = 0; i < 256; ++i) {
            EXPECT_TRUE(state[i] == 0 || state[i] == 0x80) << "offset " << i << " not written";
            if (state[i] == 0x80) pressed.push_back(i);
        }
        return pressed;
    }

    ComPtr<IDirectInput8A> object;
    ComPtr<IDirectInputDevice8A> keyboard;
};

TEST_F(Keyboard, VirtualKeysShowAtTheirScanCodes)
{
    struct Case {
        const char* name;
        uint32_t virtualKey;
        std::vector<int> pressed;
    } cases[] = {
        {"A", 'A', {DIK_A}},
        {"Enter", VK_RETURN, {DIK_RETURN}},
        {"left Shift", VK_LSHIFT, {DIK_LSHIFT}},
        {"right Alt", VK_RMENU, {DIK_RMENU}},
        {"generic Shift has no scan code", VK_SHIFT, {}},
        {"=", VK_OEM_PLUS, {DIK_EQUALS}},
        {"-", VK_OEM_MINUS, {DIK_MINUS}},
        {"[", VK_OEM_4, {DIK_LBRACKET}},
        {"'", VK_OEM_7, {DIK_APOSTROPHE}},
        {"`", VK_OEM_3, {DIK_GRAVE}},
        {"/", VK_OEM_2, {DIK_SLASH}},
        {"Print Screen", VK_SNAPSHOT, {DIK_SYSRQ}},
        {"numpad 7", VK_NUMPAD7, {DIK_NUMPAD7}},
        {"F13", VK_F13, {DIK_F13}},
        {"play", VK_MEDIA_PLAY_PAUSE, {DIK_PLAYPAUSE}},
        {"browser back", VK_BROWSER_BACK, {DIK_WEBBACK}},
        {"an OEM key without a pair", VK_OEM_8, {}},
        // A key without a scan code must not press the keys that have no virtual key.
        {"code 0", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dispatch({KeyRecord(true, c.virtualKey)});
        EXPECT_EQ(Pressed(), c.pressed);
        Dispatch({KeyRecord(false, c.virtualKey)});
        EXPECT_EQ(Pressed(), std::vector<int>{});
    }
}

TEST_F(Keyboard, KeyRecordsBecomeItemsAndTheBufferKeepsTheNewest)
{
    Dispatch({KeyRecord(true, 'A'), KeyRecord(false, 'A')});
    std::vector<DIDEVICEOBJECTDATA> items = Take(keyboard.Get());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].dwOfs, DWORD{DIK_A});
    EXPECT_EQ(items[0].dwData, 0x80u);
    EXPECT_EQ(items[1].dwOfs, DWORD{DIK_A});
    EXPECT_EQ(items[1].dwData, 0u);
    EXPECT_EQ(items[0].dwTimeStamp, 0u);
    EXPECT_EQ(items[1].dwSequence, items[0].dwSequence + 1);

    // Eight items fit; the first two of ten give way.
    std::vector<tevra::InputEvent> ten;
    ten.reserve(10);
    for (int i = 0; i < 10; ++i) ten.push_back(KeyRecord(i % 2 == 0, '1' + i / 2));
    Dispatch(ten);
    items = Take(keyboard.Get(), 20);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].dwOfs, DWORD{DIK_2});
    EXPECT_EQ(items[0].dwData, 0x80u);
    EXPECT_EQ(items[7].dwOfs, DWORD{DIK_5});
    EXPECT_EQ(items[7].dwData, 0u);
    for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i].dwSequence, items[i - 1].dwSequence + 1);

    // A key whose virtual key has no scan code lands on the entry of instance 0, which c_dfDIKeyboard has.
    Dispatch({KeyRecord(true, VK_OEM_8)});
    items = Take(keyboard.Get());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].dwOfs, 0u);

    // Without a data format nothing names a key.
    ComPtr<IDirectInputDevice8A> bare = Open(Create8A().Get(), GUID_SysKeyboard, nullptr);
    Dispatch({KeyRecord(true, 'A'), KeyRecord(false, 'A')});
    EXPECT_TRUE(Take(bare.Get()).empty());
}

TEST_F(Keyboard, GetDeviceDataPeeksCountsAndCutsItsRecords)
{
    Dispatch({KeyRecord(true, 'Q'), KeyRecord(false, 'Q'), KeyRecord(true, 'W'), KeyRecord(false, 'W'),
              KeyRecord(true, 'E'), KeyRecord(false, 'E')});
    // S_FALSE: more items are waiting than were asked for.
    DIDEVICEOBJECTDATA items[4] = {};
    DWORD count = 2;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), items, &count, DIGDD_PEEK), S_FALSE);
    EXPECT_EQ(count, 2u);
    count = 2;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), items + 2, &count, 0), S_FALSE);
    EXPECT_EQ(std::memcmp(items, items + 2, 2 * sizeof(DIDEVICEOBJECTDATA)), 0) << "a peek takes nothing";

    // The DirectInput 3 form: the first four fields, sixteen bytes a record.
    DIDEVICEOBJECTDATA_DX3 old[4];
    std::memset(old, 0xCC, sizeof(old));
    count = 3;
    EXPECT_EQ(
        keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA_DX3), reinterpret_cast<DIDEVICEOBJECTDATA*>(old), &count, 0),
        DI_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(old[0].dwOfs, DWORD{DIK_W});
    EXPECT_EQ(old[1].dwData, 0u);
    EXPECT_EQ(old[2].dwOfs, DWORD{DIK_E});
    EXPECT_EQ(old[2].dwTimeStamp, 0u);
    EXPECT_EQ(old[2].dwSequence, old[1].dwSequence + 1);
    EXPECT_EQ(old[3].dwOfs, 0xCCCCCCCCu);

    count = 1;
    EXPECT_EQ(keyboard->GetDeviceData(20, items, &count, 0), E_INVALIDARG);
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), items, nullptr, 0), E_INVALIDARG);

    // No records and an infinite count empty the buffer.
    count = INFINITE;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DI_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(Take(keyboard.Get()).empty());
}

TEST_F(Keyboard, TheBufferSizeIsCutTo32AndNeverShrinks)
{
    DIPROPDWORD property = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 100};
    ASSERT_EQ(keyboard->SetProperty(DIPROP_BUFFERSIZE, &property.diph), DI_OK);
    property.dwData = 0;
    ASSERT_EQ(keyboard->GetProperty(DIPROP_BUFFERSIZE, &property.diph), DI_OK);
    EXPECT_EQ(property.dwData, 32u);

    std::vector<tevra::InputEvent> ten;
    ten.reserve(10);
    for (int i = 0; i < 10; ++i) ten.push_back(KeyRecord(i % 2 == 0, 'A' + i));
    Dispatch(ten);
    property.dwData = 4;
    ASSERT_EQ(keyboard->SetProperty(DIPROP_BUFFERSIZE, &property.diph), DI_OK);
    ASSERT_EQ(keyboard->GetProperty(DIPROP_BUFFERSIZE, &property.diph), DI_OK);
    EXPECT_EQ(property.dwData, 32u);
    std::vector<DIDEVICEOBJECTDATA> items = Take(keyboard.Get());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].dwOfs, DWORD{DIK_G});
    EXPECT_EQ(items[3].dwOfs, DWORD{DIK_J});

    // Still 32: the four kept items left room for more.
    std::vector<tevra::InputEvent> twenty(20, KeyRecord(true, 'A'));
    Dispatch(twenty);
    EXPECT_EQ(Take(keyboard.Get()).size(), 20u);
}

TEST_F(Keyboard, PropertiesOfTheDeviceBase)
{
    static const GUID NotPredefined = {0x1234, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};
    DIPROPDWORD word = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
    DIPROPRANGE range = {{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0, 0};
    EXPECT_EQ(keyboard->GetProperty(DIPROP_GRANULARITY, &word.diph), DI_OK);
    EXPECT_EQ(word.dwData, 1u);
    EXPECT_EQ(keyboard->GetProperty(DIPROP_RANGE, &range.diph), E_NOTIMPL);
    EXPECT_EQ(keyboard->GetProperty(NotPredefined, &word.diph), E_NOTIMPL);
    EXPECT_EQ(keyboard->SetProperty(DIPROP_AUTOCENTER, &word.diph), DI_PROPNOEFFECT);
    EXPECT_EQ(keyboard->SetProperty(NotPredefined, &word.diph), DI_PROPNOEFFECT);

    struct Case {
        const char* name;
        DWORD size;
        DWORD headerSize;
    } bad[] = {
        {"header too small", sizeof(DIPROPDWORD), sizeof(DIPROPHEADER) - 1},
        {"request smaller than its header", sizeof(DIPROPHEADER) - 1, sizeof(DIPROPHEADER)},
        {"no room for the value", sizeof(DIPROPHEADER), sizeof(DIPROPHEADER)},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        DIPROPDWORD request = {{c.size, c.headerSize, 0, DIPH_DEVICE}, 8};
        EXPECT_EQ(keyboard->GetProperty(DIPROP_BUFFERSIZE, &request.diph), E_INVALIDARG);
        EXPECT_EQ(keyboard->SetProperty(DIPROP_BUFFERSIZE, &request.diph), E_INVALIDARG);
    }
    EXPECT_EQ(keyboard->GetProperty(DIPROP_BUFFERSIZE, nullptr), E_INVALIDARG);
}

TEST_F(Keyboard, AMalformedDataFormatIsRefusedAndTheStoredOneKept)
{
    DIOBJECTDATAFORMAT entry = {&GUID_Key, DIK_A, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(DIK_A), 0};
    struct Case {
        const char* name;
        DIDATAFORMAT format;
    } cases[] = {
        {"header size", {24, sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 1, &entry}},
        {"entry size", {sizeof(DIDATAFORMAT), 20, DIDF_RELAXIS, 256, 1, &entry}},
        {"entries without a pointer",
         {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 1, nullptr}},
    };
    Dispatch({KeyRecord(true, 'S')});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyboard->SetDataFormat(&c.format), E_INVALIDARG);
        EXPECT_EQ(Pressed(), std::vector<int>{DIK_S}) << "c_dfDIKeyboard is still in force";
    }
    EXPECT_EQ(keyboard->SetDataFormat(nullptr), E_INVALIDARG);
    std::array<BYTE, 256> state;
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(state), nullptr), E_INVALIDARG);

    // An empty format writes nothing.
    DIDATAFORMAT empty = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 0, nullptr};
    ASSERT_EQ(keyboard->SetDataFormat(&empty), DI_OK);
    state.fill(0xCC);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(state), state.data()), DI_OK);
    EXPECT_EQ(state[DIK_S], 0xCC);
    Dispatch({KeyRecord(false, 'S')});
}

TEST_F(Keyboard, DescribesItself)
{
    DIDEVCAPS caps;
    std::memset(&caps, 0xCC, sizeof(caps));
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(keyboard->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags, DWORD{DIDC_ATTACHED | DIDC_EMULATED});
    EXPECT_EQ(caps.dwDevType, 0x413u);
    EXPECT_EQ(caps.dwAxes, 0u);
    EXPECT_EQ(caps.dwButtons, 130u);
    EXPECT_EQ(caps.dwFFDriverVersion, 0u);

    // The DirectInput 3 size gets the first five fields only.
    std::memset(&caps, 0xCC, sizeof(caps));
    caps.dwSize = 24;
    ASSERT_EQ(keyboard->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwSize, 24u);
    EXPECT_EQ(caps.dwPOVs, 0u);
    EXPECT_EQ(caps.dwFFSamplePeriod, 0xCCCCCCCCu);
    caps.dwSize = 23;
    EXPECT_EQ(keyboard->GetCapabilities(&caps), E_INVALIDARG);

    static std::vector<DIDEVICEOBJECTINSTANCEA> objects;
    auto collect = [](LPCDIDEVICEOBJECTINSTANCEA object, LPVOID) -> BOOL {
        objects.push_back(*object);
        return DIENUM_CONTINUE;
    };
    ASSERT_EQ(keyboard->EnumObjects(collect, nullptr, DIDFT_ALL), DI_OK);
    ASSERT_EQ(objects.size(), 130u);
    EXPECT_STREQ(objects[0].tszName, "Esc");
    const DIDEVICEOBJECTINSTANCEA& f13 = objects[86];
    EXPECT_STREQ(f13.tszName, "F13");
    EXPECT_EQ(f13.dwOfs, DWORD{DIK_F13});
    EXPECT_EQ(f13.dwType, DWORD{DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(DIK_F13)});
    EXPECT_EQ(f13.dwSize, sizeof(DIDEVICEOBJECTINSTANCEA));
    EXPECT_EQ(f13.guidType, GUID_Key);
    EXPECT_STREQ(objects.back().tszName, "Media");
    objects.clear();
    EXPECT_EQ(keyboard->EnumObjects(collect, nullptr, DIDFT_AXIS), DI_OK);
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(keyboard->EnumObjects(nullptr, nullptr, DIDFT_ALL), E_INVALIDARG);

    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->Poll(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
}

}  // namespace
