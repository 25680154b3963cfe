#pragma once
// The system's shader compiler library, bound once for every user in the process (the shader manager, the Direct3D 9
// shader cache and its shader objects), so that nobody calls a compiler function that has not been found.

#include <d3dcompiler.h>

namespace tevra {

struct ShaderCompilerFunctions {
    decltype(&D3DCompile) compile;
    decltype(&D3DReflect) reflect;
    decltype(&D3DGetInputSignatureBlob) getInputSignatureBlob;
    decltype(&D3DCreateBlob) createBlob;
};

// Loads "d3dcompiler_47.dll" on the first call and binds all four functions; null while the library or one of the
// functions cannot be found, and the next call tries again. Once bound, the library stays loaded for good.
const ShaderCompilerFunctions* LoadShaderCompiler();

// Whether an earlier call bound the library; never loads it.
bool IsShaderCompilerLoaded();

}  // namespace tevra
