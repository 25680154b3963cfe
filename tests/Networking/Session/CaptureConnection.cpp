/*
 * Plays a session transport in memory: messages given to Queue come out of Receive in order, and
 * what Send accepts is kept for Sent to copy out. One mutex guards both directions and one
 * condition variable serves the waiters of both, so each wait checks its own predicate. Buffers
 * pass to the caller as raw pointers and are deleted by ReleaseReceptionBuffer or Send.
 */
#include "Networking/Session/CaptureConnection.h"

#include <algorithm>
#include <chrono>

namespace tests {

// Implements both buffer interfaces, so a pointer to either base can be cast back to this type
// before its bytes are used or deleted.
class CaptureConnection::Buffer : public CloudTransportLayer::ReceptionBuffer,
                                  public CloudTransportLayer::TransmissionBuffer {
public:
    explicit Buffer(Bytes bytes) : bytes(std::move(bytes)) {}
    ~Buffer() override = default;
    void* GetData(uint64_t* size) override
    {
        *size = bytes.size();
        return bytes.data();
    }
    Bytes bytes;
};

CaptureConnection::~CaptureConnection() = default;

void CaptureConnection::Queue(Bytes message, bool frameEnd)
{
    std::lock_guard<std::mutex> lock(mutex);
    inbound.push_back({std::move(message), frameEnd});
    changed.notify_all();
}

void CaptureConnection::Break()
{
    std::lock_guard<std::mutex> lock(mutex);
    broken = true;
    changed.notify_all();
}

std::vector<CaptureConnection::SentMessage> CaptureConnection::Sent()
{
    std::lock_guard<std::mutex> lock(mutex);
    return sent;
}

size_t CaptureConnection::CreditWaits()
{
    std::lock_guard<std::mutex> lock(mutex);
    return creditWaits;
}

void CaptureConnection::LimitTransmission(size_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    transmissionLimit = bytes;
}

void CaptureConnection::RefuseSends()
{
    std::lock_guard<std::mutex> lock(mutex);
    refuse = true;
}

bool CaptureConnection::WaitForSent(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Also wakes for Queue and Break; false means the time ran out with fewer than count messages
    // sent.
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return sent.size() >= count; });
}

bool CaptureConnection::IsConnected()
{
    std::lock_guard<std::mutex> lock(mutex);
    return !broken;
}

CloudTransportLayer::ReceptionBuffer* CaptureConnection::Receive(bool wait, bool* frameEnd)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (wait) changed.wait(lock, [&] { return broken || !inbound.empty(); });
    // A break wins over queued messages: with two still waiting, Receive returns null.
    if (broken || inbound.empty()) return nullptr;
    SentMessage message = std::move(inbound.front());
    inbound.pop_front();
    if (frameEnd) *frameEnd = message.frameEnd;
    ++outstanding;
    return new Buffer(std::move(message.message));
}

bool CaptureConnection::ReleaseReceptionBuffer(CloudTransportLayer::ReceptionBuffer* buffer)
{
    if (!buffer) return true;
    std::lock_guard<std::mutex> lock(mutex);
    // A release with no matching Receive takes the count below zero and is recorded as stray.
    if (--outstanding < 0) ++strayBuffers;
    delete static_cast<Buffer*>(buffer);
    return true;
}

CloudTransportLayer::TransmissionBuffer* CaptureConnection::AllocateTransmissionBuffer(size_t size, bool)
{
    std::lock_guard<std::mutex> lock(mutex);
    // May be shorter than asked: under a limit of 1000, a request for 4096 gets 1000 bytes, as
    // GetData reports.
    return new Buffer(Bytes(std::min(size, transmissionLimit)));
}

bool CaptureConnection::Send(CloudTransportLayer::TransmissionBuffer* buffer, size_t size, bool frameEnd)
{
    auto* owned = static_cast<Buffer*>(buffer);
    std::lock_guard<std::mutex> lock(mutex);
    bool accepted = !refuse && !broken && size > 0 && size <= owned->bytes.size();
    if (accepted) {
        owned->bytes.resize(size);
        sent.push_back({std::move(owned->bytes), frameEnd});
        changed.notify_all();
    }
    // The buffer is consumed even when the send is refused, so the caller must not touch it again.
    delete owned;
    return accepted;
}

// Counts the call and returns without blocking.
void CaptureConnection::WaitForSendCredit()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++creditWaits;
}

}  // namespace tests
