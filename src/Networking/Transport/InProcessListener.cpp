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

InProcessListener::~InProcessListener()
{
    Close();
    ULONGLONG deadline = GetTickCount64() + AcceptsEndWaitMs;
    while (activeAccepts.load() > 0 && GetTickCount64() < deadline) Sleep(1);
    InProcessConnection* serverEnd = nullptr;
    while (pending.Pop(serverEnd)) delete serverEnd;
}

NetworkConnection* InProcessListener::Accept()
{
    ++activeAccepts;
    InProcessConnection* serverEnd = nullptr;
    {
        SlimLockGuard guard(lock);
        while (!closed && pending.Empty()) pairPending.Wait(lock);
        if (!closed) pending.Pop(serverEnd);
    }
    --activeAccepts;
    return serverEnd;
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

bool InProcessListener::AddPending(InProcessConnection* serverEnd)
{
    {
        SlimLockGuard guard(lock);
        if (closed || !pending.Push(serverEnd)) return false;
    }
    pairPending.WakeOne();
    return true;
}

}  // namespace CloudTransportLayer
