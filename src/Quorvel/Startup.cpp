#include "Quorvel/Startup.h"

#include "Audio/AudioCapture.h"
#include "Audio/AudioMixerThread.h"
#include "Audio/GamePortServer.h"
#include "Common/Networking/SocketCommon.h"
#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/Strings.h"
#include "Input/CursorRecordSink.h"
#include "Input/DirectInput/DirectInputBroadcast.h"
#include "Input/DirectInput/DirectInputHooks.h"
#include "Input/FocusHooks.h"
#include "Input/InitializeInput.h"
#include "Input/InputDispatcher.h"
#include "Input/XInput/XInputEmulation.h"
#include "Networking/ClientSession/ClientSession.h"
#include "Networking/Launcher/CloudPropertiesClient.h"
#include "Networking/Launcher/LauncherClient.h"
#include "Profiling/Profiling.h"
#include "Quorvel/CommandStreamWiring.h"
#include "Redirection/InstallFileRedirection.h"
#include "Redirection/InstallRegistryRedirection.h"
#include "Redirection/MarkerFiles.h"
#include "Rendering/D3D9/ShaderCache/ShaderCache.h"
#include "Rendering/ProxyObjects/CloudClientHandleTable.h"
#include "Threading/ProcessAffinity.h"
#include "Utility/Hooks/CoCreateInstanceHook.h"
#include "Utility/Hooks/ProcessExitHook.h"
#include "Utility/LoadProperties.h"
#include "Utility/Logging.h"
#include "Utility/PropertyStore.h"

#include <winsock2.h>

#include <mmdeviceapi.h>

#include <cstring>
#include <string>

namespace tevra {

HMODULE ModuleHandle = nullptr;
int OverlayFontAtlasResourceId = 0;
int OverlayFontDescriptionResourceId = 0;
volatile BYTE DeferredInitDone = 0;

namespace {

INIT_ONCE DeferredInitOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK RunDeferredInitOnce(PINIT_ONCE, PVOID, PVOID*)
{
    BOOL result = InitDllDeferred();
    DeferredInitDone = 1;
    return result;
}

// Replaces every "<ProcessId>" in path by the decimal process id, resuming the search after each insertion.
std::string ExpandProcessId(std::string path)
{
    static constexpr char Placeholder[] = "<ProcessId>";
    std::string id;
    FormatString(id, "%d", static_cast<int>(GetCurrentProcessId()));
    for (size_t at = path.find(Placeholder); at != std::string::npos; at = path.find(Placeholder, at + id.size())) {
        path.replace(at, sizeof(Placeholder) - 1, id);
    }
    return path;
}

// The game port and the input emulation do not know each other. The cursor that the game sets goes to the player;
// the server is built on the first record, not here inside process attach.
void ConnectCursorToGamePort()
{
    SetCursorRecordSink({[](int32_t x, int32_t y) { GamePortServer::Instance().SendCursorPosition(x, y); },
                         [](bool shown) { GamePortServer::Instance().SendCursorVisibility(shown); }});
}

// The player's records go to the input dispatcher, a connected player stops the XInput emulation from consulting a
// real pad, and the port that was opened (or not) goes to the launcher client, when there is one. Before the first
// start, so that no record and no report can come earlier.
void ConnectGamePort()
{
    static_assert(sizeof(InputEvent) == InputEventSize && sizeof(RawInputEvent) == RawInputEventSize);
    GamePortConnections connections;
    connections.inputEvent = [](const std::byte(&bytes)[InputEventSize]) {
        InputEvent record;
        std::memcpy(&record, bytes, sizeof(record));
        DispatchInputEvent(record);
    };
    connections.rawInputEvent = [](const std::byte(&bytes)[RawInputEventSize]) {
        RawInputEvent record;
        std::memcpy(&record, bytes, sizeof(record));
        QueueRawInputEvent(record);
    };
    connections.honorRealGamepad = SetHonorRealGamepad;
    connections.reportGamePort = [](bool open, int port) {
        if (LauncherClient) LauncherClient->ReportGamePort(open, port);
    };
    GamePortServer::Instance().Connect(connections);
}

}  // namespace

bool OstwinInitDll(HMODULE module)
{
    ModuleHandle = module;
    WireCommandStream();
    // Hooks stay installed until the process ends, so the code they jump to must never be unmapped.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&OstwinInitDll), &pinned);
    // Before anything can log: an exit must not kill a thread inside the logging library.
    HookProcessExit();

    if (LoadProperties() && GetBoolProperty("Cloud.Debug.BreakOnStartup", false)) {
        MessageBoxW(nullptr, L"Attach ?", L"Attach", MB_OK);
    }
    InstallRegistryRedirection();
    InstallFileRedirection();

    ConnectCursorToGamePort();
    // The DirectInput emulation sits on top of the input emulation, which does not know it.
    SetDirectInputHookInstaller(InstallDirectInputHooks);
    SetDirectInputBroadcast(BroadcastDirectInputEvents);
    InitializeInput();
    FakeWindowAlwaysActive();

    std::string logToFile;
    GetStringProperty(logToFile, "Cloud.Logging.LogToFile", "");
    if (!logToFile.empty()) {
        SetDebugLogFile(ExpandProcessId(logToFile).c_str());
        DebugPrint("OstwinInitDll()\n");
    }
    return true;
}

bool InitDllDeferred()
{
    // Before any Direct3D 9 object can exist; opening needs no compiler library.
    ShaderCache::Create();
    StartProcessAffinity();
    Init_CloudLog(false);
    SocketCommon::Startsockets(0, 0);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);

    std::string launcherIP;
    GetStringProperty(launcherIP, "Cloud.Network.LauncherIP", "");
    if (!launcherIP.empty()) CreateLauncherClient(launcherIP, GetIntProperty("Cloud.Network.LauncherPort", 16666));
    StartProfiling(ProcessProfilingState());

    ConnectGamePort();
    // With audio capture the game port is started twice, so that detach and the audio shut-down each give one back.
    AudioEnabled = IsAudioEnabled();
    if (AudioEnabled) {
        HookCoCreateInstance(__uuidof(IMMDeviceEnumerator), CreateCloudMMDeviceEnumerator);
        GamePortServer::Instance().Start();
        StartAudioMixerThread();
    }
    GamePortServer::Instance().Start();
    return true;
}

void EnsureDeferredInit()
{
    if (!DeferredInitDone) InitOnceExecuteOnce(&DeferredInitOnce, RunDeferredInitOnce, nullptr, nullptr);
}

bool TermDll()
{
    StopProcessAffinity();
    // A server that nothing has built has nothing to stop.
    if (GamePortServer* server = GamePortServer::Existing()) server->Stop();
    ShutdownAudio();
    StopProfiling();
    DeleteLauncherClient();
    WSACleanup();
    // The sender stops before the session goes, and the handle table closes between the two.
    DeleteClientSessionConnection();
    CloudClientHandleTable::Destroy();
    ShutdownClientSession();
    WSACleanup();
    Term_CloudLog(false);
    ShaderCache::Destroy();
    return true;
}

void ProcessDetach()
{
    TermDll();
    // The redirection's lock and handle counts stay: the CloseHandle replacement runs for other modules' detach too.
    // The hive stays open as well; the RegCloseKey replacement leaves its key alone.
    if (FileRedirectionActive) WriteMarkerFile("ok");
    RegCloseKey(HiveKey);
    DeletePropertyRoot();
}

}  // namespace tevra
