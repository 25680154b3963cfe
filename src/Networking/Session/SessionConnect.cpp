// The client side of a session: the adapter, the connect with its retries and the command recording, which only the
// game's session to a remote renderer has.

#include "Common/Utility/CloudAssert.h"
#include "Networking/Session/SessionConnection.h"
#include "Networking/Transport/AdapterFactory.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

namespace tevra {

namespace {

constexpr DWORD FinalConnectPauseMs = 5000;

std::once_flag NetworkDirectChoice;

}  // namespace

std::unique_ptr<SessionConnection> SessionConnection::Connect(const char* localAddress, const char* serverAddress,
                                                              uint16_t port)
{
    auto session = std::make_unique<SessionConnection>(localAddress, serverAddress, port);
    if (!session->connection || !session->connection->IsConnected()) return nullptr;
    return session;
}

SessionConnection::SessionConnection(const char* localAddress, const char* serverAddress, uint16_t port)
{
    int maxRetry = GetIntProperty("Cloud.Session.MaxRetry", 5);
    int retryIntervalMs = GetIntProperty("Cloud.Session.RetryIntervalMs", 1000);
    // The transport choice is made once per process; later changes of the property are not seen.
    std::call_once(NetworkDirectChoice, [] {
        CloudTransportLayer::SetUseNetworkDirect(GetBoolProperty("Cloud.Session.UseNetworkDirect", false));
    });

    adapter = CloudTransportLayer::CreateNetworkAdapter(localAddress);
    if (adapter) {
        ownsAdapter = true;
        connection = adapter->Connect(serverAddress, port);
        for (int retries = 0; !connection;) {
            if (retries < maxRetry) {
                Sleep(static_cast<DWORD>(std::max(retryIntervalMs, 0)));
                ++retries;
            } else {
                Sleep(FinalConnectPauseMs);
                CLOUD_FATAL(L"Cannot connect to server. Exiting.");
                break;
            }
            connection = adapter->Connect(serverAddress, port);
        }
    }

    // Shifted in 64 bits: a limit of 2048 MB or more must not wrap.
    int64_t limitBytes = static_cast<int64_t>(GetIntProperty("Cloud.CommandRecording.FileMaxSizeMB", 0)) << 20;
    recording.Open(GetCommandRecordingFilename(), limitBytes);
    playbackOnly = GetBoolProperty("Cloud.Session.PlaybackOnly", false);
}

}  // namespace tevra
