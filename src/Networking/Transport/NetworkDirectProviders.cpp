/*
 * Keeps the process-wide list of RDMA providers behind one lock, replaced whole and read as a
 * copy.
 */
#include "Networking/Transport/NetworkDirectProvider.h"
#include "Networking/Transport/SlimLock.h"

namespace CloudTransportLayer {
namespace {

SlimLock providersLock;
std::vector<std::shared_ptr<NdProvider>> registeredProviders;

}  // namespace

void SetNetworkDirectProviders(std::vector<std::shared_ptr<NdProvider>> providers)
{
    SlimLockGuard guard(providersLock);
    // The old list leaves in the parameter, which outlives the guard, so providers released here
    // are destroyed outside the lock.
    registeredProviders.swap(providers);
}

std::vector<std::shared_ptr<NdProvider>> GetNetworkDirectProviders()
{
    SlimLockGuard guard(providersLock);
    return registeredProviders;
}

}  // namespace CloudTransportLayer
