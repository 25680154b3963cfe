#pragma once
// Hooking a system function by its export name: the slot first takes the function's address, then the trampoline.

#include "Utility/Hooks/InstallHook.h"

#include <windows.h>

namespace tevra {

enum class ExportHookResult { Hooked, NotFound, NotHooked };

template <typename Function>
ExportHookResult HookExport(HMODULE module, const char* name, Function** slot, Function* replacement)
{
    FARPROC address = module ? GetProcAddress(module, name) : nullptr;
    if (!address) return ExportHookResult::NotFound;
    *slot = reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
    return InstallHook(slot, replacement, HookAt::Entry) ? ExportHookResult::Hooked : ExportHookResult::NotHooked;
}

}  // namespace tevra
