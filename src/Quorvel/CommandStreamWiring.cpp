#include "Quorvel/CommandStreamWiring.h"

#include "Audio/GamePortServer.h"
#include "Input/GameWindow.h"
#include "Networking/ClientSession/ClientSessionSeams.h"
#include "Networking/Launcher/LauncherClient.h"
#include "Networking/Launcher/PropertyObserver.h"
#include "Networking/Transport/MessageMemory.h"
#include "Rendering/CommandBuffer/CommandBufferPool.h"
#include "Rendering/DXGI/DXGISwapChainProxy.h"
#include "Rendering/LocalRenderer/LocalRenderer.h"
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

// Hands the launcher's property changes to the game's session, which knows nothing of the launcher client.
class SessionPropertyObserver : public CloudProperties::PropertyObserver {
public:
    void OnPropertyChanged(const char* dottedKey) override
    {
        if (PropertyChangedFunction told = callback) told(dottedKey);
    }
    PropertyChangedFunction callback = nullptr;
};

SessionPropertyObserver SessionObserver;

bool WatchLauncherProperties(PropertyChangedFunction callback)
{
    SessionObserver.callback = callback;
    return AddPropertyObserver(&SessionObserver);
}

void UnwatchLauncherProperties(PropertyChangedFunction)
{
    RemovePropertyObserver(&SessionObserver);
}

// The local renderer of local mode, made on the game's first command and never destroyed: its threads run until the
// process ends, and at detach the game's session, logging and properties are gone before any static destructor.
CloudSessionLayer::EventListener* CreateLocalRenderer()
{
    static LocalRenderer* const renderer = new LocalRenderer();
    return renderer;
}

uint32_t TakePendingMeasure()
{
    return GamePortServer::Instance().TakePendingMeasure();
}

}  // namespace

void WireCommandStream()
{
    CloudTransportLayer::SetMessageAllocator({AllocateFromPool, FreeToPool});
    ClientSessionSeams seams;
    seams.deliverProxyReply = DeliverProxyReply;
    seams.createLocalRenderer = CreateLocalRenderer;
    seams.watchLauncherProperties = WatchLauncherProperties;
    seams.unwatchLauncherProperties = UnwatchLauncherProperties;
    SetClientSessionSeams(seams);
    // The first swap chain's window receives the player's input; Present forwards the player's measure value.
    ConnectSwapChains({SubclassGameWindow, TakePendingMeasure});
}

}  // namespace tevra
