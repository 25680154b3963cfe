#include "Networking/Transport/TcpConnection.h"

#include "Common/Utility/DebugPrint.h"
#include "Networking/Transport/TcpChannel.h"

#include <log4cplus/config.hxx>

#include <ws2tcpip.h>

#include <new>

namespace CloudTransportLayer {
namespace {

// The connection waits this long for its threads; one that takes longer ends by itself later.
constexpr DWORD ThreadsJoinMs = 1000;

// Nagle off, so that pings, pongs and the ends of frames leave at once; a receive buffer as large as a normal
// message. The send buffer keeps the system's size: the transmission thread's sends block, and with no buffer a
// blocking send waits for every acknowledgement (under Wine 8 MiB then take seconds instead of milliseconds).
void SetSocketOptions(SOCKET socket)
{
    BOOL noDelay = TRUE;
    int receiveBuffer = 0x800000;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof(receiveBuffer));
}

}  // namespace

TcpConnection::TcpConnection(NetworkAdapter* adapter, SocketHandle socket, const NetworkAdapterLimits& limits)
    : adapter(adapter), limits(limits)
{
    SetSocketOptions(socket.Get());
    channel = std::make_shared<TcpChannel>(std::move(socket));
    receptionThread = StartThread(ReceptionThreadMain);
    transmissionThread = StartThread(TransmissionThreadMain);
}

TcpConnection::~TcpConnection()
{
    channel->Shutdown();
    HANDLE threads[2];
    DWORD count = 0;
    if (receptionThread) threads[count++] = receptionThread.Get();
    if (transmissionThread) threads[count++] = transmissionThread.Get();
    if (count > 0) WaitForMultipleObjects(count, threads, TRUE, ThreadsJoinMs);
}

ScopedHandle TcpConnection::StartThread(LPTHREAD_START_ROUTINE body)
{
    auto threadReference = std::make_unique<std::shared_ptr<TcpChannel>>(channel);
    ScopedHandle thread(CreateThread(nullptr, 0, body, threadReference.get(), 0, nullptr));
    if (thread)
        threadReference.release();
    else
        channel->Fail();
    return thread;
}

DWORD WINAPI TcpConnection::ReceptionThreadMain(void* parameter)
{
    std::unique_ptr<std::shared_ptr<TcpChannel>> channel(static_cast<std::shared_ptr<TcpChannel>*>(parameter));
    tevra::SetThreadName("Tevra Reception Thread");
    try {
        (*channel)->ReceiveLoop();
    } catch (...) {
        (*channel)->Fail();
    }
    channel.reset();
    log4cplus::threadCleanup();
    return 0;
}

DWORD WINAPI TcpConnection::TransmissionThreadMain(void* parameter)
{
    std::unique_ptr<std::shared_ptr<TcpChannel>> channel(static_cast<std::shared_ptr<TcpChannel>*>(parameter));
    tevra::SetThreadName("Tevra Transmission Thread");
    try {
        (*channel)->TransmitLoop();
    } catch (...) {
        (*channel)->Fail();
    }
    channel.reset();
    log4cplus::threadCleanup();
    return 0;
}

bool TcpConnection::IsConnected()
{
    return channel->IsConnected();
}

ReceptionBuffer* TcpConnection::Receive(bool wait, bool* frameEnd)
{
    InboundMessage* message = channel->Receive(wait);
    if (message && frameEnd) *frameEnd = message->header.EndsFrame();
    return message;
}

bool TcpConnection::ReleaseReceptionBuffer(ReceptionBuffer* buffer)
{
    if (buffer) static_cast<InboundMessage*>(buffer)->Destroy();
    return true;
}

double TcpConnection::GetLatencyMs()
{
    return channel->LatencySeconds() * 1000.0;
}

TransmissionBuffer* TcpConnection::AllocateTransmissionBuffer(size_t size, bool)
{
    return OutboundMessage::Create(size);
}

bool TcpConnection::Send(TransmissionBuffer* buffer, size_t size, bool frameEnd)
{
    if (!buffer) return false;
    auto* message = static_cast<OutboundMessage*>(buffer);
    if (size == 0 || size > message->capacity || size > MaxTcpMessageBytes) {
        message->Destroy();
        return false;
    }
    message->header = {static_cast<uint32_t>(size), frameEnd ? TcpFrameMessageFrameEnd : TcpFrameMessage};
    return channel->Transmit(message);
}

void TcpConnection::WaitForSendCredit()
{
    channel->WaitForSendCredit();
}

bool TcpConnection::SendPing()
{
    return channel->SendPing();
}

}  // namespace CloudTransportLayer
