#include "Rendering/D3D/Shader/OwnResource.h"

#include <windows.h>

namespace tevra {

namespace {

HMODULE OwnModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnModule), &module);
    return module;
}

}  // namespace

std::span<const std::byte> FindOwnResource(uint64_t id, const wchar_t* type)
{
    if (id == 0 || id > 0xFFFF) return {};
    HMODULE module = OwnModule();
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)), type);
    if (!info) return {};
    HGLOBAL loaded = LoadResource(module, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, info);
    if (!data || size == 0) return {};
    return {static_cast<const std::byte*>(data), size};
}

}  // namespace tevra
