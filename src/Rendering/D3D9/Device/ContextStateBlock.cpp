/*
 * Captures chosen parts of a Direct3D 11 context's state and puts them back after other code has
 * changed them. Each Save method must run before its part is changed; it sets a saved flag and
 * reads the current bindings, and a repeated call keeps the first capture. The getters add a
 * reference to each object they return, so the block owns those references until Restore binds the
 * objects again and releases them. Restore touches only the parts that were saved and clears their
 * flags, which leaves the block ready for another round of saves.
 */
#include "Rendering/D3D9/Device/ContextStateBlock.h"

#include <algorithm>

namespace tevra {

namespace {

// Drops the references that a getter put in an array. Empty slots come back from Direct3D as null
// and are skipped, and nulling each entry keeps a released pointer from being used again.
template <typename T>
void ReleaseAll(T** items, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (items[i]) items[i]->Release();
        items[i] = nullptr;
    }
}

// Takes the pointer by reference so that the null reaches the member itself, not a copy.
template <typename T>
void ReleaseOne(T*& item)
{
    if (item) item->Release();
    item = nullptr;
}

// Claims a slot range for capture, or returns false when the caller must not call its getter: the
// range is already held, or first lies past the last slot. Only one range per kind is held until
// Restore, so a second call with different slots adds nothing to it.
template <typename Range>
bool BeginRange(Range& range, uint32_t first, uint32_t count, uint32_t limit)
{
    if (range.saved || first >= limit) return false;
    range.saved = true;
    range.first = first;
    // The check above keeps limit - first from wrapping below zero. With 14 constant buffer slots,
    // first 12 and count 4 are cut to 2, covering slots 12 and 13.
    range.count = std::min(count, limit - first);
    return true;
}

}  // namespace

// Reads all eight colour slots and the depth-stencil view together, because OMSetRenderTargets
// replaces them together as well.
void ContextStateBlock::SaveTargets()
{
    if (targetsSaved) return;
    targetsSaved = true;
    context->OMGetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, renderTargets, &depthStencilView);
}

// A null blend state is a valid capture: it stands for the default state, and setting null later
// brings that default back. The factor and sample mask travel with it since one call sets all
// three.
void ContextStateBlock::SaveBlend()
{
    if (blendSaved) return;
    blendSaved = true;
    context->OMGetBlendState(&blendState, blendFactor, &sampleMask);
}

void ContextStateBlock::SaveDepthStencil()
{
    if (depthStencilSaved) return;
    depthStencilSaved = true;
    context->OMGetDepthStencilState(&depthStencilState, &stencilRef);
}

void ContextStateBlock::SaveInputLayout()
{
    if (inputLayoutSaved) return;
    inputLayoutSaved = true;
    context->IAGetInputLayout(&inputLayout);
}

void ContextStateBlock::SaveTopology()
{
    if (topologySaved) return;
    topologySaved = true;
    context->IAGetPrimitiveTopology(&topology);
}

void ContextStateBlock::SaveVertexShader()
{
    if (vertexShader.saved) return;
    vertexShader.saved = true;
    // The count goes in as the capacity of the instances array and comes back as the number of
    // class instances really bound. Without this reset the getter would work from the count of an
    // earlier capture.
    vertexShader.instanceCount = MaxClassInstances;
    context->VSGetShader(&vertexShader.shader, vertexShader.instances, &vertexShader.instanceCount);
}

void ContextStateBlock::SavePixelShader()
{
    if (pixelShader.saved) return;
    pixelShader.saved = true;
    pixelShader.instanceCount = MaxClassInstances;
    context->PSGetShader(&pixelShader.shader, pixelShader.instances, &pixelShader.instanceCount);
}

// The getter uses the clipped count from BeginRange, not the argument, so it never asks for slots
// past the limit. The other range saves work the same way.
void ContextStateBlock::SaveVertexConstantBuffers(uint32_t first, uint32_t count)
{
    if (!BeginRange(vertexConstantBuffers, first, count, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT)) return;
    context->VSGetConstantBuffers(first, vertexConstantBuffers.count, vertexConstantBuffers.items);
}

void ContextStateBlock::SavePixelConstantBuffers(uint32_t first, uint32_t count)
{
    if (!BeginRange(pixelConstantBuffers, first, count, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT)) return;
    context->PSGetConstantBuffers(first, pixelConstantBuffers.count, pixelConstantBuffers.items);
}

void ContextStateBlock::SavePixelResources(uint32_t first, uint32_t count)
{
    if (!BeginRange(pixelResources, first, count, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT)) return;
    context->PSGetShaderResources(first, pixelResources.count, pixelResources.items);
}

void ContextStateBlock::SavePixelSamplers(uint32_t first, uint32_t count)
{
    if (!BeginRange(pixelSamplers, first, count, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT)) return;
    context->PSGetSamplers(first, pixelSamplers.count, pixelSamplers.items);
}

