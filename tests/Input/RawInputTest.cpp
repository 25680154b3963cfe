// Raw input: the player's packets queued, announced to the game window and read through the hooked
// GetRawInputData, with the queue's numbering, growth and bound.

#include "Input/InputDispatcher.h"
#include "Input/PointerHooks.h"
#include "Input/RawInputQueue.h"
#include "InputTestSupport.h"

#include <bit>

namespace {

using tests::PostedMessage;
using tests::TestGameWindow;

class RawInput : public testing::Test {
protected:
    void SetUp() override
    {
        TestGameWindow::Get();
        tests::SetProperties("{}");
        tevra::FakePointerEvents();
        ASSERT_TRUE(tevra::RealGetRawInputData);
    }

    // Queues the records and answers their handles, taken from the WM_INPUT messages.
    std::vector<HRAWINPUT> Queue(const std::vector<tevra::RawInputEvent>& records)
    {
        tests::OnOtherThread([&] {
            for (const tevra::RawInputEvent& record : records) tevra::QueueRawInputEvent(record);
        });
        return Handles();
    }

    std::vector<HRAWINPUT> Handles()
    {
        std::vector<HRAWINPUT> handles;
        for (const PostedMessage& posted : TestGameWindow::Get().TakePosted()) {
            EXPECT_EQ(posted.message, static_cast<UINT>(WM_INPUT));
            EXPECT_EQ(posted.wParam, static_cast<WPARAM>(RIM_INPUT));
            handles.push_back(std::bit_cast<HRAWINPUT>(posted.lParam));
        }
        return handles;
    }

    // GetRawInputData into a 64-byte buffer of 0xCC; answers the result, the size after the call and the buffer.
    struct Read {
        UINT result;
        UINT size;
        RAWINPUT record;
        uint8_t tail[16];
    };
    Read ReadRecord(HRAWINPUT handle, UINT size)
    {
        Read read;
        std::memset(&read.record, 0xCC, sizeof(read.record) + sizeof(read.tail));
        read.size = size;
        read.result = GetRawInputData(handle, RID_INPUT, &read.record, &read.size, sizeof(RAWINPUTHEADER));
        return read;
    }
};

tevra::RawInputEvent Keyboard(uint16_t key, uint32_t size = 40)
{
    tevra::RawInputEvent record = {};
    record.type = RIM_TYPEKEYBOARD;
    record.size = size;
    RAWKEYBOARD keyboard = {};
    keyboard.VKey = key;
    keyboard.Message = WM_KEYDOWN;
    std::memcpy(record.body, &keyboard, sizeof(keyboard));
    return record;
}

tevra::RawInputEvent Hid(uint32_t sizeHid, uint32_t count)
{
    tevra::RawInputEvent record = {};
    record.type = RIM_TYPEHID;
    record.size = 40;
    std::memcpy(record.body, &sizeHid, 4);
    std::memcpy(record.body + 4, &count, 4);
    return record;
}

TEST_F(RawInput, MotionIsAnnouncedAndReadAfterTheSizeQuery)
{
    tests::OnOtherThread([] { tevra::DispatchInputEvent(tests::MotionRecord(-12.9f, 7.5f)); });
    std::vector<HRAWINPUT> handles = Handles();
    ASSERT_EQ(handles.size(), 1u);

    UINT size = 0;
    EXPECT_EQ(GetRawInputData(handles[0], RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)), 0u);
    EXPECT_EQ(size, 48u);
    Read read = ReadRecord(handles[0], size);
    EXPECT_EQ(read.result, 48u);
    EXPECT_EQ(read.record.header.dwType, static_cast<DWORD>(RIM_TYPEMOUSE));
    EXPECT_EQ(read.record.header.dwSize, 48u);
    EXPECT_EQ(read.record.header.hDevice, nullptr);
    EXPECT_EQ(read.record.header.wParam, reinterpret_cast<WPARAM>(handles[0]));
    EXPECT_EQ(read.record.data.mouse.usFlags, MOUSE_MOVE_RELATIVE);
    EXPECT_EQ(read.record.data.mouse.lLastX, -12);
    EXPECT_EQ(read.record.data.mouse.lLastY, 7);
    EXPECT_EQ(read.tail[0], 0xCC);
}

TEST_F(RawInput, RecordsAreNumberedInOrderAndTheRingGrowsByDoubling)
{
    std::vector<HRAWINPUT> handles = Queue({Keyboard('A'), Keyboard('B'), Keyboard('C'), Keyboard('D')});
    EXPECT_EQ(tevra::PendingRawInput.Capacity(), 4u);
    std::vector<HRAWINPUT> more = Queue({Keyboard('E')});
    EXPECT_EQ(tevra::PendingRawInput.Capacity(), 8u);
    handles.insert(handles.end(), more.begin(), more.end());
    ASSERT_EQ(handles.size(), 5u);
    for (size_t i = 1; i < handles.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(handles[i]), reinterpret_cast<uintptr_t>(handles[0]) + i);
    }
    // Each record is still there, in order, with its own number in its header.
    for (size_t i = 0; i < handles.size(); ++i) {
        Read read = ReadRecord(handles[i], 48);
        EXPECT_EQ(read.record.header.wParam, reinterpret_cast<WPARAM>(handles[i]));
        EXPECT_EQ(read.record.data.keyboard.VKey, 'A' + i);
        EXPECT_EQ(read.record.header.dwSize, 40u) << "a 32-bit client's size stays as sent";
    }
}

