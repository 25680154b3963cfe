// Present and the device's own draws: the blit that puts the game's back buffer (or a StretchRect source) into a
// target, the colour fill and Clear. The internal draws save what they change on the context and put it back.

#include "Rendering/D3D/Shader/ShaderManager.h"
#include "Rendering/D3D/Shader/ShaderPermutationTable.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Device/ContextStateBlock.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSwapChain9.h"

#include <cfloat>
#include <cstring>

namespace tevra {

namespace {

// The returned pointer is borrowed: no reference is added for the caller. Null means that the
// manager has no such shader, and both internal draws test for that before they change the
// context.
ID3D11VertexShader* VertexShaderOf(ShaderManager& manager, uint32_t kind, uint32_t permutation)
{
    Shader* shader = manager.GetShader(kind, ShaderStageVertex, permutation);
    return shader ? shader->vertexShader.Get() : nullptr;
}

ID3D11PixelShader* PixelShaderOf(ShaderManager& manager, uint32_t kind, uint32_t permutation)
{
    Shader* shader = manager.GetShader(kind, ShaderStagePixel, permutation);
    return shader ? shader->pixelShader.Get() : nullptr;
}

// DepthEnable and StencilEnable stay FALSE from the memset, so the NEVER comparisons reject
// nothing: they only fill the fields. ClearInOnePass starts from this description and switches on
// just the tests it needs.
D3D11_DEPTH_STENCIL_DESC NoDepthDescription()
{
    D3D11_DEPTH_STENCIL_DESC description;
    std::memset(&description, 0, sizeof(description));
    description.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    description.DepthFunc = D3D11_COMPARISON_NEVER;
    // Zero is no member of D3D11_STENCIL_OP or D3D11_COMPARISON_FUNC, so the zeroed faces get
    // named values even while the stencil test is off.
    D3D11_DEPTH_STENCILOP_DESC keep = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                       D3D11_COMPARISON_NEVER};
    description.FrontFace = keep;
    description.BackFace = keep;
    return description;
}

// Without culling the winding of the internal triangles does not matter. ScissorEnable stays
// FALSE, so the game's scissor rectangle cannot cut an internal draw and need not be saved.
D3D11_RASTERIZER_DESC PlainRasterizerDescription()
{
    D3D11_RASTERIZER_DESC description;
    std::memset(&description, 0, sizeof(description));
    description.FillMode = D3D11_FILL_SOLID;
    description.CullMode = D3D11_CULL_NONE;
    description.DepthClipEnable = TRUE;
    return description;
}

// Clamping keeps linear filtering at an edge of the picture from mixing in texels of the opposite
// edge.
D3D11_SAMPLER_DESC LinearClampDescription()
{
    D3D11_SAMPLER_DESC description;
    std::memset(&description, 0, sizeof(description));
    description.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    description.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
    description.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
    description.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    description.MaxAnisotropy = 1;
    description.ComparisonFunc = D3D11_COMPARISON_NEVER;
    // The memset would leave MaxLOD at 0, which holds sampling to the most detailed mip; the
    // widest range puts no limit on it.
    description.MinLOD = -FLT_MAX;
    description.MaxLOD = FLT_MAX;
    return description;
}

// Splits a D3DCOLOR, 0xAARRGGBB, into red, green, blue and alpha from 0 to 1. 0x80FF4000 gives
// 1.0, 0.251, 0.0 and 0.502. Four floats are written, so a caller may pass the start of a longer
// constant array.
void ColorOf(D3DCOLOR color, float out[4])
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

// The emulated surface behind a game's pointer; null for null. Every IDirect3DSurface9 that reaches the device was
// made by it.
CloudDirect3DSurface9* SurfaceOf(IDirect3DSurface9* surface)
{
    return static_cast<CloudDirect3DSurface9*>(surface);
}

// The source rectangle in texture coordinates (maxU, maxV, minU, minV).
void SourceCoordinates(const RECT* rect, const D3DSURFACE_DESC& surface, float out[4])
{
    // These are the values for the whole surface, which PresentBlit recognises as a source that
    // needs no constants.
    out[0] = 1.0f;
    out[1] = 1.0f;
    out[2] = 0.0f;
    out[3] = 0.0f;
    if (!rect) return;
    float width = static_cast<float>(surface.Width);
    float height = static_cast<float>(surface.Height);
    // On a 640 x 480 surface the rectangle (160, 120)-(480, 360) gives 0.75, 0.75, 0.25, 0.25. The
    // division relies on a surface that is not empty.
    out[0] = static_cast<float>(rect->right) / width;
    out[1] = static_cast<float>(rect->bottom) / height;
    out[2] = static_cast<float>(rect->left) / width;
    out[3] = static_cast<float>(rect->top) / height;
}

// Right and bottom are exclusive, so they may equal the width and height. Empty and mirrored
// rectangles fail. The signed tests come first: once left >= 0 and left < right hold, right is
// positive and its cast to UINT cannot wrap.
bool InsideSurface(const RECT& rect, const D3DSURFACE_DESC& surface)
{
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           static_cast<UINT>(rect.right) <= surface.Width && static_cast<UINT>(rect.bottom) <= surface.Height;
}

// Binds what the internal draws share, saving each part of the context first: one target and a depth-stencil view
// (none for the blit and the colour fill), no blending, the depth state with its reference and the rasterizer state,
// no input layout, a strip, the two shaders and one viewport.
void BindInternalDraw(ID3D11DeviceContext* context, ContextStateBlock& saved, ID3D11RenderTargetView* target,
                      ID3D11DepthStencilState* depthState, ID3D11RasterizerState* rasterizerState,
                      ID3D11VertexShader* vertexShader, ID3D11PixelShader* pixelShader, const D3D11_VIEWPORT& viewport,
                      ID3D11DepthStencilView* depth = nullptr, UINT stencilReference = 0)
{
    // Each Save call has to come before the call that changes the same state; the other way round
    // the block would record the internal value and the game's would be lost.
    saved.SaveTargets();
    // Setting one target also unbinds the game's targets in the higher slots, so an internal draw
    // cannot write to them.
    context->OMSetRenderTargets(1, &target, depth);
    saved.SaveBlend();
    // A null blend state is Direct3D 11's default: no blending and all channels written. DrawFill
    // may replace it afterwards.
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    saved.SaveDepthStencil();
    context->OMSetDepthStencilState(depthState, stencilReference);
    saved.SaveInputLayout();
    // Without a layout the vertex shader receives no buffer data, only system values such as the
    // vertex index. The game's vertex buffers can therefore stay bound and are not saved.
    context->IASetInputLayout(nullptr);
    saved.SaveTopology();
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    saved.SaveVertexShader();
    context->VSSetShader(vertexShader, nullptr, 0);
    saved.SavePixelShader();
    context->PSSetShader(pixelShader, nullptr, 0);
    saved.SaveViewports();
    context->RSSetViewports(1, &viewport);
    saved.SaveRasterizer();
    context->RSSetState(rasterizerState);
}

}  // namespace

