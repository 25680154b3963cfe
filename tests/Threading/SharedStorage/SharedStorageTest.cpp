// The shared storage between real processes (a probe program is the second one): blobs that one stores the other
// reads, stores into one bucket from both at once, a bucket mutex that its owner abandoned; and in one process the
// limits of space and buckets, sizes that do not match, and damaged shared memory that is refused without a crash.

#include "Support/ChildProcess.h"
#include "Support/Scratch.h"
#include "Threading/SharedStorage/CloudSharedStorageImpl.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

using tevra::CloudSharedStorageImpl;

constexpr uint64_t Capacity = 1 << 20;

// A storage key of this test process alone, so that tests running side by side never meet.
uint32_t FreshKey()
{
    static uint32_t next = 0;
    return GetCurrentProcessId() << 8 | ++next;
}

std::wstring Hex(uint64_t value)
{
    wchar_t text[24];
    std::swprintf(text, std::size(text), L"0x%llx", static_cast<unsigned long long>(value));
    return text;
}

tests::ChildResult RunProbe(uint32_t storageKey, uint64_t capacity, std::vector<std::wstring> steps)
{
    tests::ChildOptions options;
    options.program = tests::BinDir() / "SharedStorageProbe.exe";
    options.arguments = {Hex(storageKey), Hex(capacity)};
    options.arguments.insert(options.arguments.end(), steps.begin(), steps.end());
    tests::ChildResult result = tests::RunChild(options);
    EXPECT_EQ(result.exitCode, 0u) << result.debugOutput;
    return result;
}

bool Put(CloudSharedStorageImpl& storage, uint32_t key, const std::string& text)
{
    return storage.Put(key, text.data(), text.size());
}

// The blob under key as text, or "none".
std::string Get(CloudSharedStorageImpl& storage, uint32_t key)
{
    const void* data = nullptr;
    uint64_t size = 0;
    if (!storage.Get(key, &data, &size)) return "none";
    return std::string(static_cast<const char*>(data), size);
}

TEST(SharedStorage, ProcessesOfOneKeyShareTheirBlobs)
{
    const uint32_t storageKey = FreshKey();
    CloudSharedStorageImpl storage(storageKey, Capacity);
    ASSERT_TRUE(storage.IsReady());
    ASSERT_TRUE(Put(storage, 0x1234, "from the first process"));

    // The second process sees the first one's blob, cannot replace it, and adds one of its own (an empty one too).
    tests::ChildResult child = RunProbe(storageKey, Capacity,
                                        {L"ready", L"get", L"0x1234", L"put", L"0x1234", L"replaced", L"put", L"0x99",
                                         L"from the second process", L"put", L"7", L"", L"get", L"0x1234"});
    EXPECT_EQ(child.debugOutput, "ready 1\nget 0x1234 from the first process\nput 0x1234 1\nput 0x99 1\nput 7 1\n"
                                 "get 0x1234 from the first process\n");
    EXPECT_EQ(Get(storage, 0x99), "from the second process");
    EXPECT_EQ(Get(storage, 7), "");
    EXPECT_EQ(Get(storage, 0x1235), "none");

    // A process that asks for another size finds the first one's size and keeps no storage; so does a larger one,
    // which the existing memory cannot even hold.
    tests::ChildResult smaller = RunProbe(storageKey, Capacity - 16, {L"ready", L"get", L"0x1234"});
    EXPECT_EQ(smaller.debugOutput, "ready 0\nget 0x1234 none\n");
    tests::ChildResult larger = RunProbe(storageKey, Capacity + 4096, {L"ready", L"put", L"1", L"x"});
    EXPECT_EQ(larger.debugOutput, "ready 0\nput 1 0\n");
}