TEST_F(RawInput, ReadingRemovesOlderRecordsOnlyWhenItsHandleIsQueued)
{
    std::vector<HRAWINPUT> handles = Queue({Keyboard('5'), Keyboard('6'), Keyboard('7')});
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_EQ(ReadRecord(handles[2], 48).result, 48u);
    EXPECT_EQ(tevra::PendingRawInput.Count(), 1u);
    Read again = ReadRecord(handles[2], 48);
    EXPECT_EQ(again.result, 48u);
    EXPECT_EQ(again.record.data.keyboard.VKey, '7');

    // A handle that is no longer queued (or one the system made) leaves the queue alone and goes to the system.
    std::vector<HRAWINPUT> newer = Queue({Keyboard('8')});
    Read stale = ReadRecord(handles[0], 48);
    EXPECT_EQ(stale.result, static_cast<UINT>(-1));
    EXPECT_EQ(tevra::PendingRawInput.Count(), 2u);
    EXPECT_EQ(ReadRecord(newer[0], 48).record.data.keyboard.VKey, '8');
    EXPECT_EQ(tevra::PendingRawInput.Count(), 1u);

    // A short buffer gets a cut copy; a long one the whole record, with its size set to it.
    Read cut = ReadRecord(newer[0], 24);
    EXPECT_EQ(cut.result, 24u);
    EXPECT_EQ(cut.size, 24u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&cut.record)[24], 0xCC);
    Read whole = ReadRecord(newer[0], 100);
    EXPECT_EQ(whole.result, 48u);
    EXPECT_EQ(whole.size, 48u);
    EXPECT_EQ(whole.tail[0], 0xCC);
    EXPECT_EQ(GetRawInputData(newer[0], RID_INPUT, &whole.record, nullptr, sizeof(RAWINPUTHEADER)), 48u);

    // The header query is the system's.
    UINT size = sizeof(RAWINPUTHEADER);
    EXPECT_EQ(GetRawInputData(newer[0], RID_HEADER, &whole.record, &size, sizeof(RAWINPUTHEADER)),
              static_cast<UINT>(-1));
}

TEST_F(RawInput, RecordsThatDoNotFitAreDroppedAndSizesCut)
{
    struct Case {
        const char* name;
        tevra::RawInputEvent record;
        bool queued;
        DWORD size;
    } cases[] = {
        {"keyboard of size 40", Keyboard('K', 40), true, 40},
        {"size past the record", Keyboard('K', 100000), true, 48},
        {"unknown type",
         [] {
             tevra::RawInputEvent r = Keyboard('K');
             r.type = 3;
             return r;
         }(),
         false, 0},
        {"HID report filling the body", Hid(4, 4), true, 40},
        {"HID report one byte too long", Hid(17, 1), false, 0},
        {"HID product beyond 32 bits", Hid(0x80000000u, 2), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HRAWINPUT> handles = Queue({c.record});
        ASSERT_EQ(handles.size(), c.queued ? 1u : 0u);
        if (c.queued) {
            EXPECT_EQ(ReadRecord(handles[0], 48).record.header.dwSize, c.size);
        }
    }
}

TEST_F(RawInput, AnUnreadQueueKeepsTheNewestRecords)
{
    constexpr size_t Sent = tevra::RawInputQueue::MaxRecords + 6;
    tests::OnOtherThread([&] {
        for (size_t i = 0; i < Sent; ++i) {
            tevra::RawInputEvent record = Keyboard(static_cast<uint16_t>(i));
            tevra::QueueRawInputEvent(record);
        }
    });
    // Only the queue's end matters here; the window's own queue holds at most 10000 of the messages.
    TestGameWindow::Get().TakePosted();
    EXPECT_EQ(tevra::PendingRawInput.Count(), tevra::RawInputQueue::MaxRecords);
    EXPECT_EQ(tevra::PendingRawInput.Capacity(), tevra::RawInputQueue::MaxRecords);
    std::vector<HRAWINPUT> next = Queue({Keyboard(0xFFFF)});
    ASSERT_EQ(next.size(), 1u);
    uintptr_t newest = reinterpret_cast<uintptr_t>(next[0]);
    auto handle = [](uintptr_t number) { return std::bit_cast<HRAWINPUT>(number); };

    // The record older than the oldest kept is gone, and asking for it disturbs nothing.
    EXPECT_EQ(ReadRecord(handle(newest - tevra::RawInputQueue::MaxRecords), 48).result, static_cast<UINT>(-1));
    EXPECT_EQ(tevra::PendingRawInput.Count(), tevra::RawInputQueue::MaxRecords);
    EXPECT_EQ(ReadRecord(handle(newest - tevra::RawInputQueue::MaxRecords + 1), 48).record.data.keyboard.VKey,
              Sent + 1 - tevra::RawInputQueue::MaxRecords);
    EXPECT_EQ(ReadRecord(handle(newest - 1), 48).record.data.keyboard.VKey, Sent - 1);
    EXPECT_EQ(ReadRecord(next[0], 48).record.data.keyboard.VKey, 0xFFFF);
}

}  // namespace
