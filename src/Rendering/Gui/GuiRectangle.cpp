/*
 * Builds the D3D11 objects for a one-colour quad and draws the quad with them. CreateColourTexture
 * has to succeed before Draw issues the quad; before that, or after a failure, HasResources is
 * false and Draw runs only the base class's drawing. The vertex shader pointer doubles as the
 * ready mark, so it is set only once every creation has succeeded. Position and size stay in
 * pixels in rect and become viewport fractions at each draw.
 */
#include "Rendering/Gui/GuiRectangle.h"

#include "Rendering/D3D/Shader/ShaderPermutationTable.h"
#include "Rendering/Gui/GuiRenderer.h"

namespace tevra {

GuiRectangle::GuiRectangle(GuiRenderer* renderer, GuiRect rect, uint64_t sortKey, bool visible) : GuiObject(renderer)
{
    this->rect = rect;
    this->sortKey = sortKey;
    this->visible = visible;
}

// The two shaders are plain pointers taken from the renderer's shader manager, so they are set to
// null and not freed. A null vertexShader makes HasResources false.
void GuiRectangle::ReleaseResources()
{
    texture.Reset();
    textureView.Reset();
    blendState.Reset();
    sampler.Reset();
    constants.Reset();
    quadVertices.Reset();
    inputLayout.Reset();
    pixelShader = nullptr;
    vertexShader = nullptr;
    ownsTexture = false;
}

bool GuiRectangle::CreateColourTexture(uint32_t colour)
{
    ReleaseResources();
    if (!renderer || !renderer->Device()) return false;
    ID3D11Device* device = renderer->Device();
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = desc.Height = 1;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    // The row pitch is 4 bytes, one texel. With 0xA0141414 the lowest byte, 0x14, becomes red and
    // the highest, 0xA0, alpha.
    const D3D11_SUBRESOURCE_DATA data = {&colour, 4, 0};
    D3D11_SAMPLER_DESC samplerDesc = {};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDesc.MaxAnisotropy = 1;
    samplerDesc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    samplerDesc.MinLOD = 0;
    samplerDesc.MaxLOD = 1;
    Shader* vertex = renderer->Shaders().GetShader(ShaderKindGuiRectangle, ShaderStageVertex, 0);
    Shader* pixel = renderer->Shaders().GetShader(ShaderKindGuiRectangle, ShaderStagePixel, 0);
    // The chain stops at the first failure, and the shader pointers are tested before *vertex is
    // dereferenced for the input layout.
    const bool ok = SUCCEEDED(device->CreateTexture2D(&desc, &data, &texture)) &&
                    SUCCEEDED(device->CreateShaderResourceView(texture.Get(), nullptr, &textureView)) &&
                    SUCCEEDED(CreateDynamicConstantBuffer(device, 16, constants)) && vertex && pixel &&
                    SUCCEEDED(CreateQuadInputLayout(device, *vertex, inputLayout)) &&
                    SUCCEEDED(CreateQuadVertexBuffer(device, quadVertices)) &&
                    SUCCEEDED(CreateOverlayBlendState(device, blendState)) &&
                    SUCCEEDED(device->CreateSamplerState(&samplerDesc, &sampler));
    if (!ok) {
        ReleaseResources();
        return false;
    }
    ownsTexture = true;
    vertexShader = vertex;
    pixelShader = pixel;
    return true;
}

void GuiRectangle::Draw()
{
    // Comes before the resource check, so it runs even for a rectangle that has no quad to draw.
    GuiObject::Draw();
    if (!HasResources()) return;
    ID3D11DeviceContext* context = renderer->Context();
    BindQuad(context, quadVertices.Get(), inputLayout.Get());
    const float blendFactor[4] = {0, 0, 0, 0};
    context->OMSetBlendState(blendState.Get(), blendFactor, 0xFFFFFFFF);
    ID3D11Buffer* constantBuffer = constants.Get();
    context->VSSetConstantBuffers(0, 1, &constantBuffer);
    context->PSSetConstantBuffers(0, 1, &constantBuffer);
    context->VSSetShader(vertexShader->vertexShader.Get(), nullptr, 0);
    context->PSSetShader(pixelShader->pixelShader.Get(), nullptr, 0);
    ID3D11SamplerState* samplerState = sampler.Get();
    context->PSSetSamplers(0, 1, &samplerState);
    ID3D11ShaderResourceView* view = textureView.Get();
    context->PSSetShaderResources(0, 1, &view);
    const D3D11_VIEWPORT viewport = CurrentViewport(context);
    GuiRect drawn = rect;
    // The direct parent's position alone is added: x 2 inside a parent at x 2 is drawn at 4.
    if (parent) {
        drawn.x += parent->rect.x;
        drawn.y += parent->rect.y;
    }
    // Four floats fill the 16-byte constant buffer. In a viewport 1280 wide, x 320 becomes 0.25
    // and a width of 640 becomes 0.5.
    const float settings[4] = {
        static_cast<float>(drawn.x) / viewport.Width, static_cast<float>(drawn.y) / viewport.Height,
        static_cast<float>(drawn.width) / viewport.Width, static_cast<float>(drawn.height) / viewport.Height};
    // Without the new constants the quad would take its place from older buffer contents, so it is
    // skipped.
    if (!WriteDynamicBuffer(context, constants.Get(), settings, sizeof(settings))) return;
    context->Draw(QuadVertexCount, 0);
}

}  // namespace tevra
