/*
 * Commands are written straight into a block of pool memory: a table of first-command offsets, one
 * per channel, with the commands behind it. BeginCommand reserves space, links the command into
 * its channel and keeps the lock; EndCommand or CancelCommand gives it up. A block that is full,
 * enlarged or too old is closed by Flush, which queues it with the sender or sends it at once.
 * Offsets count from the end of the table, as BlockReader expects. Receiving uses a block of its
 * own.
 */
#include "Rendering/CommandBuffer/CloudClientCommandBuffer.h"

#include "Common/Utility/CloudAssert.h"
#include "Networking/Session/SessionConnection.h"
#include "Rendering/CommandBuffer/RendererWaitBound.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace tevra {

namespace {

constexpr int PoolAttempts = 10;
constexpr uint32_t FallbackReceptionSize = 0x800000;

// With a reception size of 1001 the command area is 1001 - 56 = 945, rounded down to 944; with
// 100, which is not above 56 + 64, it is 64. The cap keeps even a command that fills the block
// within the header's size field.
uint32_t DefaultBlockSizeFor(SessionConnection* session)
{
    uint64_t reception = FallbackReceptionSize;
    if (session && session->GetAdapter()) reception = session->GetAdapter()->GetMaxReceptionSize();
    // A transport that offers almost nothing still gets blocks that hold a small command.
    uint64_t size = reception > CloudClientCommandBuffer::BlockFramingBytes + 64
                        ? reception - CloudClientCommandBuffer::BlockFramingBytes
                        : 64;
    return static_cast<uint32_t>(std::min<uint64_t>(size, MaxCommandSize) & ~3ull);
}

// Null after ten tries, each followed by a yield. BeginCommand and Receive try again in loops of
// their own, so a long shortage is waited out there.
void* AllocateWithRetries(CommandBufferPool& pool, size_t size)
{
    for (int attempt = 0; attempt < PoolAttempts; ++attempt) {
        if (void* memory = pool.Allocate(size)) return memory;
        SwitchToThread();
    }
    return nullptr;
}

}  // namespace

int GetMaxCommandDelayMs()
{
    return GetIntProperty("Cloud.Performance.MaxCommandDelayMs", 1000);
}

CloudClientCommandBuffer::CloudClientCommandBuffer(SessionConnection* session, bool withSender, CommandBufferPool& pool)
    : session(session), pool(pool), defaultBlockSize(DefaultBlockSizeFor(session)), lastFlushTick(GetTickCount())
{
    std::fill(std::begin(lastCommand), std::end(lastCommand), NoFirstCommand);
    std::fill(std::begin(previousCommand), std::end(previousCommand), NoFirstCommand);
    if (withSender) sender = std::make_unique<CloudCommandBufferSender>(session, pool);
}

// Commands still in the open block are dropped, not sent. Either block may be null, which Free
// accepts.
CloudClientCommandBuffer::~CloudClientCommandBuffer()
{
    sender.reset();
    pool.Free(block);
    pool.Free(receivedBlock);
}

// Forgets the old block without freeing it, so the caller must have flushed or freed it. The
// last-command offsets are reset with the table, since they mean nothing in a new block.
bool CloudClientCommandBuffer::AllocateBlock(uint32_t minSize)
{
    block = nullptr;
    used.store(0, std::memory_order_relaxed);
    capacity = std::max(defaultBlockSize, minSize);
    block = AllocateWithRetries(pool, size_t(capacity) + CommandBlockHeaderSize);
    if (!block) {
        capacity = 0;
        return false;
    }
    std::fill(std::begin(Table().firstCommand), std::end(Table().firstCommand), NoFirstCommand);
    std::fill(std::begin(lastCommand), std::end(lastCommand), NoFirstCommand);
    std::fill(std::begin(previousCommand), std::end(previousCommand), NoFirstCommand);
    return true;
}

// The 64-bit sum cannot wrap. An enlarged block is above the default capacity and so takes no
// second command. Age counts from the last flush, and the unsigned difference survives the tick
// counter's wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
bool CloudClientCommandBuffer::Fits(uint32_t aligned) const
{
    uint32_t written = used.load(std::memory_order_relaxed);
    return written + uint64_t(aligned) <= capacity && capacity <= defaultBlockSize &&
           GetTickCount() - lastFlushTick <= maxCommandDelayMs.load(std::memory_order_relaxed);
}

