#pragma once
// The process's one socket thread: it waits on the network events of every opened socket, serves one of them a pass,
// and ticks every registered socket once a second. It lives from the first socket of the process to the last.
//
// What users must know: every signalled socket is served once a pass, so a callback must bound its own work (a few
// datagrams, one message) and leave the rest to the next pass; a connect that fails is not reported
// (time it out on the tick); a pass woken to drop a destroyed socket sends no tick, so that second's tick is lost.
// One wait takes 63 sockets: beyond that the most recently opened ones are closed and reported closed.
//
// Lock order: a socket's lock may be held when the manager's `lock` is taken, never the other way round; the
// manager's lock only guards its lists and is never held while a callback runs.

#include "Common/Networking/SocketCommon.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace tevra {

class Socket;

class SocketManager : public SocketCommon {
public:
    // Counts a new socket, creating the manager for the first one; under one process-wide lock with RemoveUser.
    static SocketManager* AddUser();
    // Uncounts a socket; the last one deletes the manager.
    static void RemoveUser();

    void Register(Socket* socket);
    // After this returns, the manager does not touch the socket again: on the manager thread it is dropped at once
    // (also from the pass under way); on another thread this waits until the pass has let go of it, unless the
    // manager thread is dead.
    void Unregister(Socket* socket);

    // The manager thread is gone (killed at process exit, or never started): nothing is waited for.
    bool ThreadDead() const;

    // Wait slots left for sockets that are opened from now on; at 0 the next one to open is closed as surplus.
    size_t OpenSlotsLeft();

private:
    SocketManager();
    ~SocketManager() override;
    // Stops the thread; frees the manager when the thread ends in time, else leaves that to the thread.
    void Retire();

    enum class Work { Events, Tick, CloseSurplus };

    static DWORD WINAPI ThreadMain(void* parameter);
    void Run();
    void BuildWaitList();
    void CloseSurplus();
    // Does the work under the socket's lock.
    void Serve(Socket* socket, Work work);
    void ServeEvents(Socket* socket);
    // The first slot from `from` on whose event is signalled (taking the signal), 0 for none.
    size_t NextSignalled(size_t from);
    Socket* Claim(std::vector<Socket*>& list, size_t index);
    void LetGo();

    std::vector<Socket*> sockets;  // registration order
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    std::atomic<bool> stop{false};
    uint32_t lastSecond = 0;
    HANDLE wakeEvent = nullptr;

    // The pass under way; guarded by `lock`. Unregister clears a socket's entries, so the pass skips them.
    std::vector<HANDLE> waitHandles;
    std::vector<Socket*> waitSockets;     // slot i of waitHandles belongs to waitSockets[i]; slot 0 is wakeEvent
    std::vector<Socket*> passSockets;     // every registered socket, for the tick
    std::vector<Socket*> surplusSockets;  // opened sockets beyond what one wait can take, newest first
    std::vector<HANDLE> scanHandles;      // NextSignalled's
    std::vector<size_t> scanSlots;
    std::vector<Socket*> scratch;
    std::vector<uint64_t> scratchOrders;
    Socket* busy = nullptr;  // the socket whose lock the pass is taking or holds
    bool waiting = false;    // the thread is in (or about to enter) its wait on waitHandles
    uint64_t waitGeneration = 0;
    bool busyGone = false;  // the busy socket was destroyed from its own callback (manager thread only)
    int unregisterWaiters = 0;
    CONDITION_VARIABLE letGo = CONDITION_VARIABLE_INIT;

    // Whoever of Retire and the ending thread comes second frees the manager.
    std::atomic<bool> handOver{false};
    // Retire ran on the manager thread itself, which then frees the manager when it ends.
    bool retiredFromOwnThread = false;
};

}  // namespace tevra
