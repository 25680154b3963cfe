#pragma once
// Hooking a system function by its export name: the slot first takes the function's address, then the trampoline.

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/DebugPrint.h"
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

// HookExport for a function that must be hooked: a failure prints which step failed and makes a non-terminating
// report.
template <typename Function>
bool HookExportOrReport(HMODULE module, const char* name, Function** slot, Function* replacement)
{
    switch (HookExport(module, name, slot, replacement)) {
    case ExportHookResult::Hooked:
        return true;
    case ExportHookResult::NotFound:
        DebugPrint("ERROR - Could not retrieve procedure address '%s'\n", name);
        break;
    case ExportHookResult::NotHooked:
        DebugPrint("ERROR - Could not hook '%s'\n", name);
        break;
    }
    CLOUD_ASSERT_NONTERMINATING(nullptr);
    return false;
}

}  // namespace tevra
