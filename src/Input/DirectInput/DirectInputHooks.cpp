#include "Input/DirectInput/DirectInputHooks.h"

#include "Common/Utility/CloudAssert.h"
#include "Input/DirectInput/CloudDirectInput7.h"
#include "Input/DirectInput/CloudDirectInput8.h"
#include "Input/DirectInput/CreateCloudDirectInput.h"
#include "Input/DirectInput/SystemCaller.h"
#include "Input/ExportHook.h"
#include "Utility/Hooks/CoCreateInstanceHook.h"
#include "Utility/Hooks/LastErrorKeeper.h"
#include "Utility/PropertyStore.h"

namespace tevra {

DirectInput8CreateFunction RealDirectInput8Create = nullptr;

namespace {

using Factory = HRESULT (*)(void** object, IUnknown* outer);

struct ServedInterface {
    const IID* id;
    Factory create;
};

// DirectInput 7 objects are only ever made through DirectInput8Create; the older entry points are not replaced.
constexpr ServedInterface DirectInput8CreateInterfaces[] = {
    {&IID_IDirectInputA, CreateCloudDirectInput<CloudDirectInput7<0>>},
    {&IID_IDirectInput2A, CreateCloudDirectInput<CloudDirectInput7<0>>},
    {&IID_IDirectInput7A, CreateCloudDirectInput<CloudDirectInput7<0>>},
    {&IID_IDirectInputW, CreateCloudDirectInput<CloudDirectInput7<1>>},
    {&IID_IDirectInput2W, CreateCloudDirectInput<CloudDirectInput7<1>>},
    {&IID_IDirectInput7W, CreateCloudDirectInput<CloudDirectInput7<1>>},
    {&IID_IDirectInput8A, CreateCloudDirectInput<CloudDirectInput8<0>>},
    {&IID_IDirectInput8W, CreateCloudDirectInput<CloudDirectInput8<1>>},
};

constexpr ServedInterface CoCreateInstanceInterfaces[] = {
    {&IID_IDirectInput8A, CreateCloudDirectInput<CloudDirectInput8<0>>},
    {&IID_IDirectInput8W, CreateCloudDirectInput<CloudDirectInput8<1>>},
};

template <size_t N>
Factory FactoryFor(const ServedInterface (&served)[N], REFIID riid)
{
    for (const ServedInterface& entry : served) {
        if (riid == *entry.id) return entry.create;
    }
    return nullptr;
}

}  // namespace

bool InstallDirectInputHooks()
{
    if (!GetBoolProperty("Cloud.Input.DirectInput8", false)) return true;
    for (const ServedInterface& entry : CoCreateInstanceInterfaces)
        HookCoCreateInstance(*entry.id, CoCreateDirectInput8);
    HMODULE dinput8 = GetModuleHandleA("dinput8");
    if (!dinput8) dinput8 = LoadLibraryA("dinput8");
    if (!dinput8) return false;
    return HookExportOrReport(dinput8, "DirectInput8Create", &RealDirectInput8Create, &FakeDirectInput8Create);
}

HRESULT WINAPI FakeDirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* object, LPUNKNOWN outer)
{
    LastErrorKeeper keeper;
    // The system's own callers (under Wine, its joystick functions) ask an object for more than the emulation
    // serves, and a refused call would end the game: they keep the system's DirectInput.
    if (IsSystemModuleAddress(__builtin_return_address(0))) {
        HRESULT result = RealDirectInput8Create(instance, version, riid, object, outer);
        keeper.Note();
        return result;
    }
    if (Factory create = FactoryFor(DirectInput8CreateInterfaces, riid)) return create(object, outer);
    CLOUD_ASSERT_NONTERMINATING(nullptr);
    HRESULT result = RealDirectInput8Create(instance, version, riid, object, outer);
    keeper.Note();
    return result;
}

HRESULT STDAPICALLTYPE CoCreateDirectInput8(REFCLSID, LPUNKNOWN outer, DWORD, REFIID riid, LPVOID* object)
{
    LastErrorKeeper keeper;
    if (Factory create = FactoryFor(CoCreateInstanceInterfaces, riid)) return create(object, outer);
    CLOUD_ASSERT_NONTERMINATING(nullptr);
    return E_NOINTERFACE;
}

}  // namespace tevra
