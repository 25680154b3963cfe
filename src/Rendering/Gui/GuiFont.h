#pragma once
// The overlay's bitmap font: an atlas of 16 x 16 glyph cells and its description, both resources of the library,
// drawn as instanced quads. Shared by the text objects that use it.

#include "Rendering/Gui/FontDescription.h"
#include "Rendering/Gui/GlyphLayout.h"
#include "Rendering/Gui/GuiPipeline.h"

#include <string_view>
#include <vector>

namespace tevra {

class GuiRenderer;

enum GuiFontResourceId : uint32_t {
    GuiFontAtlasId = 11002,        // PNG
    GuiFontDescriptionId = 11005,  // RCDATA, CSV with CR LF line ends
};

class GuiFont {
public:
    static constexpr uint32_t GlyphsPerDraw = 1024;

    // Loads the font; without its resources the font draws nothing.
    explicit GuiFont(GuiRenderer* renderer);
    GuiFont(const GuiFont&) = delete;
    GuiFont& operator=(const GuiFont&) = delete;
    virtual ~GuiFont() = default;

    bool HasResources() const { return vertexShader != nullptr; }
    const FontDescription& Description() const { return description; }

    // Draws text at a pixel position of the current viewport; colour bytes red, green, blue from the lowest up.
    void DrawText(float x, float y, std::wstring_view text, uint32_t colour);

private:
    bool Load();
    void ReleaseResources();

    FontDescription description;
    ComPtr<ID3D11Texture2D> atlas;
    ComPtr<ID3D11ShaderResourceView> atlasView;
    ComPtr<ID3D11BlendState> blendState;
    ComPtr<ID3D11DepthStencilState> depthState;
    ComPtr<ID3D11SamplerState> sampler;
    ComPtr<ID3D11Buffer> constants;     // QuandConstants, 48 bytes
    ComPtr<ID3D11Buffer> instanceData;  // InstanceData, 1024 glyph records
    ComPtr<ID3D11Buffer> quadVertices;
    ComPtr<ID3D11InputLayout> inputLayout;
    Shader* pixelShader = nullptr;
    Shader* vertexShader = nullptr;
    GuiRenderer* renderer;
    std::vector<GlyphRecord> records;
};

}  // namespace tevra
