#include "Redirection/HookTable.h"

#include "Utility/Hooks/InstallHook.h"

#include <windows.h>

#include <utility>
#include <vector>

namespace tevra {

void InstallHookTable(const wchar_t* moduleName, std::span<const HookEntry> entries)
{
    HMODULE module = GetModuleHandleW(moduleName);
    if (!module) return;
    std::vector<std::pair<void*, void**>> hooked;  // the function patched, and the slot of its trampoline
    for (const HookEntry& entry : entries) {
        void* function = reinterpret_cast<void*>(GetProcAddress(module, entry.name));
        if (!function) continue;
        const HookBinding binding = entry.bind();
        void* target = FindHookTarget(function, HookAt::BehindImportThunk);
        void** earlier = nullptr;
        for (const auto& [patched, slot] : hooked) {
            if (patched == target) earlier = slot;
        }
        if (earlier) {
            *binding.slot = *earlier;
            continue;
        }
        *binding.slot = function;
        InstallHook(binding.slot, binding.replacement, HookAt::BehindImportThunk);
        hooked.emplace_back(target, binding.slot);
    }
}

}  // namespace tevra