// Both rectangles carry their maximum first: sourceRect is maxU, maxV, minU, minV, and
// destinationRect is right, bottom, left, top in pixels. If the constants cannot be mapped or a
// shader is missing, the method returns before any binding has changed.
void CloudDirect3DDevice9::PresentBlit(ID3D11ShaderResourceView* source, ID3D11RenderTargetView* destination,
                                       const float sourceRect[4], const float destinationRect[4])
{
    uint32_t permutation = 0;
    // The whole source, {1, 1, 0, 0}, uses permutation 0 and no constants. A single edge inside
    // the source, such as a maxU of 0.75, selects permutation 1, which gets the rectangle through
    // presentBuffer.
    if (sourceRect[0] < 1.0f || sourceRect[1] < 1.0f || sourceRect[2] > 0.0f || sourceRect[3] > 0.0f) {
        D3D11_MAPPED_SUBRESOURCE mapped;
        // Discarding hands out fresh storage, so an earlier blit that the GPU has not yet drawn
        // keeps its own rectangle.
        if (FAILED(context->Map(presentBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return;
        // PresentBufferSize bytes are read from sourceRect, so that constant has to stay in step
        // with the four floats, 16 bytes, that callers pass.
        std::memcpy(mapped.pData, sourceRect, PresentBufferSize);
        context->Unmap(presentBuffer.Get(), 0);
        permutation = 1;
    }
    ID3D11VertexShader* vertexShader = VertexShaderOf(*shaderManager, ShaderKindPresentBlit, permutation);
    ID3D11PixelShader* pixelShader = PixelShaderOf(*shaderManager, ShaderKindPresentBlit, permutation);
    if (!vertexShader || !pixelShader) return;
    D3D11_SAMPLER_DESC samplerDescription = LinearClampDescription();
    D3D11_DEPTH_STENCIL_DESC depthDescription = NoDepthDescription();
    D3D11_RASTERIZER_DESC rasterizerDescription = PlainRasterizerDescription();
    ID3D11SamplerState* sampler = nullptr;
    ID3D11DepthStencilState* depthState = nullptr;
    ID3D11RasterizerState* rasterizerState = nullptr;
    samplerStates->Get(&samplerDescription, &sampler);
    depthStencilStates->Get(&depthDescription, &depthState);
    rasterizerStates->Get(&rasterizerDescription, &rasterizerState);
    // The viewport alone places and scales the picture. A destination of {480, 360, 160, 120}
    // becomes x 160, y 120, width 320 and height 240.
    D3D11_VIEWPORT viewport = {destinationRect[2],
                               destinationRect[3],
                               destinationRect[0] - destinationRect[2],
                               destinationRect[1] - destinationRect[3],
                               0.0f,
                               1.0f};

    // Made only after the early returns, and alive until the end of the method, so the game's
    // state is held across the whole draw.
    ContextStateBlock saved(context.Get());
    BindInternalDraw(context.Get(), saved, destination, depthState, rasterizerState, vertexShader, pixelShader,
                     viewport);
    saved.SavePixelResources(0, 1);
    context->PSSetShaderResources(0, 1, &source);
    saved.SavePixelSamplers(0, 1);
    context->PSSetSamplers(0, 1, &sampler);
    // Permutation 0 leaves the game's pixel constant buffer in slot 0 bound, so there is nothing
    // to save for it.
    if (permutation == 1) {
        saved.SavePixelConstantBuffers(0, 1);
        ID3D11Buffer* buffer = presentBuffer.Get();
        context->PSSetConstantBuffers(0, 1, &buffer);
    }
    // Three vertices of the strip make a single triangle, unlike the two triangles of DrawFill.
    context->Draw(3, 0);
    ForgetBoundViews();
}

// A multisampled surface cannot be sampled as a plain texture: it is resolved into a single-sample copy first.
ID3D11ShaderResourceView* CloudDirect3DDevice9::SourceView(CloudDirect3DSurface9* surface)
{
    if (!surface->Texture()) return nullptr;
    // A single-sample surface is sampled in place; nothing is copied.
    if (surface->SampleCount() <= 1) return surface->ShaderResourceView();
    D3D11_TEXTURE2D_DESC source;
    surface->Texture()->GetDesc(&source);
    D3D11_TEXTURE2D_DESC kept{};
    // One resolve texture is kept between calls and reused while size and format match. Sources
    // that alternate between two sizes make it anew on each change. Without a texture, kept stays
    // zero and the null test decides.
    if (resolveTexture) resolveTexture->GetDesc(&kept);
    if (!resolveTexture || kept.Width != source.Width || kept.Height != source.Height || kept.Format != source.Format) {
        // View and texture go together, so a failed creation leaves both empty and the next call
        // tries again.
        resolveView.Reset();
        resolveTexture.Reset();
        // Starting from the source's description keeps its size and format, which the resolve
        // needs to match; the rest is reduced to one plain texture that can only be sampled.
        D3D11_TEXTURE2D_DESC description = source;
        description.MipLevels = 1;
        description.ArraySize = 1;
        description.SampleDesc = {1, 0};
        description.Usage = D3D11_USAGE_DEFAULT;
        description.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        description.CPUAccessFlags = 0;
        description.MiscFlags = 0;
        if (FAILED(device->CreateTexture2D(&description, nullptr, resolveTexture.GetAddressOf()))) return nullptr;
        if (FAILED(device->CreateShaderResourceView(resolveTexture.Get(), nullptr, resolveView.GetAddressOf()))) {
            // If the texture stayed without its view, the next call would find a matching size and
            // format, skip the creation and return a null view.
            resolveTexture.Reset();
            return nullptr;
        }
    }
    // Resolved on each call, even into a reused texture, because the source may have been drawn to
    // since. The copy has one subresource, so the target index is 0 whichever subresource the
    // surface is.
    context->ResolveSubresource(resolveTexture.Get(), 0, surface->Texture(), surface->Subresource(), source.Format);
    return resolveView.Get();
}

// False means that there was no view to read or no target to write, and that nothing was drawn.
bool CloudDirect3DDevice9::BlitSurface(CloudDirect3DSurface9* source, ID3D11RenderTargetView* destination,
                                       const float sourceRect[4], const float destinationRect[4])
{
    ID3D11ShaderResourceView* view = SourceView(source);
    if (!view || !destination) return false;
    PresentBlit(view, destination, sourceRect, destinationRect);
    return true;
}

HRESULT CloudDirect3DDevice9::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    DeviceLockGuard guard(lock);
    // A slot below the count can still be empty, so both tests are needed before the chain is
    // used.
    if (swapChain >= swapChainCount || !swapChains[swapChain]) return D3DERR_INVALIDCALL;
    return swapChains[swapChain]->GetDisplayMode(mode);
}

// Refused for all parameters. The output is cleared first, so the caller is not left with an old
// pointer.
HRESULT CloudDirect3DDevice9::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9** out)
{
    if (out) *out = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3DDevice9::GetSwapChain(UINT index, IDirect3DSwapChain9** out)
{
    if (!out) return E_POINTER;
    DeviceLockGuard guard(lock);
    if (index >= swapChainCount || !swapChains[index]) return D3DERR_INVALIDCALL;
    // This reference belongs to the caller, who has to release it.
    swapChains[index]->AddRef();
    *out = swapChains[index].Get();
    return S_OK;
}

UINT CloudDirect3DDevice9::GetNumberOfSwapChains()
{
    DeviceLockGuard guard(lock);
    return swapChainCount;
}

// The window and the dirty region are ignored; both rectangles go to the implicit swap chain. The
// lock is held until its present returns.
HRESULT CloudDirect3DDevice9::Present(const RECT* sourceRect, const RECT* destinationRect, HWND, const RGNDATA*)
{
    DeviceLockGuard guard(lock);
    CloudDirect3DSwapChain9* chain = ImplicitSwapChain();
    if (!chain) return D3DERR_INVALIDCALL;
    return chain->PresentBackBuffer(sourceRect, destinationRect);
}

// An Ex game presents through the same blit, or it would stream an empty picture.
HRESULT CloudDirect3DDevice9::PresentEx(const RECT* sourceRect, const RECT* destinationRect, HWND window,
                                        const RGNDATA* dirtyRegion, DWORD)
{
    // Present takes the lock, so none is taken here. The flags are dropped.
    return Present(sourceRect, destinationRect, window, dirtyRegion);
}

HRESULT CloudDirect3DDevice9::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                            IDirect3DSurface9** out)
{
    if (!out) return E_POINTER;
    DeviceLockGuard guard(lock);
    if (swapChain >= swapChainCount || !swapChains[swapChain]) return D3DERR_INVALIDCALL;
    return swapChains[swapChain]->GetBackBuffer(index, type, out);
}

HRESULT CloudDirect3DDevice9::GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* status)
{
    if (!status) return E_POINTER;
    DeviceLockGuard guard(lock);
    if (swapChain >= swapChainCount || !swapChains[swapChain]) return D3DERR_INVALIDCALL;
    return swapChains[swapChain]->GetRasterStatus(status);
}