uint32_t* CloudClientCommandBuffer::BeginCommand(uint32_t fid, uint32_t channel, size_t size)
{
    // The header's size field holds no more; a larger command would corrupt the block.
    if (size > MaxCommandSize) CLOUD_FATAL(L"A command of %llu bytes is larger than a command can be.", uint64_t(size));
    auto aligned = static_cast<uint32_t>(PaddedCommandSize(static_cast<uint32_t>(size)));
    lock.Enter();
    if (maxCommandDelayMs.load(std::memory_order_relaxed) == DelayUnread) {
        lastFlushTick = GetTickCount();
        maxCommandDelayMs.store(static_cast<uint32_t>(GetMaxCommandDelayMs()), std::memory_order_relaxed);
    }
    // After waiting for memory the lock was left, and another writer may have opened a block meanwhile: every
    // round starts again from "is there a block, and does the command fit".
    for (;;) {
        if (block && Fits(aligned)) break;
        if (block) {
            if (used.load(std::memory_order_relaxed) > 0) {
                Flush(false);  // a stopped sender is noticed by the frame's own flush
            } else {
                // A block is empty when all its commands were cancelled. Flush leaves such a block
                // alone, and AllocateBlock would drop the pointer, so its memory is returned here.
                pool.Free(block);
                block = nullptr;
                capacity = 0;
            }
        }
        if (AllocateBlock(aligned)) break;  // a fresh block takes the command whatever its age or size
        lock.Leave();
        SwitchToThread();
        lock.Enter();
    }

    uint32_t offset = used.load(std::memory_order_relaxed);
    used.store(offset + aligned, std::memory_order_relaxed);
    CommandBlock& table = Table();
    if (table.firstCommand[channel] == NoFirstCommand) table.firstCommand[channel] = offset;
    std::byte* area = CommandArea();
    // Links the channel: with channel 1 at 0 (24 bytes) and channel 2 at 24 (16 bytes), a new
    // channel 1 command at 40 stores the distance 40 in the header at 0; previousCommand becomes 0
    // and lastCommand 40.
    if (lastCommand[channel] != NoFirstCommand) {
        auto* earlier = reinterpret_cast<CommandHeader*>(area + lastCommand[channel]);
        earlier->SetNextDistanceBytes(offset - lastCommand[channel]);
        previousCommand[channel] = lastCommand[channel];
    } else {
        // Points at the command itself, as there is no earlier one; NoFirstCommand here would make
        // CancelCommand refuse it.
        previousCommand[channel] = offset;
    }
    lastCommand[channel] = offset;

    auto* header = reinterpret_cast<CommandHeader*>(area + offset);
    // Size and channel share the word: 24 bytes on channel 3 give 24 << 4 | 3 << 2 = 396. Both
    // words are written whole because pool memory is not cleared, and a leftover distance would
    // lead a reader astray.
    header->word0 = (aligned << 4) | ((channel & 15) << 2);
    header->word1 = fid & 0x7F;
    if (aligned != size) std::memset(area + offset + size, 0, aligned - size);
    return reinterpret_cast<uint32_t*>(header);
}

bool CloudClientCommandBuffer::EndCommand(uint32_t* command)
{
    reinterpret_cast<CommandHeader*>(command)->SetComplete();
    lock.Leave();
    return true;
}

uint32_t CloudClientCommandBuffer::OffsetOf(const uint32_t* command) const
{
    return static_cast<uint32_t>(reinterpret_cast<const std::byte*>(command) - CommandArea());
}

// Only the channel is taken from the pointer; its newest command is what goes. Lowering used is
// right only while that is also the newest of the block, as it is before EndCommand.
bool CloudClientCommandBuffer::CancelCommand(uint32_t* command)
{
    uint32_t channel = reinterpret_cast<CommandHeader*>(command)->Channel();
    if (channel >= CommandChannelCount || previousCommand[channel] == NoFirstCommand ||
        lastCommand[channel] == NoFirstCommand) {
        return false;
    }
    std::byte* area = CommandArea();
    auto* newest = reinterpret_cast<CommandHeader*>(area + lastCommand[channel]);
    used.store(used.load(std::memory_order_relaxed) - newest->SizeBytes(), std::memory_order_relaxed);
    CommandBlock& table = Table();
    if (table.firstCommand[channel] == lastCommand[channel]) {
        table.firstCommand[channel] = NoFirstCommand;
        lastCommand[channel] = NoFirstCommand;
    } else {
        auto* previous = reinterpret_cast<CommandHeader*>(area + previousCommand[channel]);
        // Without this the channel's walk would go on into the space just given back.
        previous->SetNextDistanceBytes(0);
        lastCommand[channel] = previousCommand[channel];
    }
    previousCommand[channel] = NoFirstCommand;  // a second cancel in a row on the channel fails
    lock.Leave();
    return true;
}

