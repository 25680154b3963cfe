// A child for the shader manager's compiler path: compiles a permutation of a kind whose "HLSL" resource is the
// overlay font's description, which no compiler accepts, so that the test sees what a failed compilation writes to
// the debugger. Exit code: the HRESULT of LoadShaderFromSource.

#include "Rendering/D3D/Shader/ShaderManager.h"

#include <d3d11.h>
#include <d3dcompiler.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) return 2;
    static constexpr tevra::ShaderMacro macros[] = {{"FIRST_MACRO", 2, 2}, {"SECOND_MACRO", 1, 1}};
    const tevra::ShaderDescriptor descriptor = {tevra::ShaderOriginSource,
                                                tevra::ShaderStagePixel,
                                                macros,
                                                2,
                                                11005,
                                                "PSMain",
                                                D3DCOMPILE_OPTIMIZATION_LEVEL3,
                                                nullptr,
                                                0};
    tevra::ShaderManager manager(nullptr);
    std::unique_ptr<tevra::Shader> shader;
    return static_cast<int>(
        manager.LoadShaderFromSource(descriptor, static_cast<uint32_t>(wcstoul(argv[1], nullptr, 10)), shader));
}
