/*
 * Finished blocks pass through a ring guarded by one lock: Enqueue pushes, and Run, on its own
 * thread, pops a block, sends it with the lock released and frees it. The running flag is set
 * before the thread starts and, once cleared, is not set again. Queue and flags live in a state
 * that the sender and the thread own jointly.
 */
#include "Rendering/CommandBuffer/CloudCommandBufferSender.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/DebugPrint.h"
#include "Networking/Session/SessionConnection.h"

#include <log4cplus/config.hxx>

#include <new>

namespace tevra {

namespace {

// Also bounds how long StopAtExit, which clears running without a wake, goes unnoticed by a
// sleeping thread.
constexpr DWORD IdleWaitMs = 100;
constexpr DWORD StopTimeoutMs = 10000;
constexpr size_t InitialQueueCapacity = 256;

}  // namespace

bool CloudCommandBufferSender::Shared::Push(const SendRequest& request)
{
    if (count == pendingRequests.size()) {
        try {
            std::vector<SendRequest> grown(pendingRequests.empty() ? InitialQueueCapacity : pendingRequests.size() * 2);
            // Unrolls the ring, as its slots depend on the size: full at 256 with head 250, the
            // entry in slot 250 goes to 0 and the one in slot 0 to 6. If memory runs out, the old
            // ring is still intact.
            for (size_t i = 0; i < count; ++i) grown[i] = pendingRequests[(head + i) % pendingRequests.size()];
            pendingRequests.swap(grown);
            head = 0;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    pendingRequests[(head + count) % pendingRequests.size()] = request;
    ++count;
    return true;
}

bool CloudCommandBufferSender::Shared::Pop(SendRequest& request)
{
    if (count == 0) return false;
    request = pendingRequests[head];
    head = (head + 1) % pendingRequests.size();
    --count;
    return true;
}

bool CloudCommandBufferSender::Shared::HasPending()
{
    AcquireSRWLockShared(&lock);
    bool pending = count > 0;
    ReleaseSRWLockShared(&lock);
    return pending;
}

CloudCommandBufferSender::CloudCommandBufferSender(SessionConnection* session, CommandBufferPool& pool)
    : shared(std::make_shared<Shared>())
{
    shared->session = session;
    shared->pool = &pool;
}

// The thread tests running and falls asleep under the lock, so a wake given under it cannot slip
// in between. A block already popped is left to the thread; FreeQueued takes the rest.
CloudCommandBufferSender::~CloudCommandBufferSender()
{
    shared->running.store(false);
    AcquireSRWLockExclusive(&shared->lock);
    WakeAllConditionVariable(&shared->wake);
    ReleaseSRWLockExclusive(&shared->lock);
    if (thread) {
        WaitForSingleObject(thread, StopTimeoutMs);
        CloseHandle(thread);
    }
    FreeQueued();
}

void CloudCommandBufferSender::FreeQueued()
{
    AcquireSRWLockExclusive(&shared->lock);
    SendRequest request{};
    while (shared->Pop(request)) shared->pool->Free(request.block);
    ReleaseSRWLockExclusive(&shared->lock);
}

void CloudCommandBufferSender::StopAtExit()
{
    shared->running.store(false);
}

bool CloudCommandBufferSender::IsRunning() const
{
    return shared->running.load();
}

bool CloudCommandBufferSender::ThreadEnded() const
{
    return !thread || WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}

// Calls must not overlap, as started has no guard here; CloudClientCommandBuffer calls it under
// its own lock. On false the block is either freed, when the ring could not grow, or queued with
// no running thread.
bool CloudCommandBufferSender::Enqueue(void* block, size_t size, bool frameEnd)
{
    if (!started) {
        started = true;
        shared->running.store(true);
        // A heap copy carries the shared ownership through the thread's void pointer; ThreadMain
        // deletes it, or the lines below do if no thread starts.
        auto* reference = new (std::nothrow) std::shared_ptr<Shared>(shared);
        if (reference) thread = CreateThread(nullptr, 0, ThreadMain, reference, 0, nullptr);
        if (!thread) {
            delete reference;
            shared->running.store(false);
        }
    }

    // Throttles writers while large heap blocks pile up faster than they are sent; the block in hand is counted
    // too, so the wait ends once the earlier ones are gone.
    while (shared->pool->HeapBytesInUse() > BackPressureBytes && shared->running.load() && shared->HasPending()) {
        SwitchToThread();
    }

    AcquireSRWLockExclusive(&shared->lock);
    bool queued = shared->Push({block, size, frameEnd});
    if (shared->sleeping) WakeConditionVariable(&shared->wake);
    ReleaseSRWLockExclusive(&shared->lock);
    if (!queued) {
        shared->pool->Free(block);
        return false;
    }
    return shared->running.load();
}

DWORD WINAPI CloudCommandBufferSender::ThreadMain(void* parameter)
{
    std::unique_ptr<std::shared_ptr<Shared>> reference(static_cast<std::shared_ptr<Shared>*>(parameter));
    SetThreadName("Tevra CommandBuffer Sender Thread");
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    Run(**reference);
    log4cplus::threadCleanup();
    return 0;
}

void CloudCommandBufferSender::Run(Shared& state)
{
    for (;;) {
        SendRequest request{};
        AcquireSRWLockExclusive(&state.lock);
        // running is tested at every wake-up: a stopped sender sends nothing more, and what is queued stays queued.
        while (state.count == 0 && state.running.load()) {
            state.sleeping = true;
            SleepConditionVariableSRW(&state.wake, &state.lock, IdleWaitMs, 0);
            state.sleeping = false;
        }
        if (!state.running.load()) {
            ReleaseSRWLockExclusive(&state.lock);
            return;
        }
        // Cannot fail: with running still set, the wait above ended because something was queued.
        state.Pop(request);
        ReleaseSRWLockExclusive(&state.lock);

        if (!state.session->Send(request.block, request.size, request.frameEnd)) {
            state.running.store(false);
            CLOUD_FATAL(L"Cannot send buffer. Exiting.");
        }
        state.pool->Free(request.block);
    }
}

}  // namespace tevra