void CloudDirect3DDevice9::SetGammaRamp(UINT swapChain, DWORD, const D3DGAMMARAMP* ramp)
{
    DeviceLockGuard guard(lock);
    // The call has no result, so a bad index or a null ramp is ignored silently. GetGammaRamp
    // reads the same slot back.
    if (swapChain < swapChainCount && ramp) gammaRamps[swapChain] = *ramp;
}

void CloudDirect3DDevice9::GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp)
{
    DeviceLockGuard guard(lock);
    if (swapChain < swapChainCount && ramp) *ramp = gammaRamps[swapChain];
}

HRESULT CloudDirect3DDevice9::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destination)
{
    DeviceLockGuard guard(lock);
    if (swapChain >= swapChainCount || !swapChains[swapChain]) return D3DERR_INVALIDCALL;
    return swapChains[swapChain]->GetFrontBufferData(destination);
}

// Always filtered linearly; sources and destinations need the views that the blit uses.
HRESULT CloudDirect3DDevice9::StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                                          IDirect3DSurface9* destinationSurface, const RECT* destinationRect,
                                          D3DTEXTUREFILTERTYPE)
{
    DeviceLockGuard guard(lock);
    CloudDirect3DSurface9* source = SurfaceOf(sourceSurface);
    CloudDirect3DSurface9* destination = SurfaceOf(destinationSurface);
    // A surface cannot be blitted to itself: Direct3D 11 does not allow one subresource to be read
    // and written in the same draw.
    if (!source || !destination || source == destination) return D3DERR_INVALIDCALL;
    // A multisampled source may lack a shader resource view of its own, since SourceView resolves
    // it into a copy that has one. A single-sample source is read directly and needs its own.
    if (!destination->RenderTargetView() || (!source->ShaderResourceView() && source->SampleCount() <= 1))
        return D3DERR_INVALIDCALL;
    // Rectangles that reach outside are refused, not clipped, so the source coordinates computed
    // below stay within 0 and 1.
    if ((sourceRect && !InsideSurface(*sourceRect, source->Desc())) ||
        (destinationRect && !InsideSurface(*destinationRect, destination->Desc())))
        return D3DERR_INVALIDCALL;
    float sourceUV[4];
    SourceCoordinates(sourceRect, source->Desc(), sourceUV);
    const D3DSURFACE_DESC& target = destination->Desc();
    // The destination stays in pixels because PresentBlit makes a viewport of it. Without a
    // rectangle a 1280 x 720 target gives {1280, 720, 0, 0}; a source of another size is stretched
    // to fit.
    float destinationPixels[4] = {static_cast<float>(target.Width), static_cast<float>(target.Height), 0.0f, 0.0f};
    if (destinationRect) {
        destinationPixels[0] = static_cast<float>(destinationRect->right);
        destinationPixels[1] = static_cast<float>(destinationRect->bottom);
        destinationPixels[2] = static_cast<float>(destinationRect->left);
        destinationPixels[3] = static_cast<float>(destinationRect->top);
    }
    if (!BlitSurface(source, destination->RenderTargetView(), sourceUV, destinationPixels)) return D3DERR_INVALIDCALL;
    return S_OK;
}

