#pragma once
// Writes commands into command blocks, decides when a block is finished and hands it to the session, directly or
// through the sender thread, and receives the peer's blocks for reading. The game has one instance, with a sender;
// each renderer session has its own, without one.
//
// Writers: `lock` (re-entrant) is held from BeginCommand to EndCommand or CancelCommand, so commands never interleave
// and the writer may flush inside. A frame-end flush keeps it through the hand-over and the credit wait, which bounds
// how far the game runs ahead of the renderer. A writer that waits for pool memory leaves the lock while it yields.
// Readers: the received block is used by one thread at a time, which its callers ensure (the game's reply pump has
// its own lock, the render context one thread); it takes nothing of the writers' lock.

#include "Common/Networking/CriticalSection.h"
#include "Rendering/CommandBuffer/CloudCommandBufferSender.h"
#include "Rendering/CommandBuffer/CommandBufferPool.h"
#include "Rendering/CommandBuffer/CommandFormat.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tevra {

class SessionConnection;
struct SessionStats;

// Cloud.Performance.MaxCommandDelayMs, 1000 when absent or not an integer.
int GetMaxCommandDelayMs();

class CloudClientCommandBuffer {
public:
    // The transport's reception size less this is the command area of a normal block, so that a block and its
    // framing fit one transport message.
    static constexpr uint32_t BlockFramingBytes = 56;
    // Largest block a peer may announce: the table and the largest command.
    static constexpr uint32_t MinReceivedBlockSize = CommandBlockHeaderSize + CommandHeaderSize;
    static constexpr uint32_t MaxReceivedBlockSize = CommandBlockHeaderSize + MaxCommandSize;

    CloudClientCommandBuffer(SessionConnection* session, bool withSender,
                             CommandBufferPool& pool = CommandBufferPool::Instance());
    ~CloudClientCommandBuffer();
    CloudClientCommandBuffer(const CloudClientCommandBuffer&) = delete;
    CloudClientCommandBuffer& operator=(const CloudClientCommandBuffer&) = delete;

    // Begins a command of size bytes, header included, and returns its header with `lock` held; the record goes
    // behind the 8 header bytes. Flushes first when the command does not fit, the block is an enlarged one or the
    // block is older than the command delay. Never fails: it waits for pool memory. channel must be below 8; a
    // size above the largest command ends the process.
    uint32_t* BeginCommand(uint32_t fid, uint32_t channel, size_t size);
    // Marks the command complete and leaves `lock`; always true.
    bool EndCommand(uint32_t* command);
    // Withdraws the command just begun and leaves `lock`; false, with the lock still held, when its channel has
    // nothing to cancel.
    bool CancelCommand(uint32_t* command);
    // Lowers the size of the command just begun to newSize bytes (no larger than it was), zeroing the new padding.
    void ShrinkCommand(uint32_t* command, size_t newSize);

    // Finishes and sends the open block; the caller holds `lock`. True when there was nothing to send.
    bool Flush(bool frameEnd);
    // The same from outside a command: takes `lock` only when something is written.
    bool FlushOpenBlock(bool frameEnd);

    // Takes the next message from the session into a fresh received block; true when a block is ready to read.
    // received (the session is still up), frameEnd and stats may be null.
    bool Receive(bool wait, bool* received, bool* frameEnd, SessionStats* stats);
    // The received block, its 32-byte table included; empty when none is held.
    std::span<const std::byte> ReceivedBlock() const;
    void ReleaseReceived();

    // Blocks closed so far; read it between BeginCommand and EndCommand. A command begun while it reads n is in the
    // block that, once closed, makes it n + 1: so a writer can tell when a command's block has gone.
    uint64_t FinishedBlocks() const { return finishedBlocks.load(std::memory_order_acquire); }

    CriticalSection& Lock() { return lock; }
    uint32_t Used() const { return used.load(std::memory_order_relaxed); }
    uint32_t DefaultBlockSize() const { return defaultBlockSize; }
    SessionConnection* Session() const { return session; }
    CloudCommandBufferSender* Sender() const { return sender.get(); }

private:
    bool AllocateBlock(uint32_t minSize);
    bool Fits(uint32_t aligned) const;
    std::byte* CommandArea() const { return static_cast<std::byte*>(block) + CommandBlockHeaderSize; }
    CommandBlock& Table() const { return *static_cast<CommandBlock*>(block); }
    uint32_t OffsetOf(const uint32_t* command) const;

    SessionConnection* session;
    CommandBufferPool& pool;
    CriticalSection lock;
    uint32_t defaultBlockSize = 0;

    uint32_t receivedLength = 0;
    uint32_t receivedCapacity = 0;
    void* receivedBlock = nullptr;

    // Read without the lock by FlushOpenBlock's first test, hence atomic; written only under `lock`.
    std::atomic<uint32_t> used{0};
    std::atomic<uint64_t> finishedBlocks{0};
    uint32_t capacity = 0;
    void* block = nullptr;
    uint32_t lastCommand[CommandChannelCount];
    uint32_t previousCommand[CommandChannelCount];
    std::unique_ptr<CloudCommandBufferSender> sender;
    uint32_t lastFlushTick = 0;

    // Read from the properties by the first BeginCommand of the process; shared by every instance.
    static constexpr uint32_t DelayUnread = 0xFFFFFFFF;
    static inline std::atomic<uint32_t> maxCommandDelayMs{DelayUnread};
};

}  // namespace tevra
