#include "Common/Networking/SocketManager.h"

#include "Common/Networking/Socket.h"
#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/ProcessExit.h"

#include <log4cplus/config.hxx>

#include <algorithm>

namespace tevra {
namespace {

LoggerHolder logger(L"Pellix.Networking.Socket");

// Guards the process's manager pointer and socket count: the manager is created and deleted under it.
SRWLOCK ManagerLock = SRWLOCK_INIT;
SocketManager* Manager = nullptr;
size_t SocketCount = 0;

// The manager lock, blocking while other threads run. At process exit every other thread has been killed, and the
// manager thread takes the lock whenever it makes or destroys a socket (each video connection): it is then tried
// for a moment only, and false means it is held by a dead thread.
bool AcquireManagerLock()
{
    if (!ProcessIsExiting()) {
        AcquireSRWLockExclusive(&ManagerLock);
        return true;
    }
    return TryFor(AloneLockWait, [] { return TryAcquireSRWLockExclusive(&ManagerLock) != FALSE; });
}

constexpr DWORD PassTimeoutMs = 100;
constexpr DWORD StopTimeoutMs = 2000;
// One wait slot holds wakeEvent.
constexpr size_t SocketSlots = MAXIMUM_WAIT_OBJECTS - 1;

}  // namespace

SocketManager* SocketManager::AddUser()
{
    AcquireSRWLockExclusive(&ManagerLock);
    SocketManager* manager = Manager;
    try {
        if (!manager) manager = Manager = new SocketManager();
    } catch (...) {
        ReleaseSRWLockExclusive(&ManagerLock);
        throw;
    }
    ++SocketCount;
    ReleaseSRWLockExclusive(&ManagerLock);
    return manager;
}

void SocketManager::RemoveUser()
{
    // Held by a dead thread: the count and the manager stay as they are, the process is ending.
    if (!AcquireManagerLock()) return;
    if (SocketCount > 0) --SocketCount;
    if (SocketCount == 0 && Manager) {
        SocketManager* retiring = Manager;
        Manager = nullptr;
        retiring->Retire();
    }
    ReleaseSRWLockExclusive(&ManagerLock);
}

SocketManager::SocketManager()
{
    waitHandles.reserve(MAXIMUM_WAIT_OBJECTS);
    waitSockets.reserve(MAXIMUM_WAIT_OBJECTS);
    scanHandles.reserve(MAXIMUM_WAIT_OBJECTS);
    scanSlots.reserve(MAXIMUM_WAIT_OBJECTS);
    // The thread's events exist before the thread does.
    wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, ThreadMain, this, 0, &threadId);
    if (!thread) TEVRA_LOG_ERROR(logger, L"Cannot start the socket manager thread: error %lu", GetLastError());
}

SocketManager::~SocketManager()
{
    if (thread) CloseHandle(thread);
    if (wakeEvent) CloseHandle(wakeEvent);
}

void SocketManager::Retire()
{
    stop.store(true);
    if (wakeEvent) SetEvent(wakeEvent);
    if (!thread) {
        delete this;
        return;
    }
    if (GetCurrentThreadId() == threadId) {
        // The last socket went away inside a callback; the thread frees the manager when its loop ends.
        retiredFromOwnThread = true;
        return;
    }
    if (WaitForSingleObject(thread, StopTimeoutMs) == WAIT_OBJECT_0) {
        delete this;
        return;
    }
    // Never killed: a thread stopped inside a callback or the heap would leave them broken for the game.
    TEVRA_LOG_WARN(logger, L"The socket manager thread did not stop within %lu ms; it ends by itself", StopTimeoutMs);
    if (handOver.exchange(true)) delete this;
}

bool SocketManager::ThreadDead() const
{
    return !thread || WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}

size_t SocketManager::OpenSlotsLeft()
{
    CriticalSectionLock guard(lock);
    size_t opened = 0;
    for (Socket* socket : sockets) opened += socket->State() != Socket::Idle && socket->event;
    return opened < SocketSlots ? SocketSlots - opened : 0;
}

void SocketManager::Register(Socket* socket)
{
    CriticalSectionLock guard(lock);
    sockets.push_back(socket);
}

