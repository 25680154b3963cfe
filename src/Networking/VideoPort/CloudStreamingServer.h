#pragma once
// The video port: a dual-stack TCP listener whose accepted connections each get a streaming context, and a UDP echo
// of 16-byte datagrams on the same port for the player's ping. The server does not know the renderer; its owner gives
// it three callbacks: the token check, and the binding and unbinding of a stream. All of them run on the socket
// manager thread.
//
// Contexts are created and deleted only here; an ended connection's context goes to the free list for reuse. Stop
// closes every connection and tells the owner of each before deleting it, so a bound stream is always unbound first;
// the owner must not use an unbound stream after its current use.

#include "Common/Networking/CriticalSection.h"
#include "Common/Networking/Socket.h"
#include "Common/Utility/StreamToken.h"
#include "Networking/VideoPort/UserCloudId.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tevra {

class CloudClientStreamingContext;

class CloudStreamingServer {
public:
    using TokenCheck = std::function<bool(const StreamToken&, CloudClientStreamingContext&, UserCloudId&)>;
    using StreamCallback = std::function<void(CloudClientStreamingContext&)>;

    CloudStreamingServer();
    ~CloudStreamingServer();
    CloudStreamingServer(const CloudStreamingServer&) = delete;
    CloudStreamingServer& operator=(const CloudStreamingServer&) = delete;

    void Start(uint16_t port, TokenCheck tokenCheck, StreamCallback connected, StreamCallback disconnected);
    void Stop();

    // A context's well-formed stream token: true when the check admitted it (the context then carries the id that
    // the check gave and is bound).
    bool OnStreamToken(CloudClientStreamingContext& context);
    // A context's valid user id message: binds it again.
    void OnUserId(CloudClientStreamingContext& context);
    // A context's connection has ended: unbinds it and puts it back in the free list.
    void ReleaseContext(CloudClientStreamingContext& context);
    CloudClientStreamingContext* AcquireContext();
    // Deletes every context and closes both sockets.
    void ReleaseAll();

    // The "gpu:" option of the command line, read once at Start.
    uint32_t GpuIndex() const { return gpuIndex; }
    bool Listening() const { return listenSocket.State() != Socket::Idle; }

private:
    static void OnListenSocketCallback(eSocketStatus status, void* context);
    static void OnQuerySocketCallback(eSocketStatus status, void* context);

    void AcceptConnection();
    // Ends the connection that gives way when the socket table is full; false when none may.
    bool MakeRoom();
    void EchoDatagrams();
    // The active contexts as they are now, for work outside the lock; false when there is no memory for the copy.
    bool CopyActiveContexts(std::vector<CloudClientStreamingContext*>& out);
    // Ends every active connection; deletion is left to Stop.
    void EndAllConnections();
    TokenCheck CopyTokenCheck();
    StreamCallback CopyCallback(const StreamCallback& callback);

    Socket listenSocket;
    Socket querySocket;
    std::vector<CloudClientStreamingContext*> activeContexts;
    std::vector<CloudClientStreamingContext*> freeContexts;
    // Guards both lists and the callbacks; never held while a socket's lock is taken or a callback runs.
    CriticalSection contextLock;
    TokenCheck tokenCheck;
    StreamCallback connected;
    StreamCallback disconnected;
    uint32_t gpuIndex = 0;
};

}  // namespace tevra
