#include "Common/Utility/ProcessExit.h"

#include <windows.h>

namespace tevra {

bool ProcessIsExiting()
{
    // The loader's own answer; true from the moment the process starts to detach its libraries for good.
    using ShutdownInProgress = BOOLEAN(NTAPI*)();
    static const auto inProgress = reinterpret_cast<ShutdownInProgress>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress")));
    return inProgress && inProgress();
}

}  // namespace tevra
