#pragma once
// Draws an overlay surface's scene into the surface's texture and blends that texture over the current render
// target with one quad. Owns the shader manager of the device it draws on; used on that device's thread only.

#include "Rendering/D3D/Shader/ShaderManager.h"
#include "Rendering/Gui/GuiPipeline.h"

#include <memory>

namespace tevra {

class GuiSurface;

class GuiRenderer {
public:
    GuiRenderer(ID3D11Device* device, ID3D11DeviceContext* context, std::unique_ptr<ShaderManager> shaderManager);
    GuiRenderer(const GuiRenderer&) = delete;
    GuiRenderer& operator=(const GuiRenderer&) = delete;
    virtual ~GuiRenderer();

    // Creates the renderer's resources; false (with none kept) when one cannot be made.
    bool Init();
    bool IsReady() const { return vertexShader != nullptr; }

    // A surface of the texture's size, or null.
    std::unique_ptr<GuiSurface> CreateSurface(ID3D11Texture2D* sizeOf);
    // Draws the surface's scene and blends it over the bound render target; leaves the pipeline state changed.
    void Draw(GuiSurface& surface);

    ID3D11Device* Device() const { return device.Get(); }
    ID3D11DeviceContext* Context() const { return context.Get(); }
    ShaderManager& Shaders() { return *shaderManager; }

private:
    void ReleaseResources();

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    ComPtr<ID3D11BlendState> blendState;
    ComPtr<ID3D11Buffer> constants;  // QuandConstants
    ComPtr<ID3D11DepthStencilState> depthState;
    ComPtr<ID3D11InputLayout> inputLayout;
    Shader* pixelShader = nullptr;
    ComPtr<ID3D11SamplerState> sampler;
    ComPtr<ID3D11Buffer> quadVertices;
    Shader* vertexShader = nullptr;
    std::unique_ptr<ShaderManager> shaderManager;
};

}  // namespace tevra
