#include "Rendering/D3D/Shader/Shader.h"

#include "Rendering/D3D/Shader/ShaderDescriptor.h"

#include <memory>
#include <new>

namespace tevra {

bool CreateShader(ID3D11Device* device, ShaderBytecode bytecode, uint32_t stage, std::unique_ptr<Shader>& out)
{
    out.reset();
    std::unique_ptr<Shader> shader(new (std::nothrow) Shader);
    if (!shader || !device) return false;
    HRESULT result = S_OK;
    switch (stage) {
    case ShaderStageVertex:
        result = device->CreateVertexShader(bytecode.data, bytecode.size, nullptr, &shader->vertexShader);
        if (SUCCEEDED(result)) {
            try {
                const auto* bytes = static_cast<const uint8_t*>(bytecode.data);
                shader->bytecode.assign(bytes, bytes + bytecode.size);
            } catch (...) {
                return false;
            }
        }
        break;
    case ShaderStagePixel:
        result = device->CreatePixelShader(bytecode.data, bytecode.size, nullptr, &shader->pixelShader);
        break;
    case ShaderStageCompute:
        result = device->CreateComputeShader(bytecode.data, bytecode.size, nullptr, &shader->computeShader);
        break;
    default:
        out = std::move(shader);
        return true;
    }
    if (FAILED(result)) return false;
    shader->stage = static_cast<int32_t>(stage);
    out = std::move(shader);
    return true;
}

}  // namespace tevra
