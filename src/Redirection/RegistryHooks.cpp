#include "Redirection/RegistryHooks.h"

#include "Redirection/HookTable.h"
#include "Redirection/InstallRegistryRedirection.h"
#include "Redirection/SystemRegistryFunctions.h"

#include <iterator>
#include <type_traits>

namespace tevra {

SystemRegistryFunctions SystemRegistry;

namespace {

using R = SystemRegistryFunctions;

template <typename Member>
struct MemberOf;
template <typename Class, typename Type>
struct MemberOf<Type Class::*> {
    using type = Type;
};

// Every replacement but RegCloseKey. The key substitution is the same however often it is applied, so the system's
// own nested registry calls need no guard; nothing here touches the last error.
template <auto Slot, typename Function = typename MemberOf<std::remove_cv_t<decltype(Slot)>>::type>
struct CurrentUserToHive;

template <auto Slot, typename Result, typename... Arguments>
struct CurrentUserToHive<Slot, Result (*)(HKEY, Arguments...)> {
    static Result WINAPI Entry(HKEY key, Arguments... arguments)
    {
        HKEY hive = HiveKey;
        return (SystemRegistry.*Slot)(hive && key == HKEY_CURRENT_USER ? hive : key, arguments...);
    }
};

// The hive stays open until the process ends: the game may close the key that it was handed for HKEY_CURRENT_USER.
LSTATUS WINAPI CloseKeyUnlessHive(HKEY key)
{
    if (key && key == HiveKey) return ERROR_SUCCESS;
    return SystemRegistry.RegCloseKey(key);
}

template <auto Slot, auto Replacement>
HookBinding Bind()
{
    return {reinterpret_cast<void**>(&(SystemRegistry.*Slot)), reinterpret_cast<void*>(Replacement)};
}

template <auto Slot>
HookBinding Substitute()
{
    return Bind<Slot, &CurrentUserToHive<Slot>::Entry>();
}

constexpr HookEntry RegistryHookTable[] = {
    {"RegCloseKey", Bind<&R::RegCloseKey, &CloseKeyUnlessHive>},
    {"RegCreateKeyW", Substitute<&R::RegCreateKeyW>},
    {"RegCreateKeyA", Substitute<&R::RegCreateKeyA>},
    {"RegCreateKeyExW", Substitute<&R::RegCreateKeyExW>},
    {"RegCreateKeyExA", Substitute<&R::RegCreateKeyExA>},
    {"RegDeleteKeyW", Substitute<&R::RegDeleteKeyW>},
    {"RegDeleteKeyA", Substitute<&R::RegDeleteKeyA>},
    {"RegDeleteKeyValueW", Substitute<&R::RegDeleteKeyValueW>},
    {"RegDeleteKeyValueA", Substitute<&R::RegDeleteKeyValueA>},
    {"RegDeleteValueW", Substitute<&R::RegDeleteValueW>},
    {"RegDeleteValueA", Substitute<&R::RegDeleteValueA>},
    {"RegEnumKeyW", Substitute<&R::RegEnumKeyW>},
    {"RegEnumKeyA", Substitute<&R::RegEnumKeyA>},
    {"RegEnumKeyExW", Substitute<&R::RegEnumKeyExW>},
    {"RegEnumKeyExA", Substitute<&R::RegEnumKeyExA>},
    {"RegEnumValueW", Substitute<&R::RegEnumValueW>},
    {"RegEnumValueA", Substitute<&R::RegEnumValueA>},
    {"RegGetValueW", Substitute<&R::RegGetValueW>},
    {"RegGetValueA", Substitute<&R::RegGetValueA>},
    {"RegOpenKeyW", Substitute<&R::RegOpenKeyW>},
    {"RegOpenKeyA", Substitute<&R::RegOpenKeyA>},
    {"RegOpenKeyExW", Substitute<&R::RegOpenKeyExW>},
    {"RegOpenKeyExA", Substitute<&R::RegOpenKeyExA>},
    {"RegQueryInfoKeyW", Substitute<&R::RegQueryInfoKeyW>},
    {"RegQueryInfoKeyA", Substitute<&R::RegQueryInfoKeyA>},
    {"RegQueryMultipleValuesW", Substitute<&R::RegQueryMultipleValuesW>},
    {"RegQueryMultipleValuesA", Substitute<&R::RegQueryMultipleValuesA>},
    {"RegQueryValueW", Substitute<&R::RegQueryValueW>},
    {"RegQueryValueA", Substitute<&R::RegQueryValueA>},
    {"RegQueryValueExW", Substitute<&R::RegQueryValueExW>},
    {"RegQueryValueExA", Substitute<&R::RegQueryValueExA>},
    {"RegSetKeyValueW", Substitute<&R::RegSetKeyValueW>},
    {"RegSetKeyValueA", Substitute<&R::RegSetKeyValueA>},
    {"RegSetValueW", Substitute<&R::RegSetValueW>},
    {"RegSetValueA", Substitute<&R::RegSetValueA>},
    {"RegSetValueExW", Substitute<&R::RegSetValueExW>},
    {"RegSetValueExA", Substitute<&R::RegSetValueExA>},
};
static_assert(std::size(RegistryHookTable) == 37);

}  // namespace

void InstallRegistryHooks()
{
    InstallHookTable(L"Advapi32", RegistryHookTable);
}

}  // namespace tevra
