#include "Networking/Transport/InProcessAdapter.h"

#include "Networking/Transport/AdapterFactory.h"
#include "Networking/Transport/InProcessConnection.h"
#include "Utility/PropertyStore.h"

#include <algorithm>
#include <memory>
#include <new>

namespace CloudTransportLayer {

NetworkConnection* InProcessAdapter::Connect(const char*, uint16_t)
{
    try {
        // Read for every pair, so that each end starts with the frames that the renderer may lag behind.
        int64_t credits = std::max(0, tevra::GetIntProperty("Cloud.Local.MaxRenderingFrames", 3));
        auto pair = std::make_shared<InProcessPair>(credits);
        auto clientEnd = std::make_unique<InProcessConnection>(this, pair, 0);
        auto serverEnd = std::make_unique<InProcessConnection>(this, pair, 1);
        if (!listener.AddPending(serverEnd.get())) return nullptr;
        serverEnd.release();
        return clientEnd.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

NetworkConnectionListener* InProcessAdapter::Listen(uint16_t)
{
    return &listener;
}

NetworkAdapter* CreateInProcessAdapter()
{
    return new (std::nothrow) InProcessAdapter;
}

}  // namespace CloudTransportLayer
