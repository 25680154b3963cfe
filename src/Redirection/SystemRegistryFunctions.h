#pragma once
// The system's registry functions as this room calls them: each member starts as the function itself and holds its
// trampoline once the replacement is installed.

#include <windows.h>

namespace tevra {

struct SystemRegistryFunctions {
    decltype(&::RegCloseKey) RegCloseKey = ::RegCloseKey;
    decltype(&::RegCreateKeyW) RegCreateKeyW = ::RegCreateKeyW;
    decltype(&::RegCreateKeyA) RegCreateKeyA = ::RegCreateKeyA;
    decltype(&::RegCreateKeyExW) RegCreateKeyExW = ::RegCreateKeyExW;
    decltype(&::RegCreateKeyExA) RegCreateKeyExA = ::RegCreateKeyExA;
    decltype(&::RegDeleteKeyW) RegDeleteKeyW = ::RegDeleteKeyW;
    decltype(&::RegDeleteKeyA) RegDeleteKeyA = ::RegDeleteKeyA;
    decltype(&::RegDeleteKeyValueW) RegDeleteKeyValueW = ::RegDeleteKeyValueW;
    decltype(&::RegDeleteKeyValueA) RegDeleteKeyValueA = ::RegDeleteKeyValueA;
    decltype(&::RegDeleteValueW) RegDeleteValueW = ::RegDeleteValueW;
    decltype(&::RegDeleteValueA) RegDeleteValueA = ::RegDeleteValueA;
    decltype(&::RegEnumKeyW) RegEnumKeyW = ::RegEnumKeyW;
    decltype(&::RegEnumKeyA) RegEnumKeyA = ::RegEnumKeyA;
    decltype(&::RegEnumKeyExW) RegEnumKeyExW = ::RegEnumKeyExW;
    decltype(&::RegEnumKeyExA) RegEnumKeyExA = ::RegEnumKeyExA;
    decltype(&::RegEnumValueW) RegEnumValueW = ::RegEnumValueW;
    decltype(&::RegEnumValueA) RegEnumValueA = ::RegEnumValueA;
    decltype(&::RegGetValueW) RegGetValueW = ::RegGetValueW;
    decltype(&::RegGetValueA) RegGetValueA = ::RegGetValueA;
    decltype(&::RegOpenKeyW) RegOpenKeyW = ::RegOpenKeyW;
    decltype(&::RegOpenKeyA) RegOpenKeyA = ::RegOpenKeyA;
    decltype(&::RegOpenKeyExW) RegOpenKeyExW = ::RegOpenKeyExW;
    decltype(&::RegOpenKeyExA) RegOpenKeyExA = ::RegOpenKeyExA;
    decltype(&::RegQueryInfoKeyW) RegQueryInfoKeyW = ::RegQueryInfoKeyW;
    decltype(&::RegQueryInfoKeyA) RegQueryInfoKeyA = ::RegQueryInfoKeyA;
    decltype(&::RegQueryMultipleValuesW) RegQueryMultipleValuesW = ::RegQueryMultipleValuesW;
    decltype(&::RegQueryMultipleValuesA) RegQueryMultipleValuesA = ::RegQueryMultipleValuesA;
    decltype(&::RegQueryValueW) RegQueryValueW = ::RegQueryValueW;
    decltype(&::RegQueryValueA) RegQueryValueA = ::RegQueryValueA;
    decltype(&::RegQueryValueExW) RegQueryValueExW = ::RegQueryValueExW;
    decltype(&::RegQueryValueExA) RegQueryValueExA = ::RegQueryValueExA;
    decltype(&::RegSetKeyValueW) RegSetKeyValueW = ::RegSetKeyValueW;
    decltype(&::RegSetKeyValueA) RegSetKeyValueA = ::RegSetKeyValueA;
    decltype(&::RegSetValueW) RegSetValueW = ::RegSetValueW;
    decltype(&::RegSetValueA) RegSetValueA = ::RegSetValueA;
    decltype(&::RegSetValueExW) RegSetValueExW = ::RegSetValueExW;
    decltype(&::RegSetValueExA) RegSetValueExA = ::RegSetValueExA;
};

extern SystemRegistryFunctions SystemRegistry;

}  // namespace tevra
