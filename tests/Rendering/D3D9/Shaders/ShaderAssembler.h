/*
 * Turns assembly text into 32-bit tokens by looking D3DAssemble up at run time in
 * d3dcompiler_47.dll. An empty vector is the sign of failure, with the reason left in errors when
 * one was given.
 */
#pragma once
// Direct3D 9 assembly through the compiler library, which exports D3DAssemble without declaring it.

#include <d3dcommon.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tests {

inline std::vector<uint32_t> Assemble(const std::string& source, std::string& errors)
{
    using AssembleFunction = HRESULT(WINAPI*)(const void*, SIZE_T, const char*, const D3D_SHADER_MACRO*, ID3DInclude*,
                                              UINT, ID3DBlob**, ID3DBlob**);
    // Loaded on the first call only and kept for the life of the process.
    static HMODULE library = LoadLibraryW(L"d3dcompiler_47.dll");
    auto assemble =
        library ? reinterpret_cast<AssembleFunction>(reinterpret_cast<void*>(GetProcAddress(library, "D3DAssemble")))
                : nullptr;
    std::vector<uint32_t> tokens;
    if (!assemble) {
        errors = "no D3DAssemble";
        return tokens;
    }
    ID3DBlob* code = nullptr;
    ID3DBlob* messages = nullptr;
    HRESULT hr = assemble(source.data(), source.size(), "test", nullptr, nullptr, 0, &code, &messages);
    // Messages may accompany a success too, so errors can hold text beside valid tokens.
    if (messages) {
        errors.assign(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
        messages->Release();
    }
    if (SUCCEEDED(hr) && code) {
        // The blob counts bytes: 28 of them give 7 tokens.
        tokens.resize(code->GetBufferSize() / 4);
        memcpy(tokens.data(), code->GetBufferPointer(), tokens.size() * 4);
    }
    if (code) code->Release();
    return tokens;
}

}  // namespace tests