// Constants must hold ColorFillBufferSize bytes: colour in 0 to 3, then left, top, width and
// height of the fill, then width and height of the target. A null blend means plain writes. False
// is returned before anything is drawn, which lets ClearInOnePass report that the separate clears
// are still needed.
bool CloudDirect3DDevice9::DrawFill(ID3D11RenderTargetView* target, ID3D11DepthStencilView* depth,
                                    ID3D11DepthStencilState* depthState, UINT stencilReference, ID3D11BlendState* blend,
                                    const float* constants, const D3D11_VIEWPORT& viewport)
{
    ID3D11VertexShader* vertexShader = VertexShaderOf(*shaderManager, ShaderKindColourFill, 0);
    ID3D11PixelShader* pixelShader = PixelShaderOf(*shaderManager, ShaderKindColourFill, 0);
    if (!vertexShader || !pixelShader) return false;
    D3D11_RASTERIZER_DESC rasterizerDescription = PlainRasterizerDescription();
    ID3D11RasterizerState* rasterizerState = nullptr;
    rasterizerStates->Get(&rasterizerDescription, &rasterizerState);
    // With a null box the whole buffer is replaced, so all its bytes are read from constants.
    context->UpdateSubresource(colorFillBuffer.Get(), 0, nullptr, constants, 0, 0);

    ID3D11Buffer* buffer = colorFillBuffer.Get();
    ContextStateBlock saved(context.Get());
    BindInternalDraw(context.Get(), saved, target, depthState, rasterizerState, vertexShader, pixelShader, viewport,
                     depth, stencilReference);
    // BindInternalDraw has already saved the game's blend state; saving again here would record
    // the internal one.
    if (blend) context->OMSetBlendState(blend, nullptr, 0xFFFFFFFF);
    // Both shader stages read the same buffer, and each has its own slot 0 to save.
    saved.SaveVertexConstantBuffers(0, 1);
    context->VSSetConstantBuffers(0, 1, &buffer);
    saved.SavePixelConstantBuffers(0, 1);
    context->PSSetConstantBuffers(0, 1, &buffer);
    context->Draw(4, 0);
    ForgetBoundViews();
    return true;
}

