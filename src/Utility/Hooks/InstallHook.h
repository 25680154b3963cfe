#pragma once
// Inline function hooks. The entry of a function is overwritten with a 5-byte jump to a relay that jumps to the
// replacement; the instructions moved away from the entry run in a trampoline, through which the replacement still
// calls the function itself. At most 256 hooks per process, and a hook is never removed: relays and trampolines
// live until the process ends. The patch is one store, so other threads may call the function meanwhile; only a
// thread suspended between two instructions inside the patched five bytes would resume in the middle of the jump
// (the hot-patch entries of system functions are one instruction of eight bytes, so none can be).

#include <type_traits>

namespace tevra {

enum class HookAt {
    Entry,              // the address given
    BehindImportThunk,  // past jmp [rip+x] stubs (most kernel32 exports) to the function they lead to
};

constexpr int MaxHooks = 256;

// slot holds the function's address. On success every call of the function reaches replacement, and slot holds the
// trampoline (stored before the function is patched, so a replacement that runs at once already finds it). On failure
// nothing is changed, one DebugPrint line says why, and the result is false.
bool InstallHook(void** slot, void* replacement, HookAt at = HookAt::Entry);

// The address that InstallHook would patch for function: the function itself, or for BehindImportThunk the function
// that its import thunks lead to. Two names whose targets are equal are one function, to be hooked once.
void* FindHookTarget(void* function, HookAt at);

// The same for a typed pointer, such as one declared as decltype(&CreateFileW).
template <typename Function>
    requires std::is_function_v<Function>
bool InstallHook(Function** slot, Function* replacement, HookAt at = HookAt::Entry)
{
    return InstallHook(reinterpret_cast<void**>(slot), reinterpret_cast<void*>(replacement), at);
}

}  // namespace tevra
