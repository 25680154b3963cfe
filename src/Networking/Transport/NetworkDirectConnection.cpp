/*
 * Messages travel in slots of one registered memory region: AllocateTransmissionBuffer claims a
 * slot and Send posts it, while Receive hands out a slot that a posted receive has filled and
 * ReleaseReceptionBuffer posts it again. Completions are drained by the allocating and receiving
 * calls themselves, under completionLock, and HandleResult tells them apart by the address of
 * their record. A waiter notes the signal count, looks for work, and sleeps only while the count
 * is unchanged. Create hands out a connection only after SetUp has succeeded, and Fail ends it for
 * good.
 */
#include "Networking/Transport/NetworkDirectConnection.h"

#include "Common/Utility/ByteReader.h"
#include "Common/Utility/ProcessCounters.h"

#include <cstring>
#include <new>

namespace CloudTransportLayer {
namespace {

constexpr size_t CompletionBatch = 256;
// Waits for a signal are cut into steps: a peer's marker frees a slot without any completion on this side.
constexpr DWORD SignalWaitStepMs = 100;
// Beyond this a slot size is a mistake in the limits, not a message size.
constexpr uint64_t MaxSlotBytes = uint64_t{1} << 30;

// Rounds up to a multiple of alignment, which must not be 0: with 8, 13 becomes 20 / 8 * 8 = 16,
// and 16 stays 16.
constexpr size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Copies in host byte order; destination needs no alignment.
void StoreU32(std::byte* destination, uint32_t value)
{
    std::memcpy(destination, &value, sizeof(value));
}

}  // namespace

NetworkDirectConnection* NetworkDirectConnection::Create(NetworkAdapter* adapter, std::shared_ptr<NdAdapter> ndAdapter,
                                                         std::shared_ptr<NdConnector> connector,
                                                         std::shared_ptr<NdEndpoint> endpoint,
                                                         std::shared_ptr<NdCompletionQueue> completionQueue,
                                                         const NetworkAdapterLimits& limits)
{
    std::unique_ptr<NetworkDirectConnection> connection;
    try {
        connection.reset(new NetworkDirectConnection(adapter, std::move(ndAdapter), std::move(connector),
                                                     std::move(endpoint), std::move(completionQueue), limits));
        // On failure the unique_ptr runs the destructor, which disconnects and takes back the
        // registration if it was made.
        if (!connection->SetUp()) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return connection.release();
}

NetworkDirectConnection::NetworkDirectConnection(NetworkAdapter* adapter, std::shared_ptr<NdAdapter> ndAdapter,
                                                 std::shared_ptr<NdConnector> connector,
                                                 std::shared_ptr<NdEndpoint> endpoint,
                                                 std::shared_ptr<NdCompletionQueue> completionQueue,
                                                 const NetworkAdapterLimits& limits)
    : adapter(adapter), ndAdapter(std::move(ndAdapter)), connector(std::move(connector)), endpoint(std::move(endpoint)),
      completionQueue(std::move(completionQueue)), limits(limits), receiveCount(limits.reception.bufferCount),
      transmissionCount(limits.transmission.bufferCount), receiveMaxBytes(limits.reception.maxBytes),
      transmissionMaxBytes(limits.transmission.maxBytes)
{
    this->connector->SetDisconnectSignal(this);
    this->completionQueue->SetSignal(this);
}

NetworkDirectConnection::~NetworkDirectConnection()
{
    // Disconnecting finishes every posted operation, so the region is no longer the provider's afterwards.
    connector->Disconnect();
    // The connector and the queue are shared and may outlive this object, so both must forget it.
    completionQueue->SetSignal(nullptr);
    connector->SetDisconnectSignal(nullptr);
    if (registered) ndAdapter->DeregisterMemory(regionHandle);
}

bool NetworkDirectConnection::SetUp()
{
    // The 1 GiB cap keeps a slot with its framing within the 32-bit entry lengths, and 1024 slots
    // of that size come to about 1 TiB, well within a 64-bit size_t.
    if (receiveCount == 0 || transmissionCount == 0 || receiveMaxBytes > MaxSlotBytes ||
        transmissionMaxBytes > MaxSlotBytes || receiveCount > 1024 || transmissionCount > 1024)
        return false;
    // Slots are 8-byte aligned so that the flag words after them are aligned for atomic access.
    size_t receiveStride = AlignUp(size_t(receiveMaxBytes) + SlotFramingBytes, 8);
    size_t transmissionStride = AlignUp(size_t(transmissionMaxBytes) + SlotFramingBytes, 8);
    size_t receiveArea = receiveCount * receiveStride;
    size_t transmissionArea = transmissionCount * transmissionStride;
    // The layout in order: receive slots, the peer's window descriptor, the marker word,
    // transmission slots, one 32-bit flag per transmission slot, this end's own descriptor. The
    // cursor below walks the same order, so a change to one needs the same change to the other.
    regionBytes = receiveArea + sizeof(NdMemoryWindowDescriptor) + sizeof(uint32_t) + transmissionArea +
                  transmissionCount * sizeof(uint32_t) + sizeof(NdMemoryWindowDescriptor);
    region = std::make_unique_for_overwrite<std::byte[]>(regionBytes);
    if (!ndAdapter->RegisterMemory(region.get(), regionBytes, &regionHandle)) return false;
    registered = true;

    std::byte* cursor = region.get();
    // The vectors are sized here once. Posted operations point at the result records and slots are
    // found by address, so a later resize that moved them would break both.
    receiveBuffers.resize(receiveCount);
    receiveSlots.resize(receiveCount);
    receiveEntries.resize(receiveCount);
    receiveResults.resize(receiveCount);
    markerWriteResults.resize(receiveCount);
    receiveHandedOut.assign(receiveCount, 0);
    for (size_t i = 0; i < receiveCount; ++i) {
        receiveSlots[i] = cursor + i * receiveStride;
        receiveBuffers[i].data = receiveSlots[i] + SlotHeaderBytes;
        receiveBuffers[i].size = receiveMaxBytes;
        receiveBuffers[i].slot = int32_t(i);
        // The receive covers header and payload, while the buffer shown to callers starts after
        // the header.
        receiveEntries[i] = {receiveSlots[i], uint32_t(receiveMaxBytes + SlotFramingBytes), regionHandle};
    }
    cursor += receiveArea;
    remoteDescriptorArea = cursor;
    cursor += sizeof(NdMemoryWindowDescriptor);
    markerWord = cursor;
    cursor += sizeof(uint32_t);

    transmissionBuffers.resize(transmissionCount);
    transmissionSlots.resize(transmissionCount);
    transmissionEntries.resize(transmissionCount);
    transmissionResults.resize(transmissionCount);
    slotClaimed = std::make_unique<std::atomic<bool>[]>(transmissionCount);
    slotFlags = cursor + transmissionArea;
    for (size_t i = 0; i < transmissionCount; ++i) {
        transmissionSlots[i] = cursor + i * transmissionStride;
        transmissionBuffers[i].data = transmissionSlots[i] + SlotHeaderBytes;
        transmissionBuffers[i].size = transmissionMaxBytes;
        transmissionBuffers[i].slot = int32_t(i);
        // The length stays 0 until Send knows the size of the message.
        transmissionEntries[i] = {transmissionSlots[i], 0, regionHandle};
        // A slot's first four bytes carry the offset of its flag within the bound window: slot 0
        // sends 0, slot 1 sends 4. The peer's ReleaseReceptionBuffer uses it as the target of its
        // marker write.
        StoreU32(transmissionSlots[i], uint32_t(i * sizeof(uint32_t)));
        SlotFlag(i).store(FreeFlag);
    }
    localDescriptor = slotFlags + transmissionCount * sizeof(uint32_t);

    // The descriptor's receive first: receives complete in posting order, and the peer's first send is its
    // descriptor.
    NdScatterGather descriptorEntry{remoteDescriptorArea, sizeof(NdMemoryWindowDescriptor), regionHandle};
    if (!endpoint->Receive(&descriptorReceiveResult, descriptorEntry)) return false;
    for (size_t i = 0; i < receiveCount; ++i)
        if (!PostReceive(i)) return false;

    // The source of the marker writes: releasing a message copies this word over the peer's flag.
    StoreU32(markerWord, FreeFlag);
    markerEntry = {markerWord, sizeof(uint32_t), regionHandle};

    window = ndAdapter->CreateMemoryWindow(&invalidateResult);
    if (!window) return false;
    NdMemoryWindowDescriptor descriptor{};
    // Only the flag words are bound. With two slots the window is 8 bytes long, and the message
    // slots lie outside it.
    if (!endpoint->Bind(&bindResult, regionHandle, *window, slotFlags, transmissionCount * sizeof(uint32_t),
                        &descriptor))
        return false;
    // The descriptor must lie in registered memory to be sent; Send posts it ahead of the first
    // message.
    std::memcpy(localDescriptor, &descriptor, sizeof(descriptor));
    return true;
}

std::atomic_ref<uint32_t> NetworkDirectConnection::SlotFlag(size_t slot)
{
    // Atomic because local threads and the peer's marker writes can both change the word.
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(slotFlags + slot * sizeof(uint32_t)));
}

void NetworkDirectConnection::Raise()
{
    {
        SlimLockGuard guard(signalLock);
        ++signals;
    }
    // A sender and a receiver may be waiting here at once, so both are woken.
    signalled.WakeAll();
}

uint64_t NetworkDirectConnection::SignalCount()
{
    SlimLockGuard guard(signalLock);
    return signals;
}

// Take seen before looking for work: if it was 7 and a signal has since made the count 8, this
// returns without sleeping. A time-out returns as well, and the callers' loops simply look again.
void NetworkDirectConnection::WaitForSignal(uint64_t seen, DWORD milliseconds)
{
    SlimLockGuard guard(signalLock);
    while (signals == seen)
        if (!signalled.Wait(signalLock, milliseconds)) break;
}

// Raise follows the flag so that woken waiters find the connection gone and leave their loops.
void NetworkDirectConnection::Fail()
{
    failed.store(true);
    Raise();
}

bool NetworkDirectConnection::IsConnected()
{
    return !failed.load() && connector->IsConnected();
}

bool NetworkDirectConnection::PostReceive(size_t slot)
{
    // Cleared before posting, because the completion may fill the record before Receive has even
    // returned.
    receiveResults[slot] = {};
    return endpoint->Receive(&receiveResults[slot], receiveEntries[slot]);
}

// Call with completionLock held, since HandleResult changes readySlots and the peer's descriptor.
// A full batch may leave more behind: 300 results take one round of 256 and one of 44, which ends
// the loop.
void NetworkDirectConnection::ProcessCompletions()
{
    NdResult* results[CompletionBatch];
    size_t count = 0;
    do {
        count = completionQueue->GetResults(results, CompletionBatch);
        for (size_t i = 0; i < count; ++i) HandleResult(results[i]);
    } while (count == CompletionBatch);
}

// A record that matches none of the branches is passed over without effect.
void NetworkDirectConnection::HandleResult(NdResult* result)
{
    auto indexIn = [result](std::vector<NdResult>& records) -> size_t {
        if (records.empty() || result < records.data() || result >= records.data() + records.size()) return SIZE_MAX;
        return size_t(result - records.data());
    };
    bool success = result->status == NdStatus::Success;

    if (size_t slot = indexIn(receiveResults); slot != SIZE_MAX) {
        if (success) {
            // Fewer than the framing bytes, or a queue that cannot take it, is a broken peer.
            if (result->bytesTransferred < SlotFramingBytes || !readySlots.Push(int32_t(slot))) {
                Fail();
                return;
            }
            tevra::AddTransportBytesReceived(result->bytesTransferred);
            Raise();
        } else if (result->status == NdStatus::Cancelled) {
            // On a live connection a cancelled receive is posted again, or the slot would be lost;
            // once disconnected it is left alone.
            if (IsConnected() && !PostReceive(slot)) Fail();
        } else {
            Fail();
        }
    } else if (size_t slot = indexIn(transmissionResults); slot != SIZE_MAX) {
        if (success)
            tevra::AddTransportBytesSent(result->bytesTransferred);
        else
            Fail();
        ReleaseClaim(slot);
    } else if (indexIn(markerWriteResults) != SIZE_MAX) {
        if (success)
            tevra::AddTransportBytesSent(result->bytesTransferred);
        else
            Fail();
    } else if (result == &descriptorReceiveResult) {
        if (!success || result->bytesTransferred != sizeof(NdMemoryWindowDescriptor)) {
            Fail();
            return;
        }
        std::memcpy(&remoteDescriptor, remoteDescriptorArea, sizeof(remoteDescriptor));
        // Until this is set, ReleaseReceptionBuffer writes no markers, as it does not know where
        // they go.
        remoteDescriptorReady = true;
        tevra::AddTransportBytesReceived(result->bytesTransferred);
    } else if (result == &descriptorSendResult) {
        if (success)
            tevra::AddTransportBytesSent(result->bytesTransferred);
        else
            Fail();
    } else if (result == &bindResult) {
        if (!success) Fail();
    }
}

// Two gates: slotClaimed settles races between local callers, then the flag word must change from
// free to used. If the flag is not free, the claim is undone so that the slot can be tried again
// later.
bool NetworkDirectConnection::TryClaim(size_t slot)
{
    bool unclaimed = false;
    if (!slotClaimed[slot].compare_exchange_strong(unclaimed, true)) return false;
    uint32_t free = FreeFlag;
    if (SlotFlag(slot).compare_exchange_strong(free, UsedFlag)) return true;
    slotClaimed[slot].store(false);
    return false;
}

void NetworkDirectConnection::ReleaseClaim(size_t slot)
{
    // The flag goes first. With the claim cleared first, another caller could take the slot and
    // mark it used, and this store would then wrongly mark it free.
    SlotFlag(slot).store(FreeFlag);
    slotClaimed[slot].store(false);
}

// The size is not looked at, since every slot has the same capacity and Send checks the size.
// Without wait the slots are scanned once.
TransmissionBuffer* NetworkDirectConnection::AllocateTransmissionBuffer(size_t, bool wait)
{
    while (IsConnected()) {
        uint64_t seen = SignalCount();
        {
            SlimLockGuard guard(completionLock);
            ProcessCompletions();
        }
        if (!IsConnected()) break;
        for (size_t slot = 0; slot < transmissionCount; ++slot)
            if (TryClaim(slot)) return &transmissionBuffers[slot];
        if (!wait) break;
        WaitForSignal(seen, SignalWaitStepMs);
    }
    return nullptr;
}

bool NetworkDirectConnection::Send(TransmissionBuffer* buffer, size_t size, bool frameEnd)
{
    auto* view = static_cast<TransmissionBufferImpl*>(buffer);
    // Only a pointer into this connection's own array is accepted; its index is the slot number.
    if (!buffer || transmissionBuffers.empty() || view < transmissionBuffers.data() ||
        view >= transmissionBuffers.data() + transmissionBuffers.size())
        return false;
    size_t slot = size_t(view - transmissionBuffers.data());
    // A buffer whose claim is already given back, for instance after a rejected size, is refused.
    if (!slotClaimed[slot].load()) return false;
    if (size == 0 || size > transmissionMaxBytes || !IsConnected()) {
        ReleaseClaim(slot);
        return false;
    }
    // The peer's first posted receive expects the descriptor, so nothing may be sent before it.
    // The count is tested and raised without a lock, which relies on one thread sending at a time.
    if (sendCount == 0) {
        descriptorSendResult = {};
        NdScatterGather descriptorEntry{localDescriptor, sizeof(NdMemoryWindowDescriptor), regionHandle};
        if (!endpoint->Send(&descriptorSendResult, descriptorEntry)) {
            Fail();
            ReleaseClaim(slot);
            return false;
        }
    }
    transmissionResults[slot] = {};
    transmissionEntries[slot].length = uint32_t(size + SlotFramingBytes);
    // Byte 4, right after the flag offset, carries the end of frame; Receive reads it there.
    transmissionSlots[slot][4] = std::byte{frameEnd ? uint8_t(1) : uint8_t(0)};
    if (!endpoint->Send(&transmissionResults[slot], transmissionEntries[slot])) {
        Fail();
        ReleaseClaim(slot);
        return false;
    }
    // The slot stays claimed until its send has finished.
    ++sendCount;
    return true;
}

ReceptionBuffer* NetworkDirectConnection::Receive(bool wait, bool* frameEnd)
{
    while (IsConnected()) {
        uint64_t seen = SignalCount();
        {
            SlimLockGuard guard(completionLock);
            ProcessCompletions();
            // Messages still in readySlots when the connection has gone are not handed out.
            if (!IsConnected()) break;
            int32_t slot = 0;
            if (readySlots.Pop(slot)) {
                ReceptionBufferImpl& buffer = receiveBuffers[size_t(slot)];
                // Cannot wrap below zero: HandleResult queues no slot with fewer bytes than the
                // framing. A message of framing alone gives size 0.
                buffer.size = receiveResults[size_t(slot)].bytesTransferred - SlotFramingBytes;
                receiveHandedOut[size_t(slot)] = 1;
                if (frameEnd) *frameEnd = receiveSlots[size_t(slot)][4] != std::byte{0};
                return &buffer;
            }
        }
        if (!wait) break;
        WaitForSignal(seen, SignalWaitStepMs);
    }
    return nullptr;
}

bool NetworkDirectConnection::ReleaseReceptionBuffer(ReceptionBuffer* buffer)
{
    if (!buffer) return true;
    auto* view = static_cast<ReceptionBufferImpl*>(buffer);
    if (receiveBuffers.empty() || view < receiveBuffers.data() || view >= receiveBuffers.data() + receiveBuffers.size())
        return false;
    size_t slot = size_t(view - receiveBuffers.data());
    bool descriptorReady = false;
    NdMemoryWindowDescriptor descriptor{};
    {
        SlimLockGuard guard(completionLock);
        // Refuses a second release, which would post the same slot twice.
        if (!receiveHandedOut[slot]) return false;
        receiveHandedOut[slot] = 0;
        // Copied under the lock, because a thread draining completions may be storing the
        // descriptor.
        descriptorReady = remoteDescriptorReady;
        descriptor = remoteDescriptor;
    }
    // The flag offset is the peer's: the provider keeps the marker write inside the peer's window.
    uint32_t flagOffset = 0;
    // Read before the slot is posted again, as the next message may overwrite it.
    tevra::ByteReader(receiveSlots[slot], sizeof(flagOffset)).Read(flagOffset);
    if (!IsConnected()) return true;
    // Posting comes before the marker: the marker may let the peer send at once, and that message
    // needs a receive waiting for it.
    if (!PostReceive(slot)) {
        Fail();
        return false;
    }
    if (descriptorReady) {
        markerWriteResults[slot] = {};
        if (!endpoint->Write(&markerWriteResults[slot], markerEntry, descriptor, flagOffset)) Fail();
    }
    return true;
}

}  // namespace CloudTransportLayer
