#include "Utility/Hooks/CoCreateInstanceHook.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/DebugPrint.h"
#include "Utility/Hooks/InstallHook.h"

#include <bit>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <type_traits>

namespace tevra {
namespace {

struct InterfaceIdLess {
    bool operator()(const IID& left, const IID& right) const { return std::memcmp(&left, &right, sizeof(IID)) < 0; }
};

using FactoryMap = std::map<IID, CoCreateInstanceFactory, InterfaceIdLess>;

// The table lives in static storage and is never destroyed (its destructor is trivial): the detour stays installed
// and may still run for other modules while the process exits. Readers take the lock shared and call the factory after
// leaving it, so that a factory may itself register, and stage 2 may register while game threads create objects.
class FactoryTable {
public:
    FactoryTable() { new (storage) FactoryMap(); }

    CoCreateInstanceFactory Find(REFIID interfaceId)
    {
        AcquireSRWLockShared(&lock);
        auto found = Map().find(interfaceId);
        CoCreateInstanceFactory factory = found == Map().end() ? nullptr : found->second;
        ReleaseSRWLockShared(&lock);
        return factory;
    }

    bool Set(REFIID interfaceId, CoCreateInstanceFactory factory)
    {
        AcquireSRWLockExclusive(&lock);
        bool stored = true;
        if (!factory) {
            Map().erase(interfaceId);
        } else {
            try {
                Map()[interfaceId] = factory;
            } catch (const std::bad_alloc&) {
                stored = false;
            }
        }
        ReleaseSRWLockExclusive(&lock);
        return stored;
    }

private:
    FactoryMap& Map() { return *std::launder(reinterpret_cast<FactoryMap*>(storage)); }

    SRWLOCK lock = SRWLOCK_INIT;
    alignas(FactoryMap) unsigned char storage[sizeof(FactoryMap)];
};

static_assert(std::is_trivially_destructible_v<FactoryTable>);

FactoryTable& Factories()
{
    static FactoryTable table;
    return table;
}

std::once_flag hookTried;

void InstallCoCreateInstanceHook()
{
    HMODULE ole32 = GetModuleHandleA("Ole32");
    if (!ole32) ole32 = LoadLibraryA("Ole32");
    if (!ole32) return;
    CoCreateInstanceReal = std::bit_cast<CoCreateInstanceFactory>(GetProcAddress(ole32, "CoCreateInstance"));
    if (!CoCreateInstanceReal) {
        DebugPrint("ERROR - Could not retrieve procedure address '%s'\n", "CoCreateInstance");
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        return;
    }
    if (!InstallHook(&CoCreateInstanceReal, CoCreateInstanceDetour)) {
        DebugPrint("ERROR - Could not hook '%s'\n", "CoCreateInstance");
        CLOUD_ASSERT_NONTERMINATING(nullptr);
    }
}

}  // namespace

CoCreateInstanceFactory CoCreateInstanceReal = nullptr;

void HookCoCreateInstance(REFIID interfaceId, CoCreateInstanceFactory factory)
{
    std::call_once(hookTried, InstallCoCreateInstanceHook);
    if (!Factories().Set(interfaceId, factory)) {
        DebugPrint("ERROR - Could not register a CoCreateInstance factory\n");
        CLOUD_ASSERT_NONTERMINATING(nullptr);
    }
}

HRESULT STDAPICALLTYPE CoCreateInstanceDetour(REFCLSID classId, LPUNKNOWN outer, DWORD classContext, REFIID interfaceId,
                                              LPVOID* object)
{
    CoCreateInstanceFactory factory = Factories().Find(interfaceId);
    return (factory ? factory : CoCreateInstanceReal)(classId, outer, classContext, interfaceId, object);
}

}  // namespace tevra