void CloudClientCommandBuffer::ShrinkCommand(uint32_t* command, size_t newSize)
{
    auto* header = reinterpret_cast<CommandHeader*>(command);
    uint32_t oldSize = header->SizeBytes();
    uint32_t offset = OffsetOf(command);
    // Only the newest command of the block can give space back.
    if (newSize < CommandHeaderSize || newSize > oldSize || offset + oldSize != used.load(std::memory_order_relaxed)) {
        CLOUD_ASSERT_NONTERMINATING(L"Cannot shrink a command of %u bytes to %llu bytes.", oldSize, uint64_t(newSize));
        return;
    }
    // Shrinking 40 bytes to 22 pads to 24, clears 2 bytes and lowers used by 16.
    uint32_t aligned = PaddedCommandSize(static_cast<uint32_t>(newSize));
    header->SetSizeBytes(aligned);
    std::memset(reinterpret_cast<std::byte*>(command) + newSize, 0, aligned - newSize);
    used.store(used.load(std::memory_order_relaxed) - (oldSize - aligned), std::memory_order_relaxed);
}

bool CloudClientCommandBuffer::Flush(bool frameEnd)
{
    uint32_t written = used.load(std::memory_order_relaxed);
    if (!block || written == 0) return true;
    uint32_t newest = 0;
    bool any = false;
    // The highest of the channels' newest offsets is the block's last command. A reader going
    // through the block in order needs its mark to stop.
    for (uint32_t offset : lastCommand) {
        if (offset != NoFirstCommand && (!any || offset > newest)) {
            newest = offset;
            any = true;
        }
    }
    if (any) reinterpret_cast<CommandHeader*>(CommandArea() + newest)->SetLast();
    size_t length = size_t(written) + CommandBlockHeaderSize;
    // Cuts a heap block down to what was written; a chunk stays as it is. The block may move, so
    // pointers into it are void from here.
    void* finished = pool.Reallocate(block, length);
    block = nullptr;
    capacity = 0;
    used.store(0, std::memory_order_relaxed);
    finishedBlocks.fetch_add(1, std::memory_order_release);

    if (sender) {
        // The sender owns the block from here, also when it returns false, so it is not freed on
        // this path.
        if (!sender->Enqueue(finished, length, frameEnd)) return false;
        lastFlushTick = GetTickCount();
        // Under the lock on purpose: no game thread begins the next frame before the renderer grants a credit.
        if (frameEnd && session && session->GetConnection() && !session->IsBroken()) {
            RendererWaitBound bound(RendererWaitBound::Wait::SendCredit);
            session->GetConnection()->WaitForSendCredit();
        }
        return true;
    }
    bool sent = session && session->Send(finished, length, frameEnd);
    lastFlushTick = GetTickCount();
    pool.Free(finished);
    return sent;
}

bool CloudClientCommandBuffer::FlushOpenBlock(bool frameEnd)
{
    // An unlocked look that may miss a command another thread is just writing; that one goes with
    // a later flush. With nothing written, a frame end is neither sent nor waited for.
    if (used.load(std::memory_order_relaxed) == 0) return true;
    CriticalSectionLock hold(lock);
    return Flush(frameEnd);
}

bool CloudClientCommandBuffer::Receive(bool wait, bool* received, bool* frameEnd, SessionStats* stats)
{
    if (received) *received = false;
    if (!session) return false;
    uint32_t rawSize = 0;
    if (!session->ReceivePending(wait, &rawSize, received)) return false;
    // A block holds its table and at least one command, and no command is larger than a header can say.
    if (rawSize < MinReceivedBlockSize || rawSize > MaxReceivedBlockSize) {
        session->MarkBroken();
        if (received) *received = false;
        return false;
    }

    ReleaseReceived();
    for (;;) {
        receivedCapacity = std::max(defaultBlockSize, rawSize);
        receivedBlock = AllocateWithRetries(pool, size_t(receivedCapacity) + CommandBlockHeaderSize);
        if (receivedBlock) break;
        SwitchToThread();
    }
    if (!session->GetConnection()) {
        ReleaseReceived();
        return false;
    }
    uint64_t size = 0;
    if (!session->Receive(receivedBlock, size_t(receivedCapacity) + CommandBlockHeaderSize, &size, wait, received,
                          frameEnd, stats)) {
        ReleaseReceived();
        return false;
    }
    // Counts the command area alone: a message of 100 bytes with its 32-byte table gives 68.
    // ReceivedBlock adds the table again.
    receivedLength = static_cast<uint32_t>(size) - CommandBlockHeaderSize;
    receivedBlock = pool.Reallocate(receivedBlock, size);
    return true;
}

std::span<const std::byte> CloudClientCommandBuffer::ReceivedBlock() const
{
    if (!receivedBlock) return {};
    return {static_cast<const std::byte*>(receivedBlock), size_t(receivedLength) + CommandBlockHeaderSize};
}

void CloudClientCommandBuffer::ReleaseReceived()
{
    pool.Free(receivedBlock);
    receivedBlock = nullptr;
    receivedLength = 0;
}

}  // namespace tevra
