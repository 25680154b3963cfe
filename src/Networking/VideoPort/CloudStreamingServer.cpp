#include "Networking/VideoPort/CloudStreamingServer.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/ProcessExit.h"
#include "Networking/VideoPort/CloudClientStreamingContext.h"
#include "Utility/CommandLine.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <new>
#include <utility>

namespace tevra {
namespace {

LoggerHolder serverLogger(L"Talsby.RemoteRendering.Streaming.CloudStreamingServer");

constexpr size_t EchoSize = 16;
// Datagrams answered in one pass, so that a flood cannot hold the socket thread.
constexpr int EchoesPerPass = 64;

}  // namespace

CloudStreamingServer::CloudStreamingServer()
{
    listenSocket.SetCallback(OnListenSocketCallback, this);
    querySocket.SetCallback(OnQuerySocketCallback, this);
}

CloudStreamingServer::~CloudStreamingServer()
{
    // At process exit the socket thread may have died inside a callback, holding any of these locks.
    if (ProcessIsExiting()) return;
    listenSocket.SetCallback(nullptr, nullptr);
    querySocket.SetCallback(nullptr, nullptr);
    ReleaseAll();
}

void CloudStreamingServer::Start(uint16_t port, TokenCheck check, StreamCallback onConnected,
                                 StreamCallback onDisconnected)
{
    {
        CriticalSectionLock guard(contextLock);
        tokenCheck = std::move(check);
        connected = std::move(onConnected);
        disconnected = std::move(onDisconnected);
    }
    // Parsed once: the renderer information of every bind reports this.
    CommandLineOptions options;
    ParseCommandLine(options);
    gpuIndex = options.gpu;

    if (listenSocket.Handle() == 0) {
        bool listening = listenSocket.Open(false) && listenSocket.Bind(port, 1) && listenSocket.Listen();
        if (!listening) {
            listenSocket.Close();
            CLOUD_ASSERT_NONTERMINATING(L"Streaming server failed to listen on %hu", port);
        }
    }
    if (querySocket.Handle() == 0) {
        if (!querySocket.Open(true) || !querySocket.Bind(port, 1)) {
            querySocket.Close();
            TEVRA_LOG_ERROR(serverLogger, L"Failed to bind query socket on %hu", port);
        }
    }
    TEVRA_LOG_INFO(
        serverLogger, L"Streaming Server started [Video connected: %s] [Query connected: %s] - using port %hu",
        listenSocket.Handle() != 0 ? L"true" : L"false", querySocket.Handle() != 0 ? L"true" : L"false", port);
}

void CloudStreamingServer::Stop()
{
    // At process exit the system closes the sockets, and a killed socket thread may hold any of their locks.
    if (ProcessIsExiting()) return;
    listenSocket.Close();
    querySocket.Close();
    // Every stream is unbound before its context goes.
    EndAllConnections();
    ReleaseAll();
    {
        CriticalSectionLock guard(contextLock);
        tokenCheck = nullptr;
        connected = nullptr;
        disconnected = nullptr;
    }
    TEVRA_LOG_INFO(serverLogger, L"Streaming Server stopped");
}

void CloudStreamingServer::OnListenSocketCallback(eSocketStatus status, void* context)
{
    auto* server = static_cast<CloudStreamingServer*>(context);
    if (status == eSocketReadable) {
        server->AcceptConnection();
    } else if (status == eSocketClosed) {
        // The contexts are this thread's own callers' owners: they are ended here and deleted by Stop.
        server->EndAllConnections();
    }
}

void CloudStreamingServer::AcceptConnection()
{
    SOCKET accepted = accept(listenSocket.Handle(), nullptr, nullptr);
    if (accepted == INVALID_SOCKET) return;
    // A full socket table would close the new connection at once, so that idle strangers could lock the player
    // out: an unproven connection gives way first.
    if (listenSocket.OpenSlotsLeft() == 0 && !MakeRoom()) {
        TEVRA_LOG_WARN(serverLogger, L"No room for another stream: every connection has proved its token");
        closesocket(accepted);
        return;
    }
    CloudClientStreamingContext* context = AcquireContext();
    if (!context) {
        closesocket(accepted);
        return;
    }
    {
        CriticalSectionLock guard(contextLock);
        // Cannot fail: AcquireContext made room for every context in both lists.
        activeContexts.push_back(context);
    }
    if (!context->Accept(accepted)) {
        closesocket(accepted);
        ReleaseContext(*context);
        context->Reset();
        return;
    }
    TEVRA_LOG_INFO(serverLogger, L"Accepting new stream %p", static_cast<void*>(context));
}

bool CloudStreamingServer::MakeRoom()
{
    std::vector<CloudClientStreamingContext*> active;
    if (!CopyActiveContexts(active)) return false;
    // With a session token, the connection open longest without proving it; without one, the one idle longest.
    bool byAcceptance = CloudClientStreamingContext::SessionTokenConfigured();
    CloudClientStreamingContext* oldest = nullptr;
    ULONGLONG oldestSince = 0;
    for (CloudClientStreamingContext* context : active) {
        ULONGLONG since = 0;
        if (context->MayGiveWay(byAcceptance, since) && (!oldest || since < oldestSince)) {
            oldest = context;
            oldestSince = since;
        }
    }
    if (!oldest) return false;
    TEVRA_LOG_INFO(serverLogger, L"Closing stream %p to make room for a new one", static_cast<void*>(oldest));
    oldest->EndConnection();
    return true;
}

void CloudStreamingServer::OnQuerySocketCallback(eSocketStatus status, void* context)
{
    if (status == eSocketReadable) static_cast<CloudStreamingServer*>(context)->EchoDatagrams();
}

void CloudStreamingServer::EchoDatagrams()
{
    for (int i = 0; i < EchoesPerPass; ++i) {
        unsigned char datagram[EchoSize];
        SOCKADDR_INET from{};
        // A longer datagram fails to arrive whole and is dropped; a shorter one gets no answer.
        int received = querySocket.ReceiveFrom(datagram, sizeof(datagram), from);
        if (received == 0) return;
        if (received == int(EchoSize)) querySocket.SendTo(datagram, EchoSize, from);
        if (received < 0 && querySocket.LastError() != WSAEMSGSIZE) return;
    }
}

CloudStreamingServer::TokenCheck CloudStreamingServer::CopyTokenCheck()
{
    CriticalSectionLock guard(contextLock);
    try {
        return tokenCheck;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CloudStreamingServer::StreamCallback CloudStreamingServer::CopyCallback(const StreamCallback& callback)
{
    CriticalSectionLock guard(contextLock);
    try {
        return callback;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CloudStreamingServer::OnStreamToken(CloudClientStreamingContext& context)
{
    TokenCheck check = CopyTokenCheck();
    if (!check) return false;
    UserCloudId id;
    if (!check(context.Token(), context, id)) return false;
    context.SetUserId(id);
    if (StreamCallback bind = CopyCallback(connected)) bind(context);
    return true;
}

void CloudStreamingServer::OnUserId(CloudClientStreamingContext& context)
{
    if (StreamCallback bind = CopyCallback(connected)) bind(context);
}

void CloudStreamingServer::ReleaseContext(CloudClientStreamingContext& context)
{
    if (StreamCallback unbind = CopyCallback(disconnected)) unbind(context);
    CriticalSectionLock guard(contextLock);
    auto found = std::find(activeContexts.begin(), activeContexts.end(), &context);
    // A context that ReleaseAll has taken already is deleted there.
    if (found == activeContexts.end()) return;
    activeContexts.erase(found);
    // Cannot fail: AcquireContext made room for every context in both lists.
    freeContexts.push_back(&context);
}

CloudClientStreamingContext* CloudStreamingServer::AcquireContext()
{
    {
        CriticalSectionLock guard(contextLock);
        if (!freeContexts.empty()) {
            CloudClientStreamingContext* context = freeContexts.back();
            freeContexts.pop_back();
            return context;
        }
    }
    try {
        // Room in the lists first, so that moving the context between them later cannot fail.
        CriticalSectionLock guard(contextLock);
        size_t total = activeContexts.size() + freeContexts.size() + 1;
        activeContexts.reserve(total);
        freeContexts.reserve(total);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return new (std::nothrow) CloudClientStreamingContext(*this);
}

bool CloudStreamingServer::CopyActiveContexts(std::vector<CloudClientStreamingContext*>& out)
{
    CriticalSectionLock guard(contextLock);
    try {
        out = activeContexts;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CloudStreamingServer::EndAllConnections()
{
    std::vector<CloudClientStreamingContext*> active;
    if (!CopyActiveContexts(active)) return;
    for (CloudClientStreamingContext* context : active) context->EndConnection();
}

void CloudStreamingServer::ReleaseAll()
{
    listenSocket.Close();
    querySocket.Close();
    std::vector<CloudClientStreamingContext*> active, idle;
    {
        CriticalSectionLock guard(contextLock);
        active.swap(activeContexts);
        idle.swap(freeContexts);
    }
    // Outside the lock: deleting a socket waits for its callback, which may be releasing its context.
    for (CloudClientStreamingContext* context : active) delete context;  // NOLINT: owned through the lists
    for (CloudClientStreamingContext* context : idle) delete context;    // NOLINT
}

}  // namespace tevra
