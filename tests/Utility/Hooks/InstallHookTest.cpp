#include "Utility/Hooks/InstallHook.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using tevra::HookAt;
using tevra::InstallHook;

// Executable memory for hand-written functions, each at its own 64-byte line.
class CodePage {
public:
    CodePage()
        : base(
              static_cast<uint8_t*>(VirtualAlloc(nullptr, 64 * 1024, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE)))
    {
    }
    ~CodePage() = default;  // never freed: hooked code must outlive every relay that points at it

    // Places bytes at line `line` plus `misalign` and returns the entry.
    uint8_t* Put(size_t line, const std::vector<uint8_t>& bytes, size_t misalign = 0)
    {
        uint8_t* entry = base + line * 64 + misalign;
        std::memset(base + line * 64, 0xCC, 64);
        std::memcpy(entry, bytes.data(), bytes.size());
        FlushInstructionCache(GetCurrentProcess(), entry, bytes.size());
        return entry;
    }

private:
    uint8_t* base;
};

CodePage& Code()
{
    static CodePage page;
    return page;
}

using IntFunction = int (*)(int);

IntFunction trampolineOfCase = nullptr;

int AddThousand(int value)
{
    return 1000 + trampolineOfCase(value);
}

int ReturnsSeven(int)
{
    return 7;
}

struct RelocationCase {
    const char* name;
    std::vector<uint8_t> code;
    size_t misalign;
    std::vector<std::pair<int, int>> calls;  // argument, result of the function itself
};

std::vector<uint8_t> WithAddress(std::vector<uint8_t> code, size_t at, const void* address)
{
    code.resize(std::max(code.size(), at + sizeof(address)), 0xCC);
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    std::memcpy(code.data() + at, &value, sizeof(value));
    return code;
}

TEST(InstallHook, RelocatesWhatItMovesFromTheEntry)
{
    const RelocationCase cases[] = {
        // mov eax, [rip+10]; ret; ... the value at 16. Placed off an 8-byte boundary: patched by a 16-byte store.
        {"rip-relative load",
         {0x8B, 0x05, 0x0A, 0x00, 0x00, 0x00, 0xC3, 0xCC, 0xCC, 0xCC,
          0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCD, 0xAB, 0x34, 0x12},
         5,
         {{0, 0x1234ABCD}}},
        // test ecx, ecx; jz +6; mov eax, 1; ret; mov eax, 2; ret
        {"conditional branch",
         {0x85, 0xC9, 0x74, 0x06, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3, 0xB8, 0x02, 0x00, 0x00, 0x00, 0xC3},
         0,
         {{0, 2}, {1, 1}}},
        // sub rsp, 40; call +23 (mov eax, 7; ret); add rsp, 40; add eax, 1; ret
        {"relative call",
         {0x48, 0x83, 0xEC, 0x28, 0xE8, 0x17, 0x00, 0x00, 0x00, 0x48, 0x83, 0xC4, 0x28,
          0x83, 0xC0, 0x01, 0xC3, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
          0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xB8, 0x07, 0x00, 0x00, 0x00, 0xC3},
         0,
         {{0, 8}}},
        // jmp +14, padding, then mov eax, 5; ret at 16: a function shorter than the patch, followed by padding
        {"short jump over padding",
         {0xEB, 0x0E, 0x90, 0x90, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
          0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xB8, 0x05, 0x00, 0x00, 0x00, 0xC3},
         0,
         {{0, 5}}},
        // jmp [rip+10] to a function of this program: a bare import thunk
        {"bare thunk",
         WithAddress({0xFF, 0x25, 0x0A, 0x00, 0x00, 0x00}, 16, reinterpret_cast<void*>(&ReturnsSeven)),
         0,
         {{0, 7}}},
    };
    size_t line = 0;
    for (const RelocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = reinterpret_cast<IntFunction>(Code().Put(line++, c.code, c.misalign));
        for (auto [argument, result] : c.calls) ASSERT_EQ(entry(argument), result);

        trampolineOfCase = entry;
        ASSERT_TRUE(InstallHook(&trampolineOfCase, AddThousand));
        EXPECT_NE(trampolineOfCase, entry);
        for (auto [argument, result] : c.calls) {
            EXPECT_EQ(entry(argument), 1000 + result);      // through the hook
            EXPECT_EQ(trampolineOfCase(argument), result);  // the function itself
        }
    }
}

