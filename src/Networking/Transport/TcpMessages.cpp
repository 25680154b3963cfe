#include "Networking/Transport/MessageMemory.h"
#include "Networking/Transport/TcpConnection.h"

#include <new>

namespace CloudTransportLayer {

TcpConnection::InboundMessage* TcpConnection::InboundMessage::Create(const TcpFrameHeader& header)
{
    void* block = AllocateMessageMemory(sizeof(InboundMessage) + size_t{header.size});
    return block ? new (block) InboundMessage(header) : nullptr;
}

void TcpConnection::InboundMessage::Destroy()
{
    this->~InboundMessage();
    FreeMessageMemory(this);
}

void* TcpConnection::InboundMessage::GetData(uint64_t* size)
{
    if (size) *size = payloadSize;
    return Payload();
}

TcpConnection::OutboundMessage* TcpConnection::OutboundMessage::Create(size_t capacity)
{
    if (capacity > SIZE_MAX - sizeof(OutboundMessage)) return nullptr;
    void* block = AllocateMessageMemory(sizeof(OutboundMessage) + capacity);
    return block ? new (block) OutboundMessage(capacity) : nullptr;
}

void TcpConnection::OutboundMessage::Destroy()
{
    this->~OutboundMessage();
    FreeMessageMemory(this);
}

void* TcpConnection::OutboundMessage::GetData(uint64_t* size)
{
    if (size) *size = capacity;
    return Payload();
}

}  // namespace CloudTransportLayer