HRESULT CloudDirect3DDevice9::ColorFill(IDirect3DSurface9* targetSurface, const RECT* rect, D3DCOLOR color)
{
    DeviceLockGuard guard(lock);
    CloudDirect3DSurface9* surface = SurfaceOf(targetSurface);
    if (!surface || !surface->RenderTargetView()) return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& target = surface->Desc();
    if (rect && !InsideSurface(*rect, target)) return D3DERR_INVALIDCALL;
    D3D11_DEPTH_STENCIL_DESC depthDescription = NoDepthDescription();
    ID3D11DepthStencilState* depthState = nullptr;
    depthStencilStates->Get(&depthDescription, &depthState);

    // Zeroed because the whole buffer is uploaded, including elements that are not set below.
    float constants[ColorFillBufferSize / sizeof(float)]{};
    ColorOf(color, constants);
    float width = static_cast<float>(target.Width);
    float height = static_cast<float>(target.Height);
    // The rectangle travels in the constants while the viewport spans the whole surface, the
    // reverse of PresentBlit. For (10, 20)-(110, 70) on a 640 x 480 surface, elements 4 to 9 are
    // 10, 20, 100, 50, 640, 480.
    constants[4] = rect ? static_cast<float>(rect->left) : 0.0f;
    constants[5] = rect ? static_cast<float>(rect->top) : 0.0f;
    constants[6] = rect ? static_cast<float>(rect->right - rect->left) : width;
    constants[7] = rect ? static_cast<float>(rect->bottom - rect->top) : height;
    constants[8] = width;
    constants[9] = height;
    D3D11_VIEWPORT viewport = {0.0f, 0.0f, width, height, 0.0f, 1.0f};
    if (!DrawFill(surface->RenderTargetView(), nullptr, depthState, 0, nullptr, constants, viewport))
        return D3DERR_INVALIDCALL;
    return S_OK;
}

