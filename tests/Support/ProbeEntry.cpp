// The entry of a probe: a DLL of the tests that holds the library's start-up objects. It starts and stops them as
// Quorvel.dll's own entry does, and its export ProbeEnterStage2 enters stage 2 the way the library's entry points do.

#include "Quorvel/Startup.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) tevra::OstwinInitDll(module);
    if (reason == DLL_PROCESS_DETACH) tevra::ProcessDetach();
    return TRUE;
}

extern "C" __declspec(dllexport) void ProbeEnterStage2()
{
    tevra::EnsureDeferredInit();
}