void SocketManager::Unregister(Socket* socket)
{
    bool ownThread = GetCurrentThreadId() == threadId;
    // At process exit every other thread is dead (the manager thread too, unless it is the one ending the process),
    // and one of them may have died holding the lock.
    bool dead = ProcessIsExiting() || (!ownThread && ThreadDead());
    if (dead) {
        if (!lock.TryEnterFor(AloneLockWait)) return;
    } else {
        lock.Enter();
    }
    auto listed = std::find(sockets.begin(), sockets.end(), socket);
    if (listed != sockets.end()) sockets.erase(listed);
    auto forget = [socket](std::vector<Socket*>& list) {
        bool found = false;
        for (Socket*& entry : list) {
            if (entry == socket) {
                entry = nullptr;
                found = true;
            }
        }
        return found;
    };
    bool inWait = forget(waitSockets);
    forget(passSockets);
    forget(surplusSockets);
    if (wakeEvent) SetEvent(wakeEvent);
    if (ownThread) {
        // Destroyed from its own callback: the pass must not even leave the socket's lock.
        if (busy == socket) busyGone = true;
    } else if (!dead) {
        // Wait while the pass holds the socket, or waits on its event (which the destructor is about to close).
        uint64_t generation = waitGeneration;
        ++unregisterWaiters;
        while ((busy == socket || (inWait && waiting && waitGeneration == generation)) && !ThreadDead()) {
            SleepConditionVariableCS(&letGo, lock.Native(), PassTimeoutMs);
        }
        --unregisterWaiters;
    }
    lock.Leave();
}

DWORD WINAPI SocketManager::ThreadMain(void* parameter)
{
    auto* self = static_cast<SocketManager*>(parameter);
    SetThreadName("TevraSocketManager");
    while (!self->stop.load()) {
        try {
            self->Run();
        } catch (...) {
            // Out of memory while building a pass: try again rather than end the process.
            Sleep(1);
        }
    }
    log4cplus::threadCleanup();
    if (self->retiredFromOwnThread || self->handOver.exchange(true)) delete self;
    return 0;
}

void SocketManager::Run()
{
    bool tick = false;
    {
        CriticalSectionLock guard(lock);
        BuildWaitList();
        passSockets.assign(sockets.begin(), sockets.end());
        auto second = static_cast<uint32_t>(GetTickCount64() / 1000);
        if (second != lastSecond) {
            lastSecond = second;
            tick = true;
        }
        waiting = true;
    }
    if (!surplusSockets.empty()) CloseSurplus();

    auto count = static_cast<DWORD>(waitHandles.size());
    DWORD result = WaitForMultipleObjects(count, waitHandles.data(), FALSE, PassTimeoutMs);
    {
        CriticalSectionLock guard(lock);
        waiting = false;
        ++waitGeneration;
        if (unregisterWaiters) WakeAllConditionVariable(&letGo);
    }
    if (result == WAIT_FAILED) {
        Sleep(1);
        return;
    }
    // Woken for a removal (or to stop): this pass serves nothing, and the tick of this second is not sent.
    if (result == WAIT_OBJECT_0) return;

    // Every signalled socket once a pass, in slot order: the wait names the lowest, the rest are found after it, so
    // that a socket that is always signalled (a flood of datagrams, a peer that never pauses) cannot keep the sockets
    // behind it from being served. What each one does in its turn is bounded by its user.
    if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + count) {
        for (size_t slot = result - WAIT_OBJECT_0; slot != 0; slot = NextSignalled(slot + 1)) {
            if (Socket* socket = Claim(waitSockets, slot)) Serve(socket, Work::Events);
            LetGo();
        }
    }
    if (tick) {
        for (size_t i = 0; i < passSockets.size(); ++i) {
            if (Socket* socket = Claim(passSockets, i)) Serve(socket, Work::Tick);
            LetGo();
        }
    }
}

void SocketManager::BuildWaitList()
{
    waitHandles.clear();
    waitSockets.clear();
    surplusSockets.clear();
    waitHandles.push_back(wakeEvent);
    waitSockets.push_back(nullptr);

    scratch.clear();
    scratchOrders.clear();
    for (Socket* socket : sockets) {
        if (socket->State() == Socket::Idle || !socket->event) continue;
        scratch.push_back(socket);
        scratchOrders.push_back(socket->openedOrder.load(std::memory_order_relaxed));
    }
    // More than one wait can take: the oldest keep their slots, the newest are closed.
    uint64_t newestKept = UINT64_MAX;
    if (scratch.size() > SocketSlots) {
        std::vector<uint64_t> orders = scratchOrders;
        std::nth_element(orders.begin(), orders.begin() + (SocketSlots - 1), orders.end());
        newestKept = orders[SocketSlots - 1];
    }
    for (size_t i = 0; i < scratch.size(); ++i) {
        if (scratchOrders[i] <= newestKept && waitHandles.size() < MAXIMUM_WAIT_OBJECTS) {
            waitHandles.push_back(scratch[i]->event);
            waitSockets.push_back(scratch[i]);
        } else {
            surplusSockets.push_back(scratch[i]);
        }
    }
}