TEST(SharedStorage, TwoProcessesStoringIntoOneBucketAtOnceKeepEveryBlob)
{
    const uint32_t storageKey = FreshKey();
    CloudSharedStorageImpl storage(storageKey, Capacity);
    ASSERT_TRUE(storage.IsReady());
    const std::wstring started = L"SharedStorageStarted" + Hex(storageKey);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, started.c_str());

    // Bucket 5 gets the child's even and the parent's odd multiples of 32, 500 each; other buckets get more.
    auto child = std::async(std::launch::async, [&] {
        return RunProbe(storageKey, Capacity,
                        {L"signal", started, L"many", L"5", L"64", L"500", L"many", L"0x10000", L"1", L"300"});
    });
    ASSERT_EQ(WaitForSingleObject(event, 30000), WAIT_OBJECT_0);
    CloseHandle(event);
    bool all = true;
    for (uint32_t n = 0; n < 500; ++n)
        all = Put(storage, 5 + 32 + 64 * n, "blob " + std::to_string(5 + 32 + 64 * n)) && all;
    for (uint32_t n = 0; n < 300; ++n) all = Put(storage, 0x20000 + n, "blob " + std::to_string(0x20000 + n)) && all;
    EXPECT_TRUE(all);
    EXPECT_EQ(child.get().debugOutput, "many 1\nmany 1\n");

    std::vector<uint32_t> keys;
    keys.reserve(1600);
    for (uint32_t n = 0; n < 1000; ++n) keys.push_back(5 + 32 * n);
    for (uint32_t n = 0; n < 300; ++n) keys.push_back(0x10000 + n), keys.push_back(0x20000 + n);
    for (uint32_t key : keys) EXPECT_EQ(Get(storage, key), "blob " + std::to_string(key)) << key;
}

TEST(SharedStorage, ABucketWhoseOwnerDiedHoldingItIsStillUsable)
{
    const uint32_t storageKey = FreshKey();
    CloudSharedStorageImpl storage(storageKey, Capacity);
    ASSERT_TRUE(storage.IsReady());
    ASSERT_TRUE(Put(storage, 3, "before"));
    EXPECT_EQ(RunProbe(storageKey, Capacity, {L"hold", L"3"}).debugOutput, "hold 1\n");
    EXPECT_EQ(Get(storage, 3), "before");
    EXPECT_TRUE(Put(storage, 3 + 32, "after"));
    EXPECT_EQ(Get(storage, 3 + 32), "after");
}

TEST(SharedStorage, RefusesWhatDoesNotFitItsSpaceOrItsBucket)
{
    // The blob area holds capacity + 8 bytes; a blob needs 12 of them for its header.
    {
        CloudSharedStorageImpl storage(FreshKey(), 64);
        ASSERT_TRUE(storage.IsReady());
        EXPECT_TRUE(Put(storage, 1, std::string(60, 'a')));
        EXPECT_FALSE(Put(storage, 2, "b"));
        EXPECT_EQ(Get(storage, 1), std::string(60, 'a'));
        EXPECT_EQ(Get(storage, 2), "none");
    }
    {
        CloudSharedStorageImpl storage(FreshKey(), 64);
        EXPECT_FALSE(Put(storage, 1, std::string(61, 'a')));
        EXPECT_EQ(Get(storage, 1), "none");
        EXPECT_FALSE(storage.Put(1, nullptr, uint64_t(1) << 63));
    }
    // A bucket holds 1,024 keys; the next one is not stored at all, while other buckets go on.
    {
        CloudSharedStorageImpl storage(FreshKey(), Capacity);
        for (uint32_t n = 0; n < 1024; ++n) ASSERT_TRUE(Put(storage, 32 * n, "k")) << n;
        EXPECT_FALSE(Put(storage, 32 * 1024, "one too many"));
        EXPECT_EQ(Get(storage, 32 * 1024), "none");
        EXPECT_TRUE(Put(storage, 32 * 1024 + 1, "another bucket"));
        EXPECT_EQ(Get(storage, 32 * 1023), "k");
        EXPECT_TRUE(Put(storage, 32 * 1023, "stored already"));
    }
    // Memory whose size does not fit 32 bits is never asked for.
    CloudSharedStorageImpl huge(FreshKey(), uint64_t(1) << 32);
    EXPECT_FALSE(huge.IsReady());
    EXPECT_FALSE(Put(huge, 1, "x"));
    EXPECT_EQ(Get(huge, 1), "none");
}

