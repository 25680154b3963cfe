#include "Rendering/D3D/Shader/ShaderCompilerLibrary.h"

#include <windows.h>

#include <atomic>
#include <mutex>

namespace tevra {

namespace {

ShaderCompilerFunctions BoundFunctions;
std::atomic<const ShaderCompilerFunctions*> Bound{nullptr};
// Taken only on game threads while the library is not bound yet; detach never loads the compiler.
std::mutex LoadLock;

template <typename Function>
bool Bind(HMODULE library, const char* name, Function& out)
{
    out = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return out != nullptr;
}

}  // namespace

const ShaderCompilerFunctions* LoadShaderCompiler()
{
    if (const ShaderCompilerFunctions* functions = Bound.load(std::memory_order_acquire)) return functions;
    std::lock_guard<std::mutex> lock(LoadLock);
    if (const ShaderCompilerFunctions* functions = Bound.load(std::memory_order_relaxed)) return functions;
    HMODULE library = LoadLibraryW(L"d3dcompiler_47.dll");
    if (!library) return nullptr;
    ShaderCompilerFunctions functions{};
    if (!Bind(library, "D3DCompile", functions.compile) || !Bind(library, "D3DReflect", functions.reflect) ||
        !Bind(library, "D3DGetInputSignatureBlob", functions.getInputSignatureBlob) ||
        !Bind(library, "D3DCreateBlob", functions.createBlob)) {
        FreeLibrary(library);
        return nullptr;
    }
    BoundFunctions = functions;
    Bound.store(&BoundFunctions, std::memory_order_release);
    return &BoundFunctions;
}

bool IsShaderCompilerLoaded()
{
    return Bound.load(std::memory_order_acquire) != nullptr;
}

}  // namespace tevra
