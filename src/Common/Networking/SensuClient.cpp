/*
 * Formats metrics and check results as JSON and passes them to the agent through one Socket.
 * Callers add messages to a bounded queue, and SendNextMessage takes one out when the state is
 * Ready. The socket's callback moves the state back to Ready when a reply arrives, which releases
 * the next message. Connect has to come before the sends, because SendMetrics and SendCheck drop
 * their data while the client is not connected.
 */
#include "Common/Networking/SensuClient.h"

#include "Common/Utility/LoggerHolder.h"
#include "Common/Utility/Strings.h"

#include <winsock2.h>

#include <cstring>
#include <string_view>

namespace tevra {
namespace {

LoggerHolder Logger(L"Pellix.Networking.SensuClient");

// The agent reads the texts as JSON strings; tab and line feed go in raw, as it expects, while a quote or backslash
// from a game id must not end the string.
void AppendJsonText(std::string& out, std::string_view text)
{
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
}

std::string HostName()
{
    char host[128] = {};
    // The last byte is kept out of the call and stays zero, so a name that fills the buffer still
    // ends. On failure the name is empty and the prefix gets an empty part, as in
    // "machines..lobby".
    if (gethostname(host, sizeof(host) - 1) != 0) host[0] = '\0';
    return host;
}

}  // namespace

SensuClient& SensuClient::Get()
{
    // A local static is initialised once even when several threads make the first call together.
    static SensuClient& client = *new SensuClient();
    return client;
}

SensuClient::SensuClient(uint16_t port) : port(port)
{
    connectTimeout.timeoutSeconds = ConnectTimeoutSeconds;
    // Comes last, because the callback may run on the manager thread as soon as it is set and
    // reads the timeout.
    socket.SetCallback(OnReceiveSocketCallback, this);
}

SensuClient::~SensuClient()
{
    // After this the manager thread makes no further call into this client.
    socket.SetCallback(nullptr, nullptr);
    SetState(SensuState::Idle);
    socket.Close();
}

void SensuClient::SetPrefix(std::string text)
{
    CriticalSectionLock guard(lock);
    prefix = std::move(text);
}

std::string SensuClient::Prefix()
{
    // Returns a copy, so SendMetrics can build its text without holding the lock.
    CriticalSectionLock guard(lock);
    return prefix;
}

void SensuClient::SetRendererPrefix(int gpuIndex)
{
    std::string text;
    SetPrefix(FormatString(text, "machines.%s.talsby.gpu_%d", HostName().c_str(), gpuIndex));
}

void SensuClient::SetGamePrefix(const std::string& gameId)
{
    if (gameId.empty()) return;
    std::string text;
    FormatString(text, "machines.%s.games.", HostName().c_str());
    text += gameId;
    std::string process;
    // The process id keeps two instances of one game apart: game "g7" in process 1234 on host A
    // gives "machines.A.games.g7.instances.1234".
    text += FormatString(process, ".instances.%lu", GetCurrentProcessId());
    SetPrefix(std::move(text));
}

void SensuClient::SetLobbyPrefix()
{
    std::string text;
    SetPrefix(FormatString(text, "machines.%s.lobby", HostName().c_str()));
}

bool SensuClient::IsConnected()
{
    SensuState now = GetState();
    return now == SensuState::Ready || now == SensuState::AwaitingReply;
}

void SensuClient::Connect()
{
    // The socket's own methods enter this lock again below, so it has to be re-entrant.
    CriticalSectionLock socketGuard(socket.lock);
    // SetState compares and stores under the client's lock, so of two callers that both find the
    // client unconnected, the second gets false and leaves.
    if (IsConnected() || !SetState(SensuState::Connecting)) return;
    // Idle holds no socket (Disconnect closes it under this lock); close a leftover all the same.
    if (socket.Handle() != 0) socket.Close();
    if (!socket.Open(false)) {
        TEVRA_LOG_WARN(Logger, L"Cannot create a socket for the sensu client (error %u).", socket.LastError());
        // Without the return to Idle, later calls would take this attempt for one still under way.
        SetState(SensuState::Idle);
        return;
    }
    std::string address;
    // The address is a literal, so no name lookup holds up the caller. The socket does not block;
    // success arrives later as eSocketConnected, and silence is ended by the timeout.
    socket.Connect(FormatString(address, "%s:%d", "127.0.0.1", int(port)).c_str());
    connectTimeout.armed = true;
    connectTimeout.timer.Restart();
    TEVRA_LOG_INFO(Logger, L"Connecting to sensu client...");
}

void SensuClient::Disconnect()
{
    CriticalSectionLock socketGuard(socket.lock);
    // Set before the close, so SendNextMessage stops taking messages out. Those still queued stay
    // there and go out after the next connection.
    SetState(SensuState::Idle);
    socket.Close();
}

bool SensuClient::SetState(SensuState next)
{
    {
        CriticalSectionLock guard(lock);
        if (state.load(std::memory_order_relaxed) == next) return false;
        state.store(next, std::memory_order_relaxed);
    }
    // Runs after the lock is left, because the send takes the socket's lock, which comes first in
    // the lock order.
    if (next == SensuState::Ready) SendNextMessage();
    return true;
}

void SensuClient::EnqueueMessage(std::string message)
{
    if (message.empty()) return;
    {
        CriticalSectionLock guard(lock);
        // The message in flight has already left the queue, so the limit counts the waiting ones:
        // with 64 waiting, a new one pushes out the oldest.
        queue.push_back(std::move(message));
        while (queue.size() > MaxQueuedMessages) queue.pop_front();
    }
    SendNextMessage();
}

void SensuClient::SendNextMessage()
{
    std::string message;
    {
        CriticalSectionLock guard(lock);
        if (state.load(std::memory_order_relaxed) != SensuState::Ready || queue.empty()) return;
        message = std::move(queue.front());
        queue.pop_front();
        // Changed in the same locked section as the removal, so a second thread finds
        // AwaitingReply and returns.
        state.store(SensuState::AwaitingReply, std::memory_order_relaxed);
    }
    // Only the caller that moved the state to AwaitingReply gets here, so one message at most is in flight.
    socket.Send(message.data(), message.size());
}

void SensuClient::SendMetrics(int64_t time, std::span<const Metric> metrics, const char* group)
{
    if (!IsConnected()) return;
    std::string path = Prefix();
    if (path.empty()) return;
    path.push_back('.');
    if (group) {
        path += group;
        path.push_back('.');
    }
    std::string stamp = std::to_string(time);
    std::string output;
    for (const Metric& metric : metrics) {
        // Reads at most 21 characters, so a name without its terminating zero does not run into
        // value.
        std::string_view name(metric.name, strnlen(metric.name, sizeof(metric.name) - 1));
        if (name.empty()) continue;
        std::string value;
        // Each row is path, name, tab, value, tab, time, line feed; prefix "machines.A.lobby",
        // group "gpu" and name "load" begin it with "machines.A.lobby.gpu.load".
        output += path;
        output += name;
        output += '\t';
        output += FormatFloat(value, metric.value);
        output += '\t';
        output += stamp;
        output += '\n';
    }
    // An empty line closes the rows. It is there even when every metric was skipped, so such a
    // call still sends a message.
    output += '\n';

    std::string message = R"({"handlers":["metrics"],"name":"CoreMetric","output":")";
    AppendJsonText(message, output);
    message += R"(","status":0,"type":"metric"})";
    // Measured after escaping, where a quote or backslash counts twice. The fixed JSON around the
    // rows takes 83 characters, which leaves 940 for the rows and the closing line feed.
    if (message.size() > MaxMessageLength) {
        TEVRA_LOG_WARN(Logger, L"Metrics message of %zu characters dropped.", message.size());
        return;
    }
    EnqueueMessage(std::move(message));
}

