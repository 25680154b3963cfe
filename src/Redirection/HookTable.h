#pragma once
// Installs a table of replacements over the functions of one system library, behind their import thunks: on Windows
// a game's C runtime calls the functions behind kernel32's and advapi32's thunks directly.

#include <span>

namespace tevra {

struct HookBinding {
    void** slot;  // holds the system function; InstallHook leaves the trampoline there
    void* replacement;
};

struct HookEntry {
    const char* name;
    HookBinding (*bind)();
};

// In table order. A name that leads to a function already hooked through an earlier name is not hooked again: that
// replacement serves both, and the later slot gets its trampoline. Names the library lacks stay unreplaced.
void InstallHookTable(const wchar_t* moduleName, std::span<const HookEntry> entries);

}  // namespace tevra