// The storage's memory as another process sees it, to damage it.
class RawView {
public:
    RawView(uint32_t storageKey, uint64_t capacity) : size(capacity + tevra::SharedStorageFixedBytes)
    {
        const std::wstring name = L"CloudSharedStorageSHM_" + Hex(storageKey).substr(2);
        mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
        view = mapping ? static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    }
    ~RawView()
    {
        if (view) UnmapViewOfFile(view);
        if (mapping) CloseHandle(mapping);
    }
    RawView(const RawView&) = delete;
    RawView& operator=(const RawView&) = delete;

    template <typename T>
    void Write(uint64_t offset, T value)
    {
        ASSERT_LE(offset + sizeof(T), size);
        std::memcpy(view + offset, &value, sizeof(T));
    }
    uint64_t Read64(uint64_t offset) const
    {
        uint64_t value;
        std::memcpy(&value, view + offset, sizeof(value));
        return value;
    }
    explicit operator bool() const { return view != nullptr; }

    const uint64_t size;

private:
    HANDLE mapping = nullptr;
    uint8_t* view = nullptr;
};

TEST(SharedStorage, DamagedSharedMemoryIsRefusedWithoutACrash)
{
    using namespace tevra;
    constexpr uint64_t capacity = 4096;
    constexpr uint32_t key = 9;  // bucket 9, slot 0
    const uint64_t bucket = SharedStorageBucketAt(key % 32);
    const uint64_t countAt = bucket + offsetof(SharedStorageBucket, count);
    const uint64_t offsetAt = bucket + offsetof(SharedStorageBucket, offsets);
    const uint64_t cursorAt = offsetof(SharedStorageHeader, cursor);
    const uint64_t area = capacity + 8;
    const uint64_t blob = SharedStorageBlobArea;  // the first blob's header

    const struct {
        const char* name;
        std::function<void(RawView&)> damage;
        bool lookupRefused;     // the stored key
        bool bucketPutRefused;  // a new key of the same bucket
        bool otherPutRefused;   // a new key of another bucket
    } cases[] = {
        {"a count above the slots", [&](RawView& v) { v.Write<uint32_t>(countAt, 1025); }, true, true, false},
        {"a count of all ones", [&](RawView& v) { v.Write<uint32_t>(countAt, 0xFFFFFFFF); }, true, true, false},
        {"an offset past the area", [&](RawView& v) { v.Write<uint64_t>(offsetAt, area + 16); }, true, false, false},
        {"an offset of all ones", [&](RawView& v) { v.Write<uint64_t>(offsetAt, ~uint64_t(0)); }, true, false, false},
        {"an offset that leaves no room for the header", [&](RawView& v) { v.Write<uint64_t>(offsetAt, area - 11); },
         true, false, false},
        {"a size one past the area", [&](RawView& v) { v.Write<uint64_t>(blob, area - 12 + 1); }, true, false, false},
        {"a size of all ones", [&](RawView& v) { v.Write<uint64_t>(blob, ~uint64_t(0)); }, true, false, false},
        {"a cursor at the area's end", [&](RawView& v) { v.Write<uint64_t>(cursorAt, area); }, false, true, true},
        {"a cursor that would wrap", [&](RawView& v) { v.Write<uint64_t>(cursorAt, ~uint64_t(0) - 8); }, false, true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t storageKey = FreshKey();
        CloudSharedStorageImpl storage(storageKey, capacity);
        ASSERT_TRUE(storage.IsReady());
        ASSERT_TRUE(Put(storage, key, "intact"));
        RawView raw(storageKey, capacity);
        ASSERT_TRUE(raw);
        c.damage(raw);

        EXPECT_EQ(Get(storage, key), c.lookupRefused ? "none" : "intact");
        EXPECT_EQ(Put(storage, key + 32, "new"), !c.bucketPutRefused);
        EXPECT_EQ(Get(storage, key + 32), c.bucketPutRefused ? "none" : "new");
        EXPECT_EQ(Put(storage, key + 1, "other"), !c.otherPutRefused);
        EXPECT_EQ(Get(storage, key + 1), c.otherPutRefused ? "none" : "other");
        EXPECT_EQ(raw.Read64(0), raw.size);
    }
}

}  // namespace
