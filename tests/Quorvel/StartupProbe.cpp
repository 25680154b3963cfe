// The library's start-up objects in a DLL of their own, with exports that let a test program enter stage 2 and make
// reports the way the library's entry points and subsystems do.

#include "Common/Networking/Socket.h"
#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/JsonValue.h"
#include "Common/Utility/LoggerHolder.h"
#include "Networking/Launcher/LauncherClient.h"
#include "Networking/Launcher/PropertyObserver.h"
#include "Quorvel/Startup.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <thread>

// Two threads reach stage 2 at once; neither may go on before it has finished.
extern "C" __declspec(dllexport) void ProbeEnterStage2Twice()
{
    std::thread first(tevra::EnsureDeferredInit), second(tevra::EnsureDeferredInit);
    first.join();
    second.join();
    if (!tevra::DeferredInitDone) ExitProcess(5);
}

extern "C" __declspec(dllexport) void ProbeReportTerminating()
{
    CLOUD_FATAL(L"Probe %s %d", L"report", 7);
}

extern "C" __declspec(dllexport) void ProbeReportNonTerminating()
{
    if (CLOUD_ASSERT_NONTERMINATING(L"Probe goes on")) OutputDebugStringA("report continued\n");
}

// A message with text outside ASCII and a lone surrogate, which a strict UTF-8 conversion would refuse.
extern "C" __declspec(dllexport) void ProbeReportUnicode()
{
    const wchar_t message[] = {L'S', L'p', L'i', L'e', L'l', 0x00FC, L' ', 0x4E16, L' ', 0xD800, L'!', 0};
    CLOUD_ASSERT_NONTERMINATING(L"%s", message);
}

// One DEBUG line through each of four loggers, whose levels the properties and the filter file may set.
extern "C" __declspec(dllexport) void ProbeLogAtDebug()
{
    static tevra::LoggerHolder loud(L"Probe.Loud"), quiet(L"Probe.Quiet"), filtered(L"Probe.Filtered"),
        plain(L"Probe.Plain");
    TEVRA_LOG_DEBUG(loud, L"loud line");
    TEVRA_LOG_DEBUG(quiet, L"quiet line");
    TEVRA_LOG_FATAL(quiet, L"quiet fatal line");
    TEVRA_LOG_DEBUG(filtered, L"filtered line");
    TEVRA_LOG_DEBUG(plain, L"plain line");
}

extern "C" __declspec(dllexport) void ProbeReportWithoutMessage()
{
    CLOUD_ASSERT_NONTERMINATING(nullptr);
}

// A terminating report made on the socket manager thread, inside a callback that holds its socket's lock: the
// process must still detach and end.
extern "C" __declspec(dllexport) void ProbeReportFromSocketCallback()
{
    static tevra::Socket listener;
    static tevra::Socket client;
    listener.SetCallback(
        [](tevra::eSocketStatus status, void*) {
            if (status == tevra::eSocketReadable) CLOUD_FATAL(L"Probe report from a callback");
        },
        nullptr);
    if (!listener.Open(false) || !listener.Bind(0, 1) || !listener.Listen()) ExitProcess(6);
    SOCKADDR_IN6 bound{};
    int length = sizeof(bound);
    getsockname(listener.Handle(), reinterpret_cast<sockaddr*>(&bound), &length);
    char address[64];
    wsprintfA(address, "127.0.0.1:%u", ntohs(bound.sin6_port));
    if (!client.Open(false) || !client.Connect(address)) ExitProcess(7);
    Sleep(INFINITE);
}

namespace {

// Prints every property change that the launcher makes, with the value as the store now holds it.
class PrintingObserver : public CloudProperties::PropertyObserver {
public:
    void OnPropertyChanged(const char* dottedKey) override
    {
        std::string value = "<none>";
        if (auto node = tevra::CopyPropertyNode(dottedKey)) {
            value.clear();
            node->Serialize(value, true, 0);
        }
        tevra::DebugPrint("observed %s=%s\n", dottedKey, value.c_str());
    }
};

PrintingObserver Observer;

}  // namespace

// Stage 2, which makes the launcher client and starts the game port (which reports to the client), and an observer of
// the launcher's property changes.
extern "C" __declspec(dllexport) void ProbeLauncherSession()
{
    tevra::EnsureDeferredInit();
    if (!tevra::AddPropertyObserver(&Observer)) ExitProcess(8);
}

namespace {

// Whether the game port still takes a connection once the probe has detached: its static objects go after its
// DllMain, and so after the detach sequence.
class GamePortCheck {
public:
    void Arm(uint16_t gamePort) { port = gamePort; }
    ~GamePortCheck()
    {
        if (!port) return;
        SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool open = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        closesocket(probe);
        OutputDebugStringA(open ? "game port open after detach\n" : "game port closed at detach\n");
    }

private:
    uint16_t port = 0;
};

GamePortCheck AfterDetach;

}  // namespace

// Checks the configured game port after detach. Winsock is started once more, as a game that uses it does, so that
// the library's own clean-ups leave Winsock and its sockets alive.
extern "C" __declspec(dllexport) void ProbeCheckGamePortAfterDetach()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    AfterDetach.Arm(static_cast<uint16_t>(tevra::GetIntProperty("Cloud.Network.GamePort", 0)));
}
