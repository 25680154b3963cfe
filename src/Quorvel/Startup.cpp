#include "Quorvel/Startup.h"

#include "Common/Networking/SocketCommon.h"
#include "Common/Utility/DebugPrint.h"
#include "Common/Utility/Strings.h"
#include "Input/DirectInput/DirectInputBroadcast.h"
#include "Input/DirectInput/DirectInputHooks.h"
#include "Input/FocusHooks.h"
#include "Input/InitializeInput.h"
#include "Input/InputDispatcher.h"
#include "Threading/ProcessAffinity.h"
#include "Utility/LoadProperties.h"
#include "Utility/Logging.h"
#include "Utility/PropertyStore.h"

#include <winsock2.h>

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

}  // namespace

bool OstwinInitDll(HMODULE module)
{
    ModuleHandle = module;
    // Hooks stay installed until the process ends, so the code they jump to must never be unmapped.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&OstwinInitDll), &pinned);

    if (LoadProperties() && GetBoolProperty("Cloud.Debug.BreakOnStartup", false)) {
        MessageBoxW(nullptr, L"Attach ?", L"Attach", MB_OK);
    }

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
    StartProcessAffinity();
    Init_CloudLog(false);
    SocketCommon::Startsockets(0, 0);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    return true;
}

void EnsureDeferredInit()
{
    if (!DeferredInitDone) InitOnceExecuteOnce(&DeferredInitOnce, RunDeferredInitOnce, nullptr, nullptr);
}

bool TermDll()
{
    StopProcessAffinity();
    WSACleanup();
    WSACleanup();
    Term_CloudLog(false);
    return true;
}

void ProcessDetach()
{
    TermDll();
    DeletePropertyRoot();
}

}  // namespace tevra
