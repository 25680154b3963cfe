/*
 * Composites an off-screen overlay texture onto whatever render target is bound when Draw is
 * called. Init prepares the pipeline objects for the final quad, CreateSurface makes a surface to
 * draw into, and Draw first lets the surface render its children, then puts the caller's target
 * back and blends the surface over it. Both passes go through the same device context, so the
 * order of binding and unbinding matters throughout Draw.
 */
#include "Rendering/Gui/GuiRenderer.h"

#include "Rendering/D3D/Shader/ShaderPermutationTable.h"
#include "Rendering/Gui/GuiSurface.h"

#include <cfloat>
#include <new>

namespace tevra {

// The ComPtr members take their own references to the device and the context, so the caller's
// references stay the caller's to release.
GuiRenderer::GuiRenderer(ID3D11Device* device, ID3D11DeviceContext* context,
                         std::unique_ptr<ShaderManager> shaderManager)
    : device(device), context(context), shaderManager(std::move(shaderManager))
{
}

GuiRenderer::~GuiRenderer()
{
    ReleaseResources();
}

// Nulling vertexShader makes IsReady false, which turns Draw into a no-op. The device, context and
// shader manager are kept, so Init can be called again.
void GuiRenderer::ReleaseResources()
{
    blendState.Reset();
    constants.Reset();
    depthState.Reset();
    inputLayout.Reset();
    pixelShader = nullptr;
    sampler.Reset();
    quadVertices.Reset();
    vertexShader = nullptr;
}

bool GuiRenderer::Init()
{
    ReleaseResources();
    if (!device || !context || !shaderManager) return false;
    Shader* vertex = shaderManager->GetShader(ShaderKindGuiSurface, ShaderStageVertex, 0);
    Shader* pixel = shaderManager->GetShader(ShaderKindGuiSurface, ShaderStagePixel, 0);
    D3D11_SAMPLER_DESC samplerDesc = {};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    // The surface quad's texture coordinates run from -1 to 0 vertically: wrapping puts them on the texture.
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    samplerDesc.MaxAnisotropy = 16;
    samplerDesc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    samplerDesc.MinLOD = 0;
    samplerDesc.MaxLOD = FLT_MAX;
    // Both shaders are tested before *vertex is used, and the members vertexShader and pixelShader
    // are set only after the whole chain succeeds. IsReady therefore never reports a half-built
    // renderer.
    const bool ok = SUCCEEDED(CreateDynamicConstantBuffer(device.Get(), 16, constants)) && vertex && pixel &&
                    SUCCEEDED(CreateQuadInputLayout(device.Get(), *vertex, inputLayout)) &&
                    SUCCEEDED(CreateQuadVertexBuffer(device.Get(), quadVertices)) &&
                    SUCCEEDED(CreateOverlayBlendState(device.Get(), blendState)) &&
                    SUCCEEDED(CreateOverlayDepthState(device.Get(), depthState)) &&
                    SUCCEEDED(device->CreateSamplerState(&samplerDesc, &sampler));
    if (!ok) {
        ReleaseResources();
        return false;
    }
    vertexShader = vertex;
    pixelShader = pixel;
    return true;
}

// Needs the device but not a successful Init. Only the width and height of sizeOf are used; its
// format has no influence on the surface, which is RGBA8 in all cases.
std::unique_ptr<GuiSurface> GuiRenderer::CreateSurface(ID3D11Texture2D* sizeOf)
{
    if (!sizeOf || !device) return nullptr;
    D3D11_TEXTURE2D_DESC source = {};
    sizeOf->GetDesc(&source);
    std::unique_ptr<GuiSurface> surface(new (std::nothrow) GuiSurface(this));
    if (!surface) return nullptr;
    surface->rect = {0, 0, source.Width, source.Height};
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = source.Width;
    desc.Height = source.Height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_DEFAULT;
    // Both flags are needed: the children are rendered into the texture, and the final quad then
    // samples it.
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &surface->texture)) ||
        FAILED(device->CreateRenderTargetView(surface->texture.Get(), nullptr, &surface->targetView)) ||
        FAILED(device->CreateShaderResourceView(surface->texture.Get(), nullptr, &surface->shaderView))) {
        // Destroying the surface here also releases the texture or view that was already made.
        return nullptr;
    }
    return surface;
}

void GuiRenderer::Draw(GuiSurface& surface)
{
    if (!IsReady() || !surface.targetView) return;
    ComPtr<ID3D11RenderTargetView> savedTarget;
    ComPtr<ID3D11DepthStencilView> savedDepth;
    // The getters add references, which the two ComPtrs drop on return. One target is saved, so
    // targets in further slots are not put back.
    context->OMGetRenderTargets(1, &savedTarget, &savedDepth);
    D3D11_VIEWPORT savedViewport = {};
    // Goes in as the room in savedViewport and comes back as the number of viewports bound; with 0
    // there is nothing to restore.
    UINT viewportCount = 1;
    context->RSGetViewports(&viewportCount, &savedViewport);

    surface.Draw();

    // D3D11 does not let a texture be a render target and a shader input at once, so the surface
    // has to leave the output slot before its view is bound below.
    ID3D11RenderTargetView* target = savedTarget.Get();
    context->OMSetRenderTargets(1, &target, savedDepth.Get());
    if (viewportCount > 0) context->RSSetViewports(1, &savedViewport);
    surface.PostDraw();

    BindQuad(context.Get(), quadVertices.Get(), inputLayout.Get());
    const float blendFactor[4] = {0, 0, 0, 0};
    context->OMSetBlendState(blendState.Get(), blendFactor, 0xFFFFFFFF);
    context->OMSetDepthStencilState(depthState.Get(), 0);
    context->VSSetShader(vertexShader->vertexShader.Get(), nullptr, 0);
    context->PSSetShader(pixelShader->pixelShader.Get(), nullptr, 0);
    ID3D11SamplerState* samplerState = sampler.Get();
    context->PSSetSamplers(0, 1, &samplerState);
    // The viewport is the surface's own rectangle, so the settings 0, 0, 1, 1 below make the quad
    // fill exactly that area. It replaces the viewport just restored and stays set after the call.
    const D3D11_VIEWPORT viewport = {static_cast<float>(surface.rect.x),
                                     static_cast<float>(surface.rect.y),
                                     static_cast<float>(surface.rect.width),
                                     static_cast<float>(surface.rect.height),
                                     0,
                                     1};
    context->RSSetViewports(1, &viewport);
    ID3D11Buffer* constantBuffer = constants.Get();
    context->VSSetConstantBuffers(0, 1, &constantBuffer);
    const float settings[4] = {0, 0, 1, 1};
    // Leaving here is possible without an unbind because the surface's view is not bound until
    // after this write.
    if (!WriteDynamicBuffer(context.Get(), constants.Get(), settings, sizeof(settings))) return;
    ID3D11ShaderResourceView* view = surface.GetShaderResourceView();
    context->PSSetShaderResources(0, 1, &view);
    context->Draw(QuadVertexCount, 0);
    // The surface is drawn into again next frame: it must not stay bound as a resource.
    ID3D11ShaderResourceView* none = nullptr;
    context->PSSetShaderResources(0, 1, &none);
}

}  // namespace tevra
