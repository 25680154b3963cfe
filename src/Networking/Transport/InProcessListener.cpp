#include "Networking/Transport/InProcessListener.h"

#include "Networking/Transport/InProcessAdapter.h"
#include "Networking/Transport/InProcessConnection.h"

#include <windows.h>

namespace CloudTransportLayer {
namespace {

// The destructor waits this long for accepts that Close woke; a thread that the process killed inside Accept
// never comes back, so the wait is bounded.
constexpr ULONGLONG AcceptsEndWaitMs = 5000;

}  // namespace

InProcessListener::InProcessListener(InProcessAdapter* adapter) : adapter(adapter) {}

InProcessListener::~InProcessListener()
{
    Close();
    ULONGLONG deadline = GetTickCount64() + AcceptsEndWaitMs;
    while (activeAccepts.load() > 0 && GetTickCount64() < deadline) Sleep(1);
    // The pending server ends go with the queue; their client ends see the pair broken.
}

NetworkConnection* InProcessListener::Accept()
{
    ++activeAccepts;
    std::unique_ptr<InProcessConnection> serverEnd;
    {
        SlimLockGuard guard(lock);
        while (!closed && pending.Empty()) pairPending.Wait(lock);
        if (!closed) pending.Pop(serverEnd);
    }
    --activeAccepts;
    return serverEnd.release();
}

void InProcessListener::Close()
{
    {
        SlimLockGuard guard(lock);
        closed = true;
    }
    pairPending.WakeAll();
}

NetworkAdapter* InProcessListener::GetAdapter()
{
    return adapter;
}

bool InProcessListener::AddPending(std::unique_ptr<InProcessConnection> serverEnd)
{
    {
        SlimLockGuard guard(lock);
        if (closed || !pending.Push(std::move(serverEnd))) return false;
    }
    pairPending.WakeOne();
    return true;
}

}  // namespace CloudTransportLayer