TEST(InstallHook, RefusesWhatItCannotMoveAndChangesNothing)
{
    const RelocationCase cases[] = {
        {"jrcxz", {0xE3, 0x05, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3, 0xB8, 0x02, 0x00, 0x00, 0x00, 0xC3}, 0, {}},
        {"branch into the patch", {0x85, 0xC9, 0x74, 0x00, 0x90, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3}, 0, {}},
        {"jump to itself", {0xEB, 0xFE, 0x90, 0x90, 0x90, 0x90}, 0, {}},
        {"ends before the patch, code after", {0xC3, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3}, 0, {}},
        {"not an instruction", {0x06, 0x06, 0x06, 0x06, 0x06, 0x06}, 0, {}},
        {"no single store covers the patch", {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3}, 13, {}},
    };
    size_t line = 32;
    for (const RelocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t* entry = Code().Put(line++, c.code, c.misalign);
        std::vector<uint8_t> before(entry, entry + c.code.size());
        auto slot = reinterpret_cast<IntFunction>(entry);
        EXPECT_FALSE(InstallHook(&slot, AddThousand));
        EXPECT_EQ(slot, reinterpret_cast<IntFunction>(entry));
        EXPECT_EQ(std::vector<uint8_t>(entry, entry + c.code.size()), before);
    }
    IntFunction none = nullptr;
    EXPECT_FALSE(InstallHook(&none, AddThousand));
    IntFunction some = ReturnsSeven;
    EXPECT_FALSE(InstallHook(&some, static_cast<IntFunction>(nullptr)));
    EXPECT_EQ(some, ReturnsSeven);
}

HMODULE Module(const wchar_t* name)
{
    HMODULE module = GetModuleHandleW(name);
    return module ? module : LoadLibraryW(name);
}

template <typename Function>
Function* Export(const wchar_t* module, const char* name)
{
    return std::bit_cast<Function*>(GetProcAddress(Module(module), name));
}

decltype(&GetTickCount) trueGetTickCount = nullptr;
std::atomic<int> getTickCountCalls{0};

DWORD WINAPI CountingGetTickCount()
{
    ++getTickCountCalls;
    return trueGetTickCount();
}

TEST(InstallHook, HooksASystemFunction)
{
    trueGetTickCount = Export<DWORD WINAPI()>(L"kernel32", "GetTickCount");
    auto entry = trueGetTickCount;
    ASSERT_TRUE(InstallHook(&trueGetTickCount, CountingGetTickCount));
    EXPECT_NE(trueGetTickCount, entry);

    int before = getTickCountCalls;
    DWORD hooked = GetTickCount();  // this program's import reaches kernel32's entry
    EXPECT_EQ(getTickCountCalls, before + 1);
    DWORD direct = trueGetTickCount();
    EXPECT_EQ(getTickCountCalls, before + 1);
    EXPECT_LT(direct - hooked, 1000u);
    EXPECT_LT(static_cast<DWORD>(GetTickCount64()) - direct, 60000u);
}

decltype(&CloseHandle) trueCloseHandle = nullptr;
std::atomic<int> closeHandleCalls{0};

BOOL WINAPI CountingCloseHandle(HANDLE handle)
{
    ++closeHandleCalls;
    return trueCloseHandle(handle);
}