void SocketManager::CloseSurplus()
{
    unsigned closed = 0;
    for (size_t i = 0; i < surplusSockets.size(); ++i) {
        if (Socket* socket = Claim(surplusSockets, i)) {
            if (socket->State() != Socket::Idle) ++closed;
            Serve(socket, Work::CloseSurplus);
        }
        LetGo();
    }
    if (closed) {
        TEVRA_LOG_WARN(logger, L"More sockets are open than one wait can watch (%u slots): closed the %u newest",
                       static_cast<unsigned>(SocketSlots), closed);
    }
}

size_t SocketManager::NextSignalled(size_t from)
{
    // Under the lock, only the events of sockets still registered: Unregister needs the lock before the destructor
    // closes an event, so none of these can be closed (or reused) while it is looked at.
    CriticalSectionLock guard(lock);
    scanHandles.clear();
    scanSlots.clear();
    for (size_t slot = from; slot < waitSockets.size(); ++slot) {
        if (!waitSockets[slot]) continue;
        scanHandles.push_back(waitHandles[slot]);
        scanSlots.push_back(slot);
    }
    if (scanHandles.empty()) return 0;
    auto count = static_cast<DWORD>(scanHandles.size());
    DWORD result = WaitForMultipleObjects(count, scanHandles.data(), FALSE, 0);
    if (result >= WAIT_OBJECT_0 + count) return 0;
    return scanSlots[result - WAIT_OBJECT_0];
}

Socket* SocketManager::Claim(std::vector<Socket*>& list, size_t index)
{
    CriticalSectionLock guard(lock);
    busy = index < list.size() ? list[index] : nullptr;
    busyGone = false;
    return busy;
}

void SocketManager::LetGo()
{
    CriticalSectionLock guard(lock);
    busy = nullptr;
    if (unregisterWaiters) WakeAllConditionVariable(&letGo);
}

void SocketManager::Serve(Socket* socket, Work work)
{
    socket->lock.Enter();
    try {
        switch (work) {
        case Work::Events:
            ServeEvents(socket);
            break;
        case Work::Tick:
            socket->Notify(eSocketTick);
            break;
        case Work::CloseSurplus:
            if (socket->State() != Socket::Idle) {
                socket->CloseLocked();
                socket->Notify(eSocketClosed);
            }
            break;
        }
    } catch (...) {
        TEVRA_LOG_ERROR(logger, L"A socket callback threw an exception");
    }
    if (!busyGone) socket->lock.Leave();
}

void SocketManager::ServeEvents(Socket* socket)
{
    if (socket->socket == 0) return;
    WSANETWORKEVENTS events{};
    if (WSAEnumNetworkEvents(socket->socket, socket->event, &events) != 0) return;
    long happened = events.lNetworkEvents;
    if (happened & FD_CLOSE) {
        socket->peerClosed = true;
        if (events.iErrorCode[FD_CLOSE_BIT]) socket->lastError = static_cast<uint32_t>(events.iErrorCode[FD_CLOSE_BIT]);
    }
    if (happened & FD_WRITE) {
        // The first writable event lets queued bytes go; until then even a group send only queues.
        socket->writeBlocked = false;
        bool failed = false;
        socket->Flush(failed);
        if (!socket->datagram && socket->State() < Socket::Connected) {
            socket->state.store(Socket::Connected, std::memory_order_relaxed);
            socket->Notify(eSocketConnected);
            if (busyGone || socket->socket == 0) return;
        }
    }
    if (socket->closeReported) return;
    bool readable = (happened & (FD_READ | FD_ACCEPT)) != 0;
    bool closing = socket->peerClosed;
    if (!readable && !closing) return;

    // After a close, what is still readable goes first, as long as the user takes it; then the close, once.
    size_t before = closing && !socket->shutDown ? socket->PendingInput() : 0;
    bool deliver = false;
    if (!socket->shutDown) {
        if (socket->expectCount) {
            deliver = socket->ReceiveExpected() && socket->expectReceived == socket->expectCount;
        } else {
            deliver = readable || before > 0;
        }
    }
    if (deliver) {
        socket->Notify(eSocketReadable);
        if (busyGone || socket->socket == 0) return;
    }
    if (!closing) return;
    size_t after = socket->shutDown ? 0 : socket->PendingInput();
    if (after > 0 && after < before) {
        SetEvent(socket->event);
        return;
    }
    socket->closeReported = true;
    socket->Notify(eSocketClosed);
}

}  // namespace tevra
