#include "Quorvel/Startup.h"

#include <windows.h>

namespace tevra {
namespace {

BOOL DllMainDispatch(HMODULE module, DWORD reason)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        OstwinInitDll(module);
        break;
    case DLL_PROCESS_DETACH:
        ProcessDetach();
        break;
    default:
        break;
    }
    return TRUE;
}

}  // namespace
}  // namespace tevra

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    tevra::ModuleHandle = module;
    tevra::OverlayFontAtlasResourceId = 11002;
    tevra::OverlayFontDescriptionResourceId = 11005;
    return tevra::DllMainDispatch(module, reason);
}