// Clearing the colour view and the depth-stencil view each on its own makes the system's Direct3D 11 bind a
// framebuffer for each, and on the software GPU every change of framebuffer ends a pass: a game that clears both
// each frame paid two extra passes a frame. One full-view draw into the framebuffer that the game draws into writes
// the same values where a draw can: a single colour target of the depth-stencil surface's size, and a depth of 0 or 1,
// which every depth format holds exactly.
bool CloudDirect3DDevice9::ClearInOnePass(DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // Both a colour target in slot 0 and a depth-stencil surface are needed, even if the flags
    // name only one. Each false from this method means that nothing was drawn, so Clear can go on
    // with the separate clears.
    CloudDirect3DSurface9* target = state.renderTargets[0].Get();
    CloudDirect3DSurface9* depth = state.depthStencilSurface.Get();
    if (!target || !target->RenderTargetView() || !depth || !depth->DepthStencilView()) return false;
    // The fill binds and writes one target, so a second one would be left uncleared.
    for (uint32_t slot = 1; slot < MaxRenderTargets; ++slot)
        if (state.renderTargets[slot]) return false;
    const D3DSURFACE_DESC& size = target->Desc();
    // Direct3D 11 wants views that are bound together to agree in size and sample count.
    if (size.Width != depth->Desc().Width || size.Height != depth->Desc().Height ||
        target->SampleCount() != depth->SampleCount())
        return false;
    bool clearDepth = (flags & D3DCLEAR_ZBUFFER) != 0;
    if (clearDepth && z != 0.0f && z != 1.0f) return false;

    D3D11_DEPTH_STENCIL_DESC depthDescription = NoDepthDescription();
    if (clearDepth) {
        // Depth is written only while the depth test is enabled, so the test is switched on and
        // made to pass for each pixel.
        depthDescription.DepthEnable = TRUE;
        depthDescription.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
        depthDescription.DepthFunc = D3D11_COMPARISON_ALWAYS;
    }
    if (flags & D3DCLEAR_STENCIL) {
        depthDescription.StencilEnable = TRUE;
        depthDescription.StencilReadMask = 0xFF;
        depthDescription.StencilWriteMask = 0xFF;
        // Only the pass operation replaces the value. It is enough, because the stencil test
        // passes and the depth test is either off or ALWAYS. Both faces get it since nothing is
        // culled.
        D3D11_DEPTH_STENCILOP_DESC replace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_REPLACE,
                                              D3D11_COMPARISON_ALWAYS};
        depthDescription.FrontFace = replace;
        depthDescription.BackFace = replace;
    }
    ID3D11DepthStencilState* depthState = nullptr;
    depthStencilStates->Get(&depthDescription, &depthState);
    // Binding null would select Direct3D 11's default state, which tests with LESS and writes
    // depth, so the separate clears are used instead.
    if (!depthState) return false;
    // Without D3DCLEAR_TARGET the colour channels are all masked.
    ID3D11BlendState* blend = nullptr;
    if (!(flags & D3DCLEAR_TARGET)) {
        D3D11_BLEND_DESC masked{};
        // The final 0 is the write mask. With blending off the factors have no effect, but they
        // still need valid values. IndependentBlendEnable is FALSE, so this entry counts for all
        // targets.
        masked.RenderTarget[0] = {FALSE,           D3D11_BLEND_ONE,  D3D11_BLEND_ZERO,   D3D11_BLEND_OP_ADD,
                                  D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, 0};
        blendStates->Get(&masked, &blend);
        if (!blend) return false;
    }

    float constants[ColorFillBufferSize / sizeof(float)]{};
    ColorOf(color, constants);
    float width = static_cast<float>(size.Width);
    float height = static_cast<float>(size.Height);
    // Elements 4 and 5 stay zero, so the fill starts at the top left corner and covers the target.
    constants[6] = constants[8] = width;
    constants[7] = constants[9] = height;
    // The fill lies at depth 0, which a viewport of no depth range puts at z.
    D3D11_VIEWPORT viewport = {0.0f, 0.0f, width, height, clearDepth ? z : 0.0f, clearDepth ? z : 1.0f};
    // The stencil value is cut to its low 8 bits, as in Clear: 0x1FF writes 0xFF.
    return DrawFill(target->RenderTargetView(), depth->DepthStencilView(), depthState, stencil & 0xFF, blend, constants,
                    viewport);
}

