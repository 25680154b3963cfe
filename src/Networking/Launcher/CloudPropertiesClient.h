#pragma once
// The game's end of the launcher connection: it reports the started session with its game port, pings once a second
// and ends the process when the launcher stops answering, and applies the launcher's property changes and commands.
// Every message on the wire is a u32 little-endian length followed by that many bytes of one JSON object.
//
// All work happens under the launcher socket's lock: the socket manager thread holds it around every callback, and
// the game-port report and the requests take it. Observers run under it too, so an observer may take locks of its
// own (the client session takes the command buffer's) but must never be called with one of those held here.

#include "Common/Networking/CriticalSection.h"
#include "Common/Networking/Socket.h"
#include "Common/Networking/SocketStatus.h"
#include "Common/Utility/Timers.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CloudProperties {
class PropertyObserver;
}

namespace tevra {

namespace json {
class Complex;
class Value;
}  // namespace json

class CloudPropertiesClient {
public:
    // A launcher message longer than this is not something to allocate: the connection is taken as broken.
    static constexpr uint32_t MaxMessageLength = 16u << 20;

    // Starts connecting to host:port when host is not empty; a launcher that cannot be reached is only logged.
    CloudPropertiesClient(const std::string& host, int port);
    // Unregisters the socket before anything else goes, so that no callback can reach a half-destroyed client.
    virtual ~CloudPropertiesClient();
    CloudPropertiesClient(const CloudPropertiesClient&) = delete;
    CloudPropertiesClient& operator=(const CloudPropertiesClient&) = delete;

    // The game-port server's report, once, after it has bound its port (open, with the port) or failed (not open).
    // Under the socket's lock: when the launcher socket is not idle the report goes out at once (it waits in the send
    // queue while the connection is still being made), else it goes out when the connection comes up.
    void ReportGamePort(bool open, int port);

    // Sends "sessionstarted" with the current user id and the reported game port.
    void SendSessionStarted();

    void AddPropertyObserver(CloudProperties::PropertyObserver* observer);
    void RemovePropertyObserver(CloudProperties::PropertyObserver* observer);
    // Tells every observer, in registration order, outside observerLock, so that an observer may add or remove
    // observers. One removed during a notification may still be told of that one change.
    void NotifyPropertyObservers(const char* dottedKey);

    // The socket callback; the client is its context.
    static void SocketCallback(eSocketStatus status, void* context);

private:
    enum RequestKind : int32_t { NoRequest = 0, PingRequest = 1, SessionStartedRequest = 2 };

    void OnSocketStatus(eSocketStatus status);
    // Keep-alive check, then "ping"; on every one-second tick while pinging.
    void SendPing();
    // Reads length prefixes and arms each body; handles an armed body that has come.
    void ReceivePrefixes();
    void ReceiveBody();
    // The launcher's messages cannot be followed any more (a length over the limit, a body that cannot be received):
    // whatever it sends from now on is dropped unread. Its answers to the pings are lost with it, so the keep-alive
    // ends the process, as for a launcher that has stopped answering.
    void StopReading();
    void DropInput();

    void HandleMessage(char* text);
    void HandleResponse(int id, const json::Value& message);
    void HandleNotification(const json::Value& message);
    void HandleCommand(const std::string& command, const json::Value& value);

    void BuildRequest(const char* method, json::Complex& request);
    // Adds params (when given) to the request, records the request's id with its kind and sends it, all under the
    // socket's lock, so that a fast answer always finds its entry.
    void SendRequest(RequestKind kind, json::Complex& request, std::unique_ptr<json::Value> params);

    std::atomic<int32_t> nextRequestId{0};
    std::unique_ptr<Socket> socket;

    // Guarded by the socket's lock.
    uint32_t pendingLength = 0;  // the body being received; 0 while a length prefix is awaited
    uint8_t prefix[4] = {};      // a length prefix that arrives in pieces
    uint32_t prefixReceived = 0;
    std::vector<char> messageBuffer;  // one body and its terminating NUL
    bool pinging = false;
    bool unreadable = false;  // StopReading has run
    std::map<int32_t, RequestKind> pendingRequests;
    bool keepAliveEnabled = false;
    PerfTimeout keepAlive;
    bool sessionStartedPending = false;
    bool gamePortOpen = false;
    int32_t gamePort = 0;

    std::vector<CloudProperties::PropertyObserver*> observers;  // not owned
    CriticalSection observerLock;
};

}  // namespace tevra
