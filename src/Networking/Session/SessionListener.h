#pragma once
// Accepts connections on an adapter on a thread of its own, "Tevra Listener Thread", wraps each in a
// SessionConnection and hands it to an EventListener: in local mode, the in-process adapter's server ends go to the
// local renderer. The thread lives until accepting fails or the listener is destroyed.

#include "Networking/Session/SessionEventListener.h"
#include "Networking/Transport/NetworkAdapter.h"
#include "Networking/Transport/NetworkConnectionListener.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace tevra {

class SessionListener {
public:
    // Neither the adapter nor the event listener is owned; both must outlive the listener thread.
    SessionListener(CloudTransportLayer::NetworkAdapter* adapter, CloudSessionLayer::EventListener* eventListener);
    // Stops accepting and waits a bounded time for the thread. A thread still blocked in Accept (the in-process
    // listener cannot be woken) keeps what it uses and hands nothing on when it wakes.
    ~SessionListener();
    SessionListener(const SessionListener&) = delete;
    SessionListener& operator=(const SessionListener&) = delete;

    // Listens on port 0 and starts the thread; nothing happens without an adapter or when listening fails.
    void Start();
    bool IsRunning() const;

private:
    struct Shared {
        std::atomic<bool> running{false};
        CloudTransportLayer::NetworkConnectionListener* listener = nullptr;
        CloudSessionLayer::EventListener* eventListener = nullptr;
    };
    static DWORD WINAPI ThreadMain(void* parameter);

    CloudTransportLayer::NetworkAdapter* adapter;
    std::shared_ptr<Shared> shared;
    HANDLE thread = nullptr;
};

}  // namespace tevra