void ContextStateBlock::SaveViewports()
{
    if (viewportsSaved) return;
    viewportsSaved = true;
    // In and out again: the capacity of the array goes in, the number of bound viewports comes
    // out, and Restore sets just that many.
    viewportCount = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    context->RSGetViewports(&viewportCount, viewports);
}

void ContextStateBlock::SaveRasterizer()
{
    if (rasterizerSaved) return;
    rasterizerSaved = true;
    context->RSGetState(&rasterizerState);
}

// Takes every input slot rather than a range. Slots that were empty are captured as null, so
// Restore also unbinds buffers that were put there in the meantime.
void ContextStateBlock::SaveVertexBuffers()
{
    if (vertexBuffersSaved) return;
    vertexBuffersSaved = true;
    context->IAGetVertexBuffers(0, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT, vertexBuffers, strides, offsets);
}

// Puts each saved part back, then drops the block's own reference. The release must follow the set
// call: by then the context holds a reference of its own, whereas before it the block's might be
// the last one.
void ContextStateBlock::Restore()
{
    // No target stays bound while shader resources go back, or a resource bound both ways would be dropped.
    if (targetsSaved) {
        ID3D11RenderTargetView* none[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT]{};
        context->OMSetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, none, nullptr);
    }
    if (blendSaved) {
        context->OMSetBlendState(blendState, blendFactor, sampleMask);
        ReleaseOne(blendState);
        blendSaved = false;
    }
    if (depthStencilSaved) {
        context->OMSetDepthStencilState(depthStencilState, stencilRef);
        ReleaseOne(depthStencilState);
        depthStencilSaved = false;
    }
    if (inputLayoutSaved) {
        context->IASetInputLayout(inputLayout);
        ReleaseOne(inputLayout);
        inputLayoutSaved = false;
    }
    // Topology, like the viewports below, is a plain value, so there is nothing to release.
    if (topologySaved) {
        context->IASetPrimitiveTopology(topology);
        topologySaved = false;
    }
    if (vertexShader.saved) {
        context->VSSetShader(vertexShader.shader, vertexShader.instances, vertexShader.instanceCount);
        ReleaseOne(vertexShader.shader);
        // Only the first instanceCount entries were filled by the getter, so only those carry a
        // reference.
        ReleaseAll(vertexShader.instances, vertexShader.instanceCount);
        vertexShader.saved = false;
    }
    if (vertexConstantBuffers.saved) {
        context->VSSetConstantBuffers(vertexConstantBuffers.first, vertexConstantBuffers.count,
                                      vertexConstantBuffers.items);
        ReleaseAll(vertexConstantBuffers.items, vertexConstantBuffers.count);
        vertexConstantBuffers.saved = false;
    }
    if (pixelResources.saved) {
        context->PSSetShaderResources(pixelResources.first, pixelResources.count, pixelResources.items);
        ReleaseAll(pixelResources.items, pixelResources.count);
        pixelResources.saved = false;
    }
    if (pixelSamplers.saved) {
        context->PSSetSamplers(pixelSamplers.first, pixelSamplers.count, pixelSamplers.items);
        ReleaseAll(pixelSamplers.items, pixelSamplers.count);
        pixelSamplers.saved = false;
    }
    if (pixelShader.saved) {
        context->PSSetShader(pixelShader.shader, pixelShader.instances, pixelShader.instanceCount);
        ReleaseOne(pixelShader.shader);
        ReleaseAll(pixelShader.instances, pixelShader.instanceCount);
        pixelShader.saved = false;
    }
    if (viewportsSaved) {
        context->RSSetViewports(viewportCount, viewports);
        viewportsSaved = false;
    }
    if (rasterizerSaved) {
        context->RSSetState(rasterizerState);
        ReleaseOne(rasterizerState);
        rasterizerSaved = false;
    }
    if (pixelConstantBuffers.saved) {
        context->PSSetConstantBuffers(pixelConstantBuffers.first, pixelConstantBuffers.count,
                                      pixelConstantBuffers.items);
        ReleaseAll(pixelConstantBuffers.items, pixelConstantBuffers.count);
        pixelConstantBuffers.saved = false;
    }
    if (vertexBuffersSaved) {
        context->IASetVertexBuffers(0, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT, vertexBuffers, strides, offsets);
        ReleaseAll(vertexBuffers, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT);
        vertexBuffersSaved = false;
    }
    // Targets return last, once the shader resources are in place. The flag stayed set through the
    // unbinding at the top, so this runs exactly when that did; clearing it there would leave the
    // context without targets and the captured views unreleased.
    if (targetsSaved) {
        context->OMSetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, renderTargets, depthStencilView);
        ReleaseAll(renderTargets, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT);
        ReleaseOne(depthStencilView);
        targetsSaved = false;
    }
}

}  // namespace tevra
