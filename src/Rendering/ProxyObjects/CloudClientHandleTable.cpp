/*
 * Hands out fixed-size elements of one process-wide array to proxies and takes their indexes back.
 * TakeElement pops a free index, ElementReleased queues it at the final release, AnnounceReleases
 * writes queued ones into a release command, and RecycleClosed frees them once their block is
 * closed. The table is built once and reached through an atomic pointer; the closed flag stops
 * further hand-outs after Destroy. The awaiting ring and the reply keys each have their own lock,
 * while creators are atomics.
 */
#include "Rendering/ProxyObjects/CloudClientHandleTable.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/Immortal.h"
#include "Networking/ClientSession/ClientSession.h"
#include "Rendering/CommandBuffer/Records/ReleaseRecords.h"
#include "Rendering/ProxyObjects/ScopedCommand.h"
#include "Utility/PropertyStore.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tevra {

namespace {

constexpr int DefaultSharedCount = 26000;
constexpr int DefaultPrivateCount = 74000;

INIT_ONCE TableOnce = INIT_ONCE_STATIC_INIT;
std::atomic<CloudClientHandleTable*> Published{nullptr};
// The table is never destroyed: at process exit the game may still hold proxies that live in its storage.
Immortal<std::unique_ptr<CloudClientHandleTable>> Owner;

class HeldLock {
public:
    explicit HeldLock(SRWLOCK& lock) : lock(lock) { AcquireSRWLockExclusive(&lock); }
    ~HeldLock() { ReleaseSRWLockExclusive(&lock); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    SRWLOCK& lock;
};

// A negative setting falls back to the default; zero is kept as given.
uint32_t CountProperty(const char* key, int defaultValue)
{
    int value = GetIntProperty(key, defaultValue);
    return static_cast<uint32_t>(value < 0 ? defaultValue : value);
}

}  // namespace

CloudClientHandleTable::CloudClientHandleTable()
{
    sharedCount = CountProperty("Cloud.HandleTable.NumberOfSharedElements", DefaultSharedCount);
    privateCount = CountProperty("Cloud.HandleTable.NumberOfPrivateElements", DefaultPrivateCount);
    // A proxy is the 32-byte head, so a smaller element could not hold one.
    int size =
        std::max(GetIntProperty("Cloud.HandleTable.SizeOfElements", int(CloudProxyHeadSize)), int(CloudProxyHeadSize));
    elementSize = (uint64_t(size) + 3) & ~uint64_t(3);
    reuseIndexes = GetBoolProperty("Cloud.HandleTable.ReuseIndexes", true);
    if (!Allocate()) {
        CLOUD_ASSERT_NONTERMINATING(L"The handle table's %llu elements of %llu bytes could not be allocated.",
                                    uint64_t(sharedCount) + privateCount + 1, elementSize);
    }
}

// Element 0 is counted but never handed out, because index 0 means no handle. With the defaults
// that makes 26000 + 74000 + 1 = 100001 elements. On failure storage stays null, which TakeElement
// and LiveHead answer with null.
bool CloudClientHandleTable::Allocate()
{
    // Handles carry 31 bits of index.
    uint64_t elements = uint64_t(sharedCount) + privateCount + 1;
    if (elements > ProxyHandleIndexBits) return false;
    try {
        freeIndexes = std::make_unique<IndexQueue>(privateCount);
        releasedIndexes = std::make_unique<IndexQueue>(privateCount);
        // At least 1 even without private elements, since ring positions are taken modulo this
        // capacity.
        awaitingCapacity = std::max<uint32_t>(privateCount, 1);
        awaiting = std::make_unique<AwaitingIndex[]>(awaitingCapacity);
        replyKeys = std::make_unique<uint32_t[]>(elements);
        creators = std::make_unique<std::atomic<uint32_t>[]>(elements);
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto* memory = VirtualAlloc(nullptr, elements * elementSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!memory) return false;
    storage = static_cast<std::byte*>(memory);
    // Written once now, so that every page is in memory from the start. Left to the first proxy built in it, each page
    // would be faulted in on the game's hot path, and the process would seem to grow for as long as the rising
    // handles take to reach the last one (some 18,000 frames of a game that makes four objects a frame).
    std::memset(storage, 0, static_cast<size_t>(elements * elementSize));
    for (uint32_t index = sharedCount + 1; index <= LastIndex(); ++index) freeIndexes->Push(index);
    return true;
}

BOOL CALLBACK CloudClientHandleTable::Build(PINIT_ONCE, PVOID, PVOID*)
{
    try {
        *Owner = std::unique_ptr<CloudClientHandleTable>(new CloudClientHandleTable());
    } catch (const std::bad_alloc&) {
        CLOUD_ASSERT_NONTERMINATING(L"The handle table could not be allocated.");
        // TRUE on failure too: FALSE would leave the one-time initialisation open and have the
        // next Get try the build again. After a failed build Get keeps answering null.
        return TRUE;
    }
    // The release store pairs with the acquire loads in Get and Existing, so a thread that sees
    // the pointer sees a finished table.
    Published.store(Owner->get(), std::memory_order_release);
    return TRUE;
}

CloudClientHandleTable* CloudClientHandleTable::Get()
{
    InitOnceExecuteOnce(&TableOnce, Build, nullptr, nullptr);
    return Published.load(std::memory_order_acquire);
}

CloudClientHandleTable* CloudClientHandleTable::Existing()
{
    return Published.load(std::memory_order_acquire);
}

// Pops a free index and, only when there is none, collects those whose blocks have closed and
// tries once more. On every failure index stays 0, which Create passes on to its caller.
void* CloudClientHandleTable::TakeElement(uint32_t& index)
{
    index = 0;
    if (!storage || closed.load(std::memory_order_acquire)) return nullptr;
    uint32_t taken = 0;
    bool popped = freeIndexes->Pop(taken);
    if (!popped) {
        RecycleClosed();
        popped = freeIndexes->Pop(taken);
    }
    if (!popped || !InPrivateRange(taken)) {
        CLOUD_ASSERT_NONTERMINATING(L"The handle table has no free index: all %u are in use or await their release.",
                                    privateCount);
        return nullptr;
    }
    index = taken;
    // A reused index must not name the device that made its former object.
    if (creators) creators[taken].store(0, std::memory_order_relaxed);
    return storage + uint64_t(taken) * elementSize;
}

// Works from the address alone and never reads the object, so a pointer from outside the table
// does no harm. With 32-byte elements an offset of 64 gives index 2, and so does 70, since the
// division drops the remainder. Element 0 counts as outside.
uint32_t CloudClientHandleTable::HandleOf(const void* proxy)
{
    if (!proxy) return NoHandle;
    CloudClientHandleTable* table = Existing();
    if (!table || !table->storage) return OutsideTableHandle;
    auto address = reinterpret_cast<uintptr_t>(proxy);
    auto first = reinterpret_cast<uintptr_t>(table->storage);
    if (address < first) return OutsideTableHandle;
    uint64_t index = (address - first) / table->elementSize;
    if (index == 0 || index > table->LastIndex()) return OutsideTableHandle;
    return static_cast<uint32_t>(index);
}

void CloudClientHandleTable::RegisterReplyKey(uint32_t index, uint32_t key)
{
    if (!replyKeys || index == 0 || index > LastIndex()) return;
    HeldLock held(lock);
    // The first key wins, so a reused index takes a new key only after EraseReplyKey has cleared
    // the old one.
    if (replyKeys[index] == 0) replyKeys[index] = key;
}

void CloudClientHandleTable::EraseReplyKey(uint32_t index)
{
    if (!replyKeys || index == 0 || index > LastIndex()) return;
    HeldLock held(lock);
    replyKeys[index] = 0;
}

CloudProxyBase* CloudClientHandleTable::FindByReplyKey(uint32_t index, uint32_t key)
{
    if (!replyKeys || index == 0 || index > LastIndex()) return nullptr;
    uint32_t recorded = 0;
    {
        HeldLock held(lock);
        recorded = replyKeys[index];
    }
    // An element without a recorded key matches key 0.
    return recorded == key ? LiveHead(index) : nullptr;
}

CloudProxyBase* CloudClientHandleTable::LiveHead(uint32_t index)
{
    if (!storage || index == 0 || index > LastIndex()) return nullptr;
    auto* head =
        std::launder(reinterpret_cast<CloudProxyBase*>(storage + uint64_t(index) * elementSize + CloudProxyHeadOffset));
    // Elements never used hold a zero tag and released ones ProxyTagReleased, so only a proxy that
    // Create has tagged matches.
    return head->tag == ProxyTagInTable ? head : nullptr;
}

void CloudClientHandleTable::SetCreator(uint32_t index, uint32_t device)
{
    if (!creators || index == 0 || index > LastIndex()) return;
    creators[index].store(device, std::memory_order_relaxed);
}

uint32_t CloudClientHandleTable::CreatorOf(uint32_t index) const
{
    if (!creators || index == 0 || index > LastIndex()) return 0;
    return creators[index].load(std::memory_order_relaxed);
}

void* CloudClientHandleTable::ReferenceLiveDevice(uint32_t index)
{
    CloudProxyBase* head = LiveHead(index);
    if (!head || head->type != static_cast<int32_t>(CloudProxyType::Device)) return nullptr;
    int32_t count = head->refCount.load(std::memory_order_relaxed);
    // A plain increment could raise a count of 0 back to 1 while the final Release is under way.
    // The exchange succeeds only if the count is still the one tested; otherwise it reloads count
    // and the test runs again.
    do {
        if (count <= 0) return nullptr;
    } while (!head->refCount.compare_exchange_weak(count, count + 1, std::memory_order_relaxed));
    return reinterpret_cast<std::byte*>(head) - CloudProxyHeadOffset;
}

void CloudClientHandleTable::ElementReleased(const void* proxy)
{
    CloudClientHandleTable* table = Existing();
    if (!table || table->closed.load(std::memory_order_acquire)) return;
    // Found by address, because MarkReleased has already cleared the handle in the head.
    uint32_t index = HandleOf(proxy);
    if (index == OutsideTableHandle || !table->InPrivateRange(index)) return;
    table->releasedIndexes->Push(index);
}

void CloudClientHandleTable::AwaitBlock(uint32_t index, uint64_t block)
{
    HeldLock held(awaitingLock);
    // Every index is in one place at a time, so there is always room.
    if (awaitingCount == awaitingCapacity) return;
    awaiting[(awaitingFirst + awaitingCount) % awaitingCapacity] = {index, block};
    ++awaitingCount;
}

void CloudClientHandleTable::RecycleClosed()
{
    {
        HeldLock held(awaitingLock);
        if (awaitingCount == 0) return;
    }
    // Something was announced, so the command buffer exists and reading it brings nothing up.
    uint64_t finished = ClientCommandBuffer().FinishedBlocks();
    HeldLock held(awaitingLock);
    // A block number equal to the finished count is still open: an index queued at count 7 comes
    // free when the count reaches 8. Entries are oldest first, so the loop ends at the first open
    // block.
    while (awaitingCount > 0 && awaiting[awaitingFirst].block < finished) {
        freeIndexes->Push(awaiting[awaitingFirst].index);
        awaitingFirst = (awaitingFirst + 1) % awaitingCapacity;
        --awaitingCount;
    }
}

void CloudClientHandleTable::RecycleAfterCommand(uint32_t index)
{
    CloudClientHandleTable* table = Existing();
    if (!table || !table->storage || !table->reuseIndexes || table->closed.load(std::memory_order_acquire)) return;
    if (!table->InPrivateRange(index)) return;
    table->AwaitBlock(index, ClientCommandBuffer().FinishedBlocks());
}

void CloudClientHandleTable::AnnounceReleases()
{
    CloudClientHandleTable* table = Existing();
    if (!table || !table->storage || table->closed.load(std::memory_order_acquire)) return;
    table->RecycleClosed();
    uint32_t handles[MaxReleasesPerAnnouncement];
    uint32_t count = 0;
    while (count < MaxReleasesPerAnnouncement && table->releasedIndexes->Pop(handles[count])) ++count;
    // With nothing popped no command is written. Of 700 released handles, 512 go now and 188 stay
    // queued.
    if (count == 0) return;

    ReleaseRecord record{};
    record.count = count;
    ScopedCommand command(ReleaseRecord::fid, ReleaseRecord::channel, ReleaseRecord::SizeFor(count));
    command.WriteRecord(record);
    command.Write(sizeof(ReleaseRecord), handles, sizeof(uint32_t) * count);
    if (table->reuseIndexes) {
        // Read while the command is still in scope, so that the indexes wait for the block that
        // carries them.
        uint64_t block = ClientCommandBuffer().FinishedBlocks();
        for (uint32_t i = 0; i < count; ++i) table->AwaitBlock(handles[i], block);
    }
}

void CloudClientHandleTable::Destroy()
{
    CloudClientHandleTable* table = Existing();
    // Set before the pointer is cleared, so that threads already holding the pointer can still see
    // the flag. Owner keeps the table itself alive.
    if (table) table->closed.store(true, std::memory_order_release);
    Published.store(nullptr, std::memory_order_release);
}

}  // namespace tevra
