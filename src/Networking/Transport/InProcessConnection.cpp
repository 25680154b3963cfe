/*
 * Sending moves the filled array into the peer's inbound queue, and the peer's release moves it on
 * to the sender's freeArrays, where a later AllocateTransmissionBuffer picks it up. The calls
 * ignore the buffer pointer they are given and work on the end's single txBuffer or rxBuffer,
 * whose holdsMessage flag tells whether a message is in hand. So an allocation must come before
 * each send, and a release before the next message can be read. Credits run beside this: SendPing
 * raises the peer's count, WaitForSendCredit lowers its own.
 */
#include "Networking/Transport/InProcessConnection.h"

#include <exception>
#include <utility>

namespace CloudTransportLayer {

InProcessConnection::InProcessConnection(NetworkAdapter* adapter, std::shared_ptr<InProcessPair> pair, int side)
    : adapter(adapter), pair(std::move(pair)), side(side)
{
}

InProcessConnection::~InProcessConnection()
{
    pair->Break();
}

bool InProcessConnection::IsConnected()
{
    return !pair->IsBroken();
}

ReceptionBuffer* InProcessConnection::Receive(bool wait, bool* frameEnd)
{
    InProcessPair::Side& own = Own();
    {
        SlimLockGuard guard(own.rxLock);
        // A message received and not yet released is handed out again.
        if (!rxBuffer.holdsMessage) {
            while (wait && own.inbound.Empty() && !pair->IsBroken()) own.inboundReady.Wait(own.rxLock);
            // Once the pair is broken, messages still queued are not delivered; one already held
            // in rxBuffer is.
            if (pair->IsBroken() || !own.inbound.Pop(rxBuffer.message)) return nullptr;
            rxBuffer.holdsMessage = true;
        }
        if (frameEnd) *frameEnd = rxBuffer.message.frameEnd;
    }
    return &rxBuffer;
}

bool InProcessConnection::ReleaseReceptionBuffer(ReceptionBuffer*)
{
    InProcessMessage message;
    {
        SlimLockGuard guard(Own().rxLock);
        if (!rxBuffer.holdsMessage) return true;
        message = std::move(rxBuffer.message);
        rxBuffer.message = {};
        rxBuffer.holdsMessage = false;
    }
    // The array goes back to the peer's transmission side; with the pair broken it is simply freed.
    if (pair->IsBroken()) return true;
    InProcessPair::Side& peer = Peer();
    SlimLockGuard guard(peer.txLock);
    peer.freeArrays.Push(std::move(message));
    return true;
}

TransmissionBuffer* InProcessConnection::AllocateTransmissionBuffer(size_t size, bool)
{
    InProcessPair::Side& own = Own();
    SlimLockGuard guard(own.txLock);
    // A second call without a Send in between gets the same message again, resized.
    if (!txBuffer.holdsMessage) {
        if (!own.freeArrays.Pop(txBuffer.message)) txBuffer.message = {};
        txBuffer.holdsMessage = true;
    }
    try {
        // A reused array keeps whatever it held until the caller overwrites it.
        txBuffer.message.bytes.resize(size);
    } catch (const std::exception&) {
        // The message stays held, so a later call tries the resize again on the same array.
        return nullptr;
    }
    return &txBuffer;
}

bool InProcessConnection::Send(TransmissionBuffer*, size_t size, bool frameEnd)
{
    InProcessPair::Side& own = Own();
    InProcessMessage message;
    {
        SlimLockGuard guard(own.txLock);
        if (!txBuffer.holdsMessage) return false;
        message = std::move(txBuffer.message);
        txBuffer.message = {};
        txBuffer.holdsMessage = false;
        if (size == 0 || size > message.bytes.size()) {
            own.freeArrays.Push(std::move(message));
            return false;
        }
    }
    // Cuts the array to what was really written: 4096 bytes allocated and 100 sent reach the peer
    // as 100.
    message.bytes.resize(size);
    message.frameEnd = frameEnd;
    if (pair->IsBroken()) return false;
    InProcessPair::Side& peer = Peer();
    {
        SlimLockGuard guard(peer.rxLock);
        if (!peer.inbound.Push(std::move(message))) return false;
    }
    peer.inboundReady.WakeOne();
    return true;
}

void InProcessConnection::WaitForSendCredit()
{
    InProcessPair::Side& own = Own();
    SlimLockGuard guard(own.creditLock);
    while (own.credits == 0 && !pair->IsBroken()) own.creditGiven.Wait(own.creditLock);
    // A wait ended by the break takes no credit, so the count cannot fall below 0.
    if (!pair->IsBroken()) --own.credits;
}

bool InProcessConnection::SendPing()
{
    if (pair->IsBroken()) return false;
    InProcessPair::Side& peer = Peer();
    {
        SlimLockGuard guard(peer.creditLock);
        // At MaxCredits the ping adds nothing but still counts as sent.
        if (peer.credits < InProcessPair::MaxCredits) ++peer.credits;
    }
    peer.creditGiven.WakeOne();
    return true;
}

}  // namespace CloudTransportLayer