void SensuClient::SendCheck(const std::string& name, int status, const std::string& output)
{
    if (!IsConnected()) return;
    std::string message = R"({"name":")";
    AppendJsonText(message, name);
    message += R"(","output":")";
    AppendJsonText(message, output);
    // Closes the output string; the status follows as a bare JSON number.
    message += R"(","status":)";
    message += std::to_string(status);
    message += '}';
    if (message.size() > MaxMessageLength) {
        TEVRA_LOG_WARN(Logger, L"Check message of %zu characters dropped.", message.size());
        return;
    }
    EnqueueMessage(std::move(message));
}

// Bridges the plain function pointer to the object; context is the this pointer that the
// constructor gave to SetCallback.
void SensuClient::OnReceiveSocketCallback(eSocketStatus status, void* context)
{
    try {
        static_cast<SensuClient*>(context)->OnSocketStatus(status);
    } catch (...) {
        // Nothing may leave the socket manager thread's callback; the status is lost.
        TEVRA_LOG_ERROR(Logger, L"Sensu client callback failed on status %u.", unsigned(status));
    }
}

void SensuClient::OnSocketStatus(eSocketStatus status)
{
    switch (status) {
    case eSocketReadable: {
        // Any bytes count as the agent's reply; their content is not examined.
        char reply[256];
        // Read gives 0 when nothing is there and -1 on an error; neither counts as a reply, so the
        // state stays as it is.
        if (socket.Read(reply, sizeof(reply) - 1) > 0) SetState(SensuState::Ready);
        break;
    }
    case eSocketConnected:
        // Also sends the first message left in the queue from an earlier connection.
        SetState(SensuState::Ready);
        TEVRA_LOG_INFO(Logger, L"Sensu client is now connected.");
        break;
    case eSocketTick:
        if (GetState() == SensuState::Connecting && connectTimeout.IsExpired()) {
            TEVRA_LOG_WARN(Logger, L"Connection to sensu client failed.");
            Disconnect();
        }
        break;
    // Every status without a case of its own ends the connection, so a new harmless status needs
    // its own case here.
    default:
        TEVRA_LOG_WARN(Logger, L"Lost connection to sensu client.");
        Disconnect();
        break;
    }
}

}  // namespace tevra
