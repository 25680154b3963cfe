#include "Utility/Hooks/InstallHook.h"

#include "Common/Utility/DebugPrint.h"
#include "Utility/Hooks/EntryPatch.h"
#include "Utility/Hooks/HookMemory.h"
#include "Utility/Hooks/PrologueRelocator.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace tevra {
namespace {

using hooks::EntryPatchLength;
using hooks::HookRecordSize;

// A record is the relay (jmp [rip+0] and the replacement's address) followed by the trampoline.
constexpr size_t RelaySize = 16;
constexpr size_t CodeWindow = 32;  // bytes read from an entry: the longest prologue that a patch can need, and more

std::mutex installLock;
int installedHooks = 0;

// How many bytes from address on (up to wanted) are committed and readable.
size_t ReadableBytes(const void* address, size_t wanted)
{
    constexpr DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    size_t total = 0;
    const uint8_t* at = static_cast<const uint8_t*>(address);
    while (total < wanted) {
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQuery(at + total, &region, sizeof(region)) || region.State != MEM_COMMIT ||
            (region.Protect & PAGE_GUARD) || !(region.Protect & readable))
            break;
        total = static_cast<const uint8_t*>(region.BaseAddress) + region.RegionSize - at;
    }
    return total < wanted ? total : wanted;
}

// Follows jmp [rip+x] stubs, each perhaps after a hot-patch no-op, to the function behind them.
uint8_t* FollowImportThunk(uint8_t* entry)
{
    static constexpr uint8_t hotPatchNop[] = {0x48, 0x8D, 0xA4, 0x24, 0x00, 0x00, 0x00, 0x00};  // lea rsp, [rsp+0]
    for (int hop = 0; hop < 4; ++hop) {
        uint8_t code[16];
        size_t length = ReadableBytes(entry, sizeof(code));
        std::memcpy(code, entry, length);
        size_t at = 0;
        if (length >= sizeof(hotPatchNop) && std::memcmp(code, hotPatchNop, sizeof(hotPatchNop)) == 0)
            at = sizeof(hotPatchNop);
        if (at + 7 <= length && code[at] == 0x48 && code[at + 1] == 0xFF && code[at + 2] == 0x25) ++at;  // rex.w
        if (at + 6 > length || code[at] != 0xFF || code[at + 1] != 0x25) break;
        int32_t displacement;
        std::memcpy(&displacement, code + at + 2, sizeof(displacement));
        uint8_t* const* pointer = reinterpret_cast<uint8_t* const*>(entry + at + 6 + displacement);
        if (ReadableBytes(static_cast<const void*>(pointer), sizeof(*pointer)) < sizeof(*pointer) || !*pointer) break;
        entry = *pointer;
    }
    return entry;
}

bool Refuse(const void* entry, const char* reason)
{
    DebugPrint("Hook at %p refused: %s\n", entry, reason);
    return false;
}

}  // namespace

void* FindHookTarget(void* function, HookAt at)
{
    if (!function || at == HookAt::Entry) return function;
    return FollowImportThunk(static_cast<uint8_t*>(function));
}

bool InstallHook(void** slot, void* replacement, HookAt at)
{
    if (!slot || !*slot || !replacement) return Refuse(slot ? *slot : nullptr, "no function or no replacement");
    std::lock_guard<std::mutex> lock(installLock);
    void* const original = *slot;
    uint8_t* entry = static_cast<uint8_t*>(FindHookTarget(original, at));
    if (installedHooks >= MaxHooks) return Refuse(entry, "all hooks in use");

    uint8_t code[CodeWindow];
    size_t available = ReadableBytes(entry, sizeof(code));
    if (available < EntryPatchLength) return Refuse(entry, "entry not readable");
    std::memcpy(code, entry, available);

    uint8_t* record = hooks::FindRecordNear(entry);
    if (!record) return Refuse(entry, "no memory within 2 GiB");
    uint8_t* trampoline = record + RelaySize;

    uint8_t image[HookRecordSize] = {0xFF, 0x25, 0x00, 0x00, 0x00, 0x00};
    const uint64_t destination = reinterpret_cast<uintptr_t>(replacement);
    std::memcpy(image + 6, &destination, sizeof(destination));
    hooks::RelocatedPrologue moved;
    hooks::RelocationStatus status = hooks::RelocatePrologue(
        code, available, reinterpret_cast<uintptr_t>(entry), EntryPatchLength, image + RelaySize,
        sizeof(image) - RelaySize, reinterpret_cast<uintptr_t>(trampoline), moved);
    if (status != hooks::RelocationStatus::Relocated) return Refuse(entry, hooks::RelocationStatusText(status));
    if (!hooks::WriteRecord(record, image, RelaySize + moved.trampolineLength))
        return Refuse(entry, "trampoline not writable");
    // From here on the record may be run, so it is never handed out again.
    hooks::CommitRecord(record);

    // The trampoline is in the slot before the patch makes the replacement reachable.
    __atomic_store_n(slot, static_cast<void*>(trampoline), __ATOMIC_SEQ_CST);
    if (!hooks::WriteEntryJump(entry, record)) {
        __atomic_store_n(slot, original, __ATOMIC_SEQ_CST);
        return Refuse(entry, "entry cannot be patched in one store");
    }
    ++installedHooks;
    return true;
}

}  // namespace tevra
