#pragma once
// Hooking a system function by its export name: the slot first takes the function's address, then the trampoline.

#include "Utility/Hooks/InstallHook.h"

#include <windows.h>

#include <bit>

namespace tevra {

enum class ExportHookResult { Hooked, NotFound, NotHooked };

template <typename Function>
ExportHookResult HookExport(HMODULE module, const char* name, Function** slot, Function* replacement)
{
    FARPROC address = module ? GetProcAddress(module, name) : nullptr;
    if (!address) return ExportHookResult::NotFound;
    *slot = std::bit_cast<Function*>(address);
    return InstallHook(slot, replacement, HookAt::Entry) ? ExportHookResult::Hooked : ExportHookResult::NotHooked;
}

}  // namespace tevra
