#pragma once
// Compiles converted HLSL text for shader model 4. The compiler's messages are dropped: a shader that fails is
// converted and compiled again on its next use, and nothing of it is kept.

#include <d3dcommon.h>
#include <windows.h>
#include <wrl/client.h>

#include <string_view>

namespace tevra {

// E_FAIL while the compiler library cannot be loaded; otherwise D3DCompile's result. The bytecode is null on failure.
HRESULT CompileShader(std::string_view text, const char* profile, Microsoft::WRL::ComPtr<ID3DBlob>& bytecode);

}  // namespace tevra
