#pragma once
// The overlay's off-screen RGBA texture, the size of the window, with the statistics text as its child.

#include "Rendering/Gui/GuiObject.h"
#include "Rendering/Gui/GuiPipeline.h"

namespace tevra {

class GuiText;

class GuiSurface : public GuiObject {
public:
    using GuiObject::GuiObject;

    // Clears the texture, makes it the only render target and draws the visible children into it.
    void Draw() override;
    bool PostDraw() override { return true; }
    virtual ID3D11Texture2D* GetTexture() { return texture.Get(); }
    virtual ID3D11ShaderResourceView* GetShaderResourceView() { return shaderView.Get(); }

    // Appends lines to the statistics text; the formatted length, or 0 without one.
    int Print(const wchar_t* format, ...);
    void ClearStatistics();

    ComPtr<ID3D11Texture2D> texture;
    ComPtr<ID3D11RenderTargetView> targetView;
    ComPtr<ID3D11ShaderResourceView> shaderView;
    GuiText* statisticsText = nullptr;  // owned as a child
};

}  // namespace tevra
