#include "Quorvel/CommandStreamWiring.h"

#include "Networking/ClientSession/ClientSessionSeams.h"
#include "Networking/Transport/MessageMemory.h"
#include "Rendering/CommandBuffer/CommandBufferPool.h"
#include "Rendering/ProxyObjects/DeliverProxyReply.h"

namespace tevra {

namespace {

void* AllocateFromPool(size_t size)
{
    return CommandBufferPool::Instance().Allocate(size);
}

void FreeToPool(void* block)
{
    CommandBufferPool::Instance().Free(block);
}

}  // namespace

void WireCommandStream()
{
    CloudTransportLayer::SetMessageAllocator({AllocateFromPool, FreeToPool});
    // The local renderer and the launcher client plug in here as they arrive.
    ClientSessionSeams seams;
    seams.deliverProxyReply = DeliverProxyReply;
    SetClientSessionSeams(seams);
}

}  // namespace tevra
