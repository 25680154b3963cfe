#pragma once
// The adapters' factories: the network adapter for a session to a remote renderer, and the process's in-process
// adapter for local mode. Both hand the adapter to the caller, who destroys it after its connections.

#include "Networking/Transport/NetworkAdapter.h"

namespace CloudTransportLayer {

// Whether CreateNetworkAdapter tries NetworkDirect first. The session layer sets it once, from
// Cloud.Session.UseNetworkDirect, before the first adapter is made.
void SetUseNetworkDirect(bool use);
bool GetUseNetworkDirect();

// NetworkDirect when it is wanted and a provider serves localAddress, else TCP; null when localAddress does not
// parse as a socket address.
NetworkAdapter* CreateNetworkAdapter(const char* localAddress);

// A new in-process adapter: its listener hands out the server ends of the pairs that its Connect makes.
NetworkAdapter* CreateInProcessAdapter();

}  // namespace CloudTransportLayer