// Whole views are cleared, whatever the rectangles, viewport and scissor say.
HRESULT CloudDirect3DDevice9::Clear(DWORD, const D3DRECT*, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    DeviceLockGuard guard(lock);
    // The separate clears below run only if the single draw was refused. Flags that name none of
    // the three parts clear nothing and still return S_OK.
    if ((flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && ClearInOnePass(flags, color, z, stencil))
        return S_OK;
    if (flags & D3DCLEAR_TARGET) {
        float rgba[4];
        ColorOf(color, rgba);
        // Each bound target gets the same colour; empty slots and surfaces without a target view
        // are skipped.
        for (const InternalRef<CloudDirect3DSurface9>& target : state.renderTargets)
            if (target && target->RenderTargetView()) context->ClearRenderTargetView(target->RenderTargetView(), rgba);
    }
    UINT depthFlags =
        ((flags & D3DCLEAR_ZBUFFER) ? D3D11_CLEAR_DEPTH : 0) | ((flags & D3DCLEAR_STENCIL) ? D3D11_CLEAR_STENCIL : 0);
    CloudDirect3DSurface9* depth = state.depthStencilSurface.Get();
    // A depth or stencil clear without a depth-stencil surface is skipped and is no error. One
    // call clears both parts when both are asked for.
    if (depthFlags && depth && depth->DepthStencilView())
        context->ClearDepthStencilView(depth->DepthStencilView(), depthFlags, z, static_cast<UINT8>(stencil & 0xFF));
    return S_OK;
}

}  // namespace tevra
