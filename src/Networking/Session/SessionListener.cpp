#include "Networking/Session/SessionListener.h"

#include "Common/Utility/DebugPrint.h"
#include "Networking/Session/SessionConnection.h"

#include <log4cplus/logger.h>

#include <new>

namespace tevra {

namespace {

constexpr DWORD StopTimeoutMs = 2000;

}  // namespace

SessionListener::SessionListener(CloudTransportLayer::NetworkAdapter* adapter,
                                 CloudSessionLayer::EventListener* eventListener)
    : adapter(adapter), shared(std::make_shared<Shared>())
{
    shared->eventListener = eventListener;
}

SessionListener::~SessionListener()
{
    if (!thread) return;
    shared->running.store(false);
    if (shared->listener) shared->listener->Close();
    WaitForSingleObject(thread, StopTimeoutMs);
    CloseHandle(thread);
}

bool SessionListener::IsRunning() const
{
    return shared->running.load();
}

void SessionListener::Start()
{
    if (!adapter || thread) return;
    shared->listener = adapter->Listen(0);
    if (!shared->listener) return;
    shared->running.store(true);
    // The thread holds its own reference, so that what it uses outlives a listener destroyed while it waits.
    auto* reference = new (std::nothrow) std::shared_ptr<Shared>(shared);
    if (reference) thread = CreateThread(nullptr, 0, ThreadMain, reference, 0, nullptr);
    if (!thread) {
        delete reference;
        shared->running.store(false);
    }
}

DWORD WINAPI SessionListener::ThreadMain(void* parameter)
{
    std::unique_ptr<std::shared_ptr<Shared>> reference(static_cast<std::shared_ptr<Shared>*>(parameter));
    Shared& state = **reference;
    SetThreadName("Tevra Listener Thread");
    try {
        while (state.running.load()) {
            CloudTransportLayer::NetworkConnection* accepted = state.listener->Accept();
            if (!accepted) break;
            auto session = std::make_unique<SessionConnection>(accepted);
            if (!state.running.load()) break;
            // A refused session is destroyed here, with its connection; the adapter is not the session's.
            if (state.eventListener) state.eventListener->OnSession(session);
        }
    } catch (...) {
        // Out of memory for a session: stop accepting rather than end the game.
    }
    log4cplus::threadCleanup();
    return 0;
}

}  // namespace tevra
