#include "Rendering/Gui/GuiFont.h"

#include "Rendering/D3D/Shader/OwnResource.h"
#include "Rendering/D3D/Shader/ShaderPermutationTable.h"
#include "Rendering/Gui/GuiRenderer.h"
#include "Rendering/Gui/PngImage.h"

#include <windows.h>

#include <algorithm>

namespace tevra {

namespace {

struct FontConstants {
    float settings[4];
    float fontSettings[4];
    float colour[4];
};
static_assert(sizeof(FontConstants) == 48);
static_assert(sizeof(GlyphRecord) * GuiFont::GlyphsPerDraw == 16384);

}  // namespace

GuiFont::GuiFont(GuiRenderer* renderer) : renderer(renderer)
{
    if (!Load()) ReleaseResources();
}

void GuiFont::ReleaseResources()
{
    atlas.Reset();
    atlasView.Reset();
    blendState.Reset();
    depthState.Reset();
    sampler.Reset();
    constants.Reset();
    instanceData.Reset();
    quadVertices.Reset();
    inputLayout.Reset();
    pixelShader = nullptr;
    vertexShader = nullptr;
}

bool GuiFont::Load()
{
    ReleaseResources();
    if (!renderer || !renderer->Device()) return false;
    ID3D11Device* device = renderer->Device();

    RgbaImage image;
    if (!DecodeImageToRgba(FindOwnResource(GuiFontAtlasId, L"PNG"), image)) return false;
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = image.width;
    desc.Height = image.height;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_IMMUTABLE;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA pixels = {image.pixels.data(), image.width * 4, 0};
    if (FAILED(device->CreateTexture2D(&desc, &pixels, &atlas)) ||
        FAILED(device->CreateShaderResourceView(atlas.Get(), nullptr, &atlasView))) {
        return false;
    }

    const std::span<const std::byte> text = FindOwnResource(GuiFontDescriptionId, RT_RCDATA);
    description = ParseFontDescription({reinterpret_cast<const char*>(text.data()), text.size()});
    // A description that cannot place a glyph would divide by zero in the shaders' constants.
    if (description.imageWidth == 0 || description.imageHeight == 0 || description.cellHeight == 0) return false;

    D3D11_SAMPLER_DESC samplerDesc = {};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDesc.MaxAnisotropy = 1;
    samplerDesc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    samplerDesc.MinLOD = 0;
    samplerDesc.MaxLOD = 1;
    Shader* vertex = renderer->Shaders().GetShader(ShaderKindGuiText, ShaderStageVertex, 0);
    Shader* pixel = renderer->Shaders().GetShader(ShaderKindGuiText, ShaderStagePixel, 0);
    const bool ok = SUCCEEDED(CreateDynamicConstantBuffer(device, sizeof(FontConstants), constants)) &&
                    SUCCEEDED(CreateDynamicConstantBuffer(device, sizeof(GlyphRecord) * GlyphsPerDraw, instanceData)) &&
                    vertex && pixel && SUCCEEDED(CreateQuadInputLayout(device, *vertex, inputLayout)) &&
                    SUCCEEDED(CreateQuadVertexBuffer(device, quadVertices)) &&
                    SUCCEEDED(CreateOverlayBlendState(device, blendState)) &&
                    SUCCEEDED(CreateOverlayDepthState(device, depthState)) &&
                    SUCCEEDED(device->CreateSamplerState(&samplerDesc, &sampler));
    if (!ok) return false;
    vertexShader = vertex;
    pixelShader = pixel;
    return true;
}

void GuiFont::DrawText(float x, float y, std::wstring_view text, uint32_t colour)
{
    if (!HasResources() || text.empty()) return;
    ID3D11DeviceContext* context = renderer->Context();
    BindQuad(context, quadVertices.Get(), inputLayout.Get());
    const float blendFactor[4] = {0, 0, 0, 0};
    context->OMSetBlendState(blendState.Get(), blendFactor, 0xFFFFFFFF);
    context->OMSetDepthStencilState(depthState.Get(), 0);
    ID3D11Buffer* buffers[2] = {constants.Get(), instanceData.Get()};
    context->VSSetConstantBuffers(0, 2, buffers);
    context->PSSetConstantBuffers(0, 2, buffers);
    context->VSSetShader(vertexShader->vertexShader.Get(), nullptr, 0);
    context->PSSetShader(pixelShader->pixelShader.Get(), nullptr, 0);
    ID3D11SamplerState* samplerState = sampler.Get();
    context->PSSetSamplers(0, 1, &samplerState);
    ID3D11ShaderResourceView* view = atlasView.Get();
    context->PSSetShaderResources(0, 1, &view);
    const D3D11_VIEWPORT viewport = CurrentViewport(context);

    const auto fontHeight = static_cast<float>(description.fontHeight);
    const FontConstants values = {
        {x / viewport.Width, y / viewport.Height, fontHeight / viewport.Width, fontHeight / viewport.Height},
        {static_cast<float>(description.cellWidth) / static_cast<float>(description.imageWidth),
         static_cast<float>(description.cellHeight) / static_cast<float>(description.imageHeight),
         fontHeight / static_cast<float>(description.cellHeight), static_cast<float>(description.imageWidth)},
        {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
         static_cast<float>((colour >> 16) & 0xFF) / 255.0f, 1.0f}};
    if (!WriteDynamicBuffer(context, constants.Get(), &values, sizeof(values))) return;

    try {
        LayoutGlyphs(description, text, x / viewport.Width, viewport.Width, records);
    } catch (...) {
        return;
    }
    for (size_t first = 0; first < records.size(); first += GlyphsPerDraw) {
        const size_t count = std::min<size_t>(GlyphsPerDraw, records.size() - first);
        if (!WriteDynamicBuffer(context, instanceData.Get(), records.data() + first, count * sizeof(GlyphRecord)))
            return;
        context->DrawInstanced(QuadVertexCount, static_cast<UINT>(count), 0, 0);
    }
}

}  // namespace tevra
