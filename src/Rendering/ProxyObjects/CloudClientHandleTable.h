#pragma once
// The process-wide array in which every device object that the renderer must name lives, one fixed-size element
// each. The element's index is the object's handle in the command stream; the renderer keeps its own map from handle
// to real object. Indexes 1 to S are reserved and never handed out here; S+1 to S+P are.
//
// An index goes round: free, live, released (its final Release), announced (in the release command that a Present
// writes), and free again once the block that carries the announcement has been closed. A renderer replays a block's
// releases after its creations, so an index must never be created again inside the block that releases it.

#include "Rendering/ProxyObjects/CloudProxyBase.h"
#include "Rendering/ProxyObjects/IndexQueue.h"

#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tevra {

class CloudClientHandleTable {
public:
    // At most this many released handles go into one release command; the rest wait for the next Present.
    static constexpr uint32_t MaxReleasesPerAnnouncement = 512;

    // The table, built on first use from the Cloud.HandleTable properties; null after Destroy.
    static CloudClientHandleTable* Get();
    // The table if it has been built; never builds it.
    static CloudClientHandleTable* Existing();

    // Constructs a T in the next free element and places it in the table (its type, tag and handle set). Null when
    // no index is free (reported) or the table has no storage; callers then answer E_OUTOFMEMORY with a null output.
    // *indexOut gets the index, 0 for none.
    template <typename T, typename... Arguments>
    static Microsoft::WRL::ComPtr<T> Create(uint32_t* indexOut, Arguments&&... arguments)
    {
        static_assert(sizeof(T) == CloudProxyHeadSize, "a table proxy is exactly the 32-byte head");
        Microsoft::WRL::ComPtr<T> proxy;
        uint32_t index = 0;
        CloudClientHandleTable* table = Get();
        void* element = table ? table->TakeElement(index) : nullptr;
        if (indexOut) *indexOut = index;
        if (!element) return proxy;
        T* made = std::construct_at(static_cast<T*>(element), std::forward<Arguments>(arguments)...);
        made->type = static_cast<int32_t>(T::TypeNumber);
        made->tag = ProxyTagInTable;
        made->handle = index & ProxyHandleIndexBits;
        proxy.Attach(made);
        return proxy;
    }

    // 0 for null, the element index for an object in the table, OutsideTableHandle for any other object.
    static uint32_t HandleOf(const void* proxy);

    // Keyed replies (queries). An index already registered keeps its key.
    void RegisterReplyKey(uint32_t index, uint32_t key);
    void EraseReplyKey(uint32_t index);
    // The live proxy of element index when its recorded key is key (0 when none is recorded); else null.
    CloudProxyBase* FindByReplyKey(uint32_t index, uint32_t key);
    // The head of the live proxy in element index; null for a free, released or out-of-range element.
    CloudProxyBase* LiveHead(uint32_t index);

    // The handle of the device that made the object in element index (0 for none), recorded when the object is made.
    // The object holds no reference on it: take one with ReferenceLiveDevice.
    void SetCreator(uint32_t index, uint32_t device);
    uint32_t CreatorOf(uint32_t index) const;
    // The live device in element index as its interface pointer, with a reference added; null for any other element
    // and for a device whose last reference is already gone (a dying device is never brought back). Once the index
    // of a device that has died comes round again, this is whatever device lives there now.
    void* ReferenceLiveDevice(uint32_t index);

    // Once a frame, inside Present after the present command: writes up to 512 released handles, in release order,
    // as one release command.
    static void AnnounceReleases();
    // For proxies whose final release writes a release command of their own (queries): call between that command's
    // BeginCommand and EndCommand. The index is handed out again once the command's block has been closed.
    static void RecycleAfterCommand(uint32_t index);
    // The last step of the shared final release: the element's index waits for the next announcement.
    static void ElementReleased(const void* proxy);

    // Process detach: the table hands out and queues nothing more, and frees nothing, since the game may still hold
    // proxies and a killed thread may have died holding one of its locks.
    static void Destroy();

    uint32_t SharedCount() const { return sharedCount; }
    uint32_t PrivateCount() const { return privateCount; }
    uint64_t ElementSize() const { return elementSize; }
    bool ReusesIndexes() const { return reuseIndexes; }

private:
    struct AwaitingIndex {
        uint32_t index;
        uint64_t block;  // the command buffer's finished-block count when its release command was written
    };

    CloudClientHandleTable();
    static BOOL CALLBACK Build(PINIT_ONCE, PVOID, PVOID*);

    bool Allocate();
    void* TakeElement(uint32_t& index);
    bool InPrivateRange(uint32_t index) const { return index > sharedCount && index <= LastIndex(); }
    uint32_t LastIndex() const { return sharedCount + privateCount; }
    // Hands out again the indexes whose release command travels in a block that has been closed.
    void RecycleClosed();
    void AwaitBlock(uint32_t index, uint64_t block);

    uint32_t sharedCount = 0;
    uint32_t privateCount = 0;
    uint64_t elementSize = 0;
    bool reuseIndexes = true;
    std::atomic<bool> closed{false};

    std::byte* storage = nullptr;  // (S + P + 1) elements, zero-filled; never freed
    std::unique_ptr<IndexQueue> freeIndexes;
    std::unique_ptr<IndexQueue> releasedIndexes;

    // Announced indexes whose block may still be open, oldest first.
    SRWLOCK awaitingLock = SRWLOCK_INIT;
    std::unique_ptr<AwaitingIndex[]> awaiting;
    uint32_t awaitingCapacity = 0;
    uint32_t awaitingFirst = 0;
    uint32_t awaitingCount = 0;

    // Guards replyKeys. The innermost lock of the process: query creation takes it inside the command buffer's lock,
    // and nothing is taken while it is held.
    SRWLOCK lock = SRWLOCK_INIT;
    std::unique_ptr<uint32_t[]> replyKeys;  // by element index; 0 is none

    std::unique_ptr<std::atomic<uint32_t>[]> creators;  // by element index, the device's handle; 0 is none
};

}  // namespace tevra
