#pragma once
// A filled rectangle of the overlay, coloured by a 1 x 1 texture and drawn relative to its parent.

#include "Rendering/Gui/GuiObject.h"
#include "Rendering/Gui/GuiPipeline.h"

namespace tevra {

class GuiRectangle : public GuiObject {
public:
    GuiRectangle(GuiRenderer* renderer, GuiRect rect, uint64_t sortKey, bool visible);

    // Creates the colour texture (bytes in memory order red, green, blue, alpha from the lowest up) and everything
    // the rectangle draws with; false, with nothing kept, on a failure.
    bool CreateColourTexture(uint32_t colour);
    bool HasResources() const { return vertexShader != nullptr; }

    void Draw() override;
    bool PostDraw() override { return true; }

private:
    void ReleaseResources();

    ComPtr<ID3D11Texture2D> texture;
    ComPtr<ID3D11ShaderResourceView> textureView;
    ComPtr<ID3D11BlendState> blendState;
    ComPtr<ID3D11SamplerState> sampler;
    ComPtr<ID3D11Buffer> constants;  // RectangleConstants
    ComPtr<ID3D11Buffer> quadVertices;
    ComPtr<ID3D11InputLayout> inputLayout;
    Shader* pixelShader = nullptr;
    Shader* vertexShader = nullptr;
    bool ownsTexture = false;
};

}  // namespace tevra
