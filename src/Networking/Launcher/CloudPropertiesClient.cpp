#include "Networking/Launcher/CloudPropertiesClient.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/Json.h"
#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/Strings.h"
#include "Networking/Launcher/PropertyObserver.h"
#include "Utility/PropertyStore.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string_view>

namespace tevra {
namespace {

LoggerHolder logger(L"Ostwin.Networking.CloudPropertiesClient");

// A notification key with this prefix names a command rather than a property.
constexpr std::string_view CommandPrefix = "Commands.";

// The id of a request or a response: an integer, or a boolean as 0 or 1; anything else is no id.
std::optional<int32_t> MessageId(const json::Value& message)
{
    const json::Value* id = message.Find("id");
    if (!id) return std::nullopt;
    if (const json::Integer* number = id->AsInteger()) return number->Get();
    if (const json::Boolean* truth = id->AsBoolean()) return truth->Get() ? 1 : 0;
    return std::nullopt;
}

}  // namespace

CloudPropertiesClient::CloudPropertiesClient(const std::string& host, int port) : socket(std::make_unique<Socket>())
{
    int timeoutSeconds = GetIntProperty("Cloud.Session.LauncherTimeoutSec", 10);
    if (timeoutSeconds > 0) {
        keepAliveEnabled = true;
        keepAlive.timeoutSeconds = timeoutSeconds;
    }
    socket->SetCallback(SocketCallback, this);

    if (host.empty() || socket->Handle() != 0) return;
    if (!socket->Open(false)) {
        TEVRA_LOG_WARN(logger, L"Cannot create the launcher socket: error %u", socket->LastError());
        return;
    }
    std::string address;
    FormatString(address, "[%s]:%d", host.c_str(), port);
    bool connecting = socket->Connect(address.c_str());
    TEVRA_LOG_INFO(logger, L"Connect(\"%S\") == %s, error: %d", address.c_str(), connecting ? L"true" : L"false",
                   WSAGetLastError());
}

CloudPropertiesClient::~CloudPropertiesClient()
{
    // The socket's destructor waits until the manager has let go of it; after that no callback can come.
    socket.reset();
}

void CloudPropertiesClient::SocketCallback(eSocketStatus status, void* context)
{
    try {
        static_cast<CloudPropertiesClient*>(context)->OnSocketStatus(status);
    } catch (const std::exception& failure) {
        TEVRA_LOG_ERROR(logger, L"The launcher connection's handler failed: %S", failure.what());
    } catch (...) {
        TEVRA_LOG_ERROR(logger, L"The launcher connection's handler failed");
    }
}

void CloudPropertiesClient::OnSocketStatus(eSocketStatus status)
{
    switch (status) {
    case eSocketReadable:
        if (unreadable) {
            DropInput();
        } else if (pendingLength != 0) {
            ReceiveBody();
        } else {
            ReceivePrefixes();
        }
        break;
    case eSocketConnected:
        pendingLength = 0;
        prefixReceived = 0;
        pinging = keepAliveEnabled;
        if (sessionStartedPending) {
            sessionStartedPending = false;
            SendSessionStarted();
        }
        break;
    case eSocketClosed:
        // There is no reconnect: the game goes on without the launcher, unless the launcher had already stopped
        // making sense, in which case the keep-alive, still running, ends the process.
        if (!unreadable) pinging = false;
        socket->Close();
        break;
    case eSocketTick:
        SendPing();
        break;
    }
}

void CloudPropertiesClient::ReceivePrefixes()
{
    while (pendingLength == 0) {
        int read = socket->Read(prefix + prefixReceived, sizeof(prefix) - prefixReceived);
        // Nothing more has come yet; after an error the close status follows.
        if (read <= 0) return;
        prefixReceived += static_cast<uint32_t>(read);
        if (prefixReceived < sizeof(prefix)) return;
        prefixReceived = 0;
        uint32_t length =
            uint32_t(prefix[0]) | uint32_t(prefix[1]) << 8 | uint32_t(prefix[2]) << 16 | uint32_t(prefix[3]) << 24;
        // An empty message arms nothing; the next prefix may already be here.
        if (length == 0) continue;
        if (length > MaxMessageLength) {
            TEVRA_LOG_ERROR(logger,
                            L"The launcher announced a message of %u bytes (at most %u); its messages are no longer "
                            L"read",
                            length, MaxMessageLength);
            StopReading();
            return;
        }
        uint64_t needed = uint64_t(length) + 1;
        try {
            if (messageBuffer.size() < needed) messageBuffer.resize(needed);
        } catch (const std::bad_alloc&) {
            TEVRA_LOG_ERROR(logger, L"No memory for a launcher message of %u bytes; its messages are no longer read",
                            length);
            StopReading();
            return;
        }
        if (!socket->ExpectBytes(length)) {
            TEVRA_LOG_ERROR(logger,
                            L"Cannot receive a launcher message of %u bytes: error %u; its messages are no longer read",
                            length, socket->LastError());
            StopReading();
            return;
        }
        pendingLength = length;
    }
}

void CloudPropertiesClient::ReceiveBody()
{
    int read = socket->Read(messageBuffer.data(), pendingLength);
    // The body is reported only once it is complete; -1 means it is not.
    if (read < 0) return;
    if (static_cast<uint32_t>(read) != pendingLength) {
        TEVRA_LOG_ERROR(logger, L"A launcher message came short (%d of %u bytes); its messages are no longer read",
                        read, pendingLength);
        StopReading();
        return;
    }
    messageBuffer[pendingLength] = '\0';
    pendingLength = 0;
    HandleMessage(messageBuffer.data());
    // The next message may have come with this one.
    if (pendingLength == 0 && socket->State() != Socket::Idle) ReceivePrefixes();
}

void CloudPropertiesClient::StopReading()
{
    unreadable = true;
    pendingLength = 0;
    prefixReceived = 0;
    DropInput();
}

void CloudPropertiesClient::DropInput()
{
    // A bounded share a pass; the next readable status brings the rest.
    char scratch[4096];
    for (int i = 0; i < 16; ++i) {
        if (socket->Read(scratch, sizeof(scratch)) <= 0) return;
    }
}

void CloudPropertiesClient::SendPing()
{
    if (!pinging) return;
    if (!keepAlive.armed) {
        keepAlive.Arm();
    } else if (keepAlive.IsExpired()) {
        DebugPrintToDebugger("Keep alive elapsed (%.2f sec)... kill the game.", keepAlive.timer.GetElapsedSeconds());
        CLOUD_FATAL(L"Keep alive elapsed.");
    }
    json::Complex request;
    BuildRequest("ping", request);
    SendRequest(PingRequest, request, nullptr);
}

void CloudPropertiesClient::ReportGamePort(bool open, int port)
{
    CriticalSectionLock guard(socket->lock);
    gamePortOpen = open;
    gamePort = open ? port : 0;
    if (socket->State() != Socket::Idle) {
        SendSessionStarted();
    } else {
        sessionStartedPending = true;
    }
}

void CloudPropertiesClient::SendSessionStarted()
{
    CriticalSectionLock guard(socket->lock);
    std::string userId;
    GetStringProperty(userId, "Cloud.Session.UserId", "");
    json::Complex request;
    BuildRequest("sessionstarted", request);
    auto params = std::make_unique<json::Array>();
    params->Append(std::make_unique<json::String>(userId));
    params->Append(std::make_unique<json::Boolean>(gamePortOpen));
    params->Append(std::make_unique<json::Integer>(gamePort));
    SendRequest(SessionStartedRequest, request, std::move(params));
}

void CloudPropertiesClient::BuildRequest(const char* method, json::Complex& request)
{
    request.Set("method", std::make_unique<json::String>(method));
    request.Set("id", std::make_unique<json::Integer>(nextRequestId.fetch_add(1) + 1));
}

void CloudPropertiesClient::SendRequest(RequestKind kind, json::Complex& request, std::unique_ptr<json::Value> params)
{
    if (params) request.Set("params", std::move(params));
    std::string text;
    request.Serialize(text, true, 0);
    std::string method;
    json::GetString(request, method, "method");
    DebugPrint("%s: %s\n", method.c_str(), text.c_str());

    auto length = static_cast<uint32_t>(text.size());
    const uint8_t lengthBytes[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                    uint8_t(length >> 24)};
    CriticalSectionLock guard(socket->lock);
    pendingRequests[MessageId(request).value_or(-1)] = kind;
    if (!socket->SendGroup({{lengthBytes, sizeof(lengthBytes)}, {text.data(), text.size()}})) {
        TEVRA_LOG_WARN(logger, L"Cannot send \"%S\" to the launcher: error %u", method.c_str(), socket->LastError());
    }
}

void CloudPropertiesClient::HandleMessage(char* text)
{
    std::unique_ptr<json::Value> message;
    if (!json::Parse(json::SkipWhiteSpace(text), message, 0) || !message) {
        TEVRA_LOG_WARN(logger, L"A launcher message does not parse and is dropped: %.200S", text);
        return;
    }
    std::optional<int32_t> id = MessageId(*message);
    if (id && *id != -1) {
        HandleResponse(*id, *message);
    } else {
        HandleNotification(*message);
    }
}

void CloudPropertiesClient::HandleResponse(int id, const json::Value& message)
{
    DebugPrint("Session Response Id: %d\n", id);
    RequestKind kind = NoRequest;
    if (auto entry = pendingRequests.find(id); entry != pendingRequests.end()) {
        kind = entry->second;
        pendingRequests.erase(entry);
    }
    DebugPrint("Session msg: %d\n", static_cast<int>(kind));

    std::string error;
    json::GetString(message, error, "error/message");
    if (!error.empty()) {
        // A failed ping does not count as an answer.
        TEVRA_LOG_WARN(logger, L"Return message %d reported error: %S", id, error.c_str());
        return;
    }
    if (kind == PingRequest) {
        if (keepAlive.timeoutSeconds > 0) {
            keepAlive.armed = true;
            keepAlive.timer.Restart();
        }
    } else if (kind == SessionStartedRequest) {
        DebugPrint("Session registered with the launcher\n");
    }
}

void CloudPropertiesClient::HandleNotification(const json::Value& message)
{
    std::string method;
    json::GetString(message, method, "method");
    if (method != "PropertyChanged") return;

    const json::Value* paramsNode = message.Find("params");
    const json::Array* params = paramsNode ? paramsNode->AsArray() : nullptr;
    if (!params || params->GetElements().size() < 2 || !params->GetElements()[0]->AsString()) {
        TEVRA_LOG_WARN(logger, L"A property change without a key and a value is ignored");
        return;
    }
    const std::string& key = params->GetElements()[0]->AsString()->Get();
    const json::Value& value = *params->GetElements()[1];
    // The property store takes no longer key, so no observer may hear of one either.
    if (key.size() > MaxPropertyKeyLength) {
        TEVRA_LOG_WARN(logger, L"A property key of %u characters (at most %u) is ignored",
                       static_cast<unsigned>(key.size()), static_cast<unsigned>(MaxPropertyKeyLength));
        return;
    }
    if (key.starts_with(CommandPrefix)) {
        HandleCommand(key.substr(CommandPrefix.size()), value);
        return;
    }
    if (const json::String* text = value.AsString()) {
        SetStringProperty(key.c_str(), text->Get());
    } else if (const json::Integer* number = value.AsInteger()) {
        SetIntProperty(key.c_str(), number->Get());
    } else if (const json::Boolean* truth = value.AsBoolean()) {
        SetBoolProperty(key.c_str(), truth->Get());
    } else {
        TEVRA_LOG_WARN(logger, L"The value for %S is not a string, an integer or a boolean; ignored", key.c_str());
        return;
    }
    NotifyPropertyObservers(key.c_str());
}

void CloudPropertiesClient::HandleCommand(const std::string& command, const json::Value& /*value*/)
{
    if (command == "Terminate") {
        CLOUD_FATAL(L"CloudPropertiesClient received Terminate Command.");
    } else if (command == "Shutdown") {
        TEVRA_LOG_INFO(logger, L"CloudPropertiesClient received Shutdown Command");
        // The game goes on without the launcher, even when the launcher keeps its end open.
        pinging = false;
        socket->Shutdown();
    }
}

void CloudPropertiesClient::AddPropertyObserver(CloudProperties::PropertyObserver* observer)
{
    CriticalSectionLock guard(observerLock);
    observers.push_back(observer);
}

void CloudPropertiesClient::RemovePropertyObserver(CloudProperties::PropertyObserver* observer)
{
    CriticalSectionLock guard(observerLock);
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void CloudPropertiesClient::NotifyPropertyObservers(const char* dottedKey)
{
    std::vector<CloudProperties::PropertyObserver*> told;
    {
        CriticalSectionLock guard(observerLock);
        told = observers;
    }
    for (CloudProperties::PropertyObserver* observer : told) observer->OnPropertyChanged(dottedKey);
}

}  // namespace tevra
