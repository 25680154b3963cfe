#pragma once
// The game's sender: a first-in first-out queue of finished command blocks and one thread, "Tevra CommandBuffer
// Sender Thread", that compresses and sends them through the session, in order and one at a time, and returns their
// memory to the pool. So a game thread's flush costs a queue push, not a compression and a network send.
//
// Handing a block over costs a lock and, when the thread sleeps, a condition-variable wake: no kernel object, since
// in local mode a block holds only a few dozen draws. The transports send from threads of their own, so the sender
// needs no alertable waits.

#include "Rendering/CommandBuffer/CommandBufferPool.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace tevra {

class SessionConnection;

class CloudCommandBufferSender {
public:
    // Heap blocks in use above which Enqueue waits while earlier blocks are still unsent.
    static constexpr int64_t BackPressureBytes = 0x10000000;

    CloudCommandBufferSender(SessionConnection* session, CommandBufferPool& pool);
    // Stops the thread and waits a bounded time for it; the blocks still queued go back to the pool unsent.
    ~CloudCommandBufferSender();
    CloudCommandBufferSender(const CloudCommandBufferSender&) = delete;
    CloudCommandBufferSender& operator=(const CloudCommandBufferSender&) = delete;

    // Takes over a finished block of size bytes from the pool. The first call starts the thread. Returns whether
    // the thread is running; the block is queued either way.
    bool Enqueue(void* block, size_t size, bool frameEnd);

    // At process exit, when the thread has been killed and nothing may be waited for or freed: the thread, if it
    // still runs, stops at its next wake-up, and the queue is left to the ending process.
    void StopAtExit();

    bool IsRunning() const;
    // True when no thread was started or it has ended (as every other thread has at process exit); only then is
    // nothing of the session in use by it.
    bool ThreadEnded() const;

private:
    struct SendRequest {
        void* block;
        size_t size;
        bool frameEnd;
    };

    // What the thread uses; it keeps its own reference, so a sender destroyed while the thread is still in a send
    // frees nothing under it.
    struct Shared {
        SessionConnection* session = nullptr;
        CommandBufferPool* pool = nullptr;
        std::atomic<bool> running{false};
        SRWLOCK lock = SRWLOCK_INIT;
        CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
        bool sleeping = false;
        // A ring that grows and never shrinks, so that steady sending allocates nothing.
        std::vector<SendRequest> pendingRequests;
        size_t head = 0;
        size_t count = 0;

        bool Push(const SendRequest& request);
        bool Pop(SendRequest& request);
        bool HasPending();
    };

    static DWORD WINAPI ThreadMain(void* parameter);
    static void Run(Shared& state);
    void FreeQueued();

    std::shared_ptr<Shared> shared;
    bool started = false;  // only the first Enqueue starts the thread; there is one sender per process
    HANDLE thread = nullptr;
};

}  // namespace tevra