TEST(InstallHook, FollowsAnImportThunkToTheFunctionBehindIt)
{
    auto thunk = Export<BOOL WINAPI(HANDLE)>(L"kernel32", "CloseHandle");
    auto behind = Export<BOOL WINAPI(HANDLE)>(L"kernelbase", "CloseHandle");
    ASSERT_NE(thunk, behind) << "kernel32's CloseHandle is expected to be a stub into kernelbase";
    trueCloseHandle = thunk;
    ASSERT_TRUE(InstallHook(&trueCloseHandle, CountingCloseHandle, HookAt::BehindImportThunk));
    EXPECT_NE(trueCloseHandle, thunk);

    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE second = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    int before = closeHandleCalls;
    EXPECT_TRUE(behind(first));  // kernelbase's entry is hooked
    EXPECT_TRUE(thunk(second));  // and the stub leads there
    EXPECT_EQ(closeHandleCalls, before + 2);

    // The trampoline runs the real function, and the last error survives the replacement.
    HANDLE third = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(trueCloseHandle(third));
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(third));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(closeHandleCalls, before + 3);
}

decltype(&SetLastError) trueSetLastError = nullptr;
std::atomic<int> setLastErrorCalls{0};

void WINAPI CountingSetLastError(DWORD error)
{
    ++setLastErrorCalls;
    trueSetLastError(error);
}

TEST(InstallHook, HooksABareJumpThunkWithoutFollowingIt)
{
    trueSetLastError = Export<void WINAPI(DWORD)>(L"kernel32", "SetLastError");
    const auto* bytes = reinterpret_cast<const uint8_t*>(trueSetLastError);
    ASSERT_TRUE(bytes[0] == 0xFF && bytes[1] == 0x25) << "kernel32's SetLastError is expected to be a jmp [rip+x]";
    ASSERT_TRUE(InstallHook(&trueSetLastError, CountingSetLastError));

    int before = setLastErrorCalls;
    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
    EXPECT_GE(setLastErrorCalls, before + 1);
    trueSetLastError(4321);
    EXPECT_EQ(GetLastError(), 4321u);
}

decltype(&GetTickCount64) trueGetTickCount64 = nullptr;
std::atomic<long> getTickCount64Calls{0};

ULONGLONG WINAPI CountingGetTickCount64()
{
    getTickCount64Calls.fetch_add(1, std::memory_order_relaxed);
    return trueGetTickCount64();
}

TEST(InstallHook, InstallsWhileOtherThreadsCallTheFunction)
{
    auto entry = Export<ULONGLONG WINAPI()>(L"kernel32", "GetTickCount64");
    trueGetTickCount64 = entry;
    constexpr int threadCount = 4;
    std::atomic<bool> stop{false};
    std::atomic<long> callsBefore{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    callers.reserve(threadCount);
    for (int i = 0; i < threadCount; ++i) {
        callers.emplace_back([&] {
            ULONGLONG (*volatile function)() = entry;  // called through the entry, never a cached copy
            ULONGLONG last = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                ULONGLONG now = function();
                if (now < last) ++wrong;
                last = now;
                callsBefore.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    auto waitFor = [](auto condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return condition();
    };
    EXPECT_TRUE(waitFor([&] { return callsBefore.load() > 100000; }));
    EXPECT_TRUE(InstallHook(&trueGetTickCount64, CountingGetTickCount64));
    EXPECT_TRUE(waitFor([&] { return getTickCount64Calls.load() > 100000; }));
    stop = true;
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(wrong, 0);
}

// Last in this program: it leaves the hook table full.
TEST(InstallHook, KeepsAtMostItsLimitOfHooks)
{
    // Functions "mov eax, n; ret", hooked until the table is full; the first one refused stays as it was.
    int installed = 0;
    bool refused = false;
    for (int n = 0; n < tevra::MaxHooks + 8 && !refused; ++n) {
        std::vector<uint8_t> code = {0xB8, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0x00, 0x00, 0xC3};
        auto entry = reinterpret_cast<IntFunction>(Code().Put(64 + n % 900, code));
        auto slot = entry;
        if (InstallHook(&slot, AddThousand)) {
            ++installed;
        } else {
            refused = true;
            EXPECT_EQ(slot, entry);
            EXPECT_EQ(entry(0), n);
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_LE(installed, tevra::MaxHooks);
    EXPECT_GT(installed, tevra::MaxHooks - 16);  // other tests of this program may have hooked a few
}

}  // namespace
