// The four draw methods. Each applies changed render targets, chooses the shaders and the input layout, flushes the
// changed states to the immediate context and issues the Direct3D 11 draw. Fans, which Direct3D 11 lacks, become
// lists through the user-pointer index buffer.

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/Crc32cHash.h"
#include "Rendering/D3D/Shader/ShaderManager.h"
#include "Rendering/D3D9/Buffers/CloudDirect3DIndexBuffer9.h"
#include "Rendering/D3D9/Buffers/CloudDirect3DVertexBuffer9.h"
#include "Rendering/D3D9/Declarations/CloudDirect3DVertexDeclaration9.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Draw/DrawPath.h"
#include "Rendering/D3D9/FixedFunction/FixedFunctionKeys.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"
#include "Rendering/D3D9/ShaderObjects/GameShaders.h"
#include "Rendering/D3D9/Textures/CloudDirect3DBaseTexture9.h"

#include <algorithm>
#include <cstring>

namespace tevra {
namespace {

// The derived alpha factor of a colour factor, for blending without a separate alpha.
constexpr D3D11_BLEND DerivedAlphaFactor[20] = {D3D11_BLEND(0),
                                                D3D11_BLEND_ZERO,
                                                D3D11_BLEND_ONE,
                                                D3D11_BLEND_SRC_ALPHA,
                                                D3D11_BLEND_INV_SRC_ALPHA,
                                                D3D11_BLEND_SRC_ALPHA,
                                                D3D11_BLEND_INV_SRC_ALPHA,
                                                D3D11_BLEND_DEST_ALPHA,
                                                D3D11_BLEND_INV_DEST_ALPHA,
                                                D3D11_BLEND_DEST_ALPHA,
                                                D3D11_BLEND_INV_DEST_ALPHA,
                                                D3D11_BLEND_SRC_ALPHA_SAT,
                                                D3D11_BLEND(0),
                                                D3D11_BLEND(0),
                                                D3D11_BLEND_BLEND_FACTOR,
                                                D3D11_BLEND_INV_BLEND_FACTOR,
                                                D3D11_BLEND_SRC1_ALPHA,
                                                D3D11_BLEND_INV_SRC1_ALPHA,
                                                D3D11_BLEND_SRC1_ALPHA,
                                                D3D11_BLEND_INV_SRC1_ALPHA};

// The range check comes first in each draw because Topology casts the value and VertexCount
// answers 0 for a type it does not know.
bool IsValidPrimitive(D3DPRIMITIVETYPE type)
{
    return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
}

uint64_t VertexCount(D3DPRIMITIVETYPE type, UINT primitives)
{
    // Widened before the arithmetic, so that 3 * n cannot wrap for a large primitive count. Ten
    // triangles take 30 vertices as a list and 12 as a strip or fan.
    uint64_t n = primitives;
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return 2 * n;
    case D3DPT_LINESTRIP:
        return n + 1;
    case D3DPT_TRIANGLELIST:
        return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n + 2;
    default:
        return 0;
    }
}

// Fans are drawn as lists.
D3D11_PRIMITIVE_TOPOLOGY Topology(D3DPRIMITIVETYPE type)
{
    // The first five primitive types have the same numbers in both versions, from point list 1 to
    // triangle strip 5, so a cast is enough. The fan is 6 and has no counterpart.
    return type == D3DPT_TRIANGLEFAN ? D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST
                                     : static_cast<D3D11_PRIMITIVE_TOPOLOGY>(type);
}

DrawPath* DrawPathOf(CloudDirect3DDevice9& device)
{
    // Made at the first draw that needs it and kept with the device. The deleter is stored in the
    // pointer, so the device can destroy the path without seeing its definition.
    if (!device.drawPath) {
        // The nothrow form turns a failed allocation into null, which the draw methods report as
        // E_OUTOFMEMORY instead of letting an exception cross the COM boundary.
        DrawPath* made = new (std::nothrow) DrawPath();
        if (!made) return nullptr;
        device.drawPath = std::unique_ptr<DrawPath, void (*)(DrawPath*)>(made, [](DrawPath* path) { delete path; });
    }
    return device.drawPath.get();
}

// Copies bytes into a user-pointer buffer (grown when too small) behind the last copy and answers where they start, a
// multiple of unit (the vertex stride or the index size), so that the draw can address them from the buffer's start
// without binding it again; null when the buffer cannot be had. The copy is an update of a default buffer, not a map:
// a map of the bound buffer makes the system's Direct3D 11 flush the whole buffer and specify the vertex inputs
// again before the next draw.
ID3D11Buffer* Stream(CloudDirect3DDevice9& device, Microsoft::WRL::ComPtr<ID3D11Buffer>& buffer, StreamingBuffer& ring,
                     const void* data, uint64_t bytes, UINT bindFlags, UINT unit, UINT* start)
{
    // The upper bound keeps the narrowing to UINT and the doubling of the size below within 32
    // bits. A unit of 0 would divide by zero in the alignment.
    if (bytes == 0 || bytes > UINT32_MAX / 4 || unit == 0) return nullptr;
    UINT needed = static_cast<UINT>(bytes);
    // The buffer belongs to the device and the ring to the draw path, so a buffer can exist before
    // its ring knows its size. The size is then read from the buffer instead of making a new one.
    if (ring.size == 0 && buffer) {
        D3D11_BUFFER_DESC description{};
        buffer->GetDesc(&description);
        ring.size = description.ByteWidth;
    }
    if (!buffer || ring.size < needed) {
        D3D11_BUFFER_DESC description{};
        // At least doubling the size keeps a run of slowly growing draws from creating a buffer
        // each time.
        description.ByteWidth = std::max<UINT>({needed, ring.size * 2, UserPointerBufferSize});
        description.Usage = D3D11_USAGE_DEFAULT;
        description.BindFlags = bindFlags;
        Microsoft::WRL::ComPtr<ID3D11Buffer> made;
        if (FAILED(device.D3D11Device()->CreateBuffer(&description, nullptr, &made)) || !made) return nullptr;
        buffer = std::move(made);
        // Reached only once creation has succeeded, so a failure leaves the old buffer and its
        // ring in step with each other.
        ring.size = description.ByteWidth;
        ring.offset = 0;
    }
    // Rounds the end of the last copy up to a whole unit. With offset 100 and a stride of 32, (100
    // + 31) / 32 * 32 gives 128, which is vertex 4.
    uint64_t aligned = (uint64_t{ring.offset} + unit - 1) / unit * unit;
    // Without enough room behind the last copy, writing starts over at 0, where the data fits
    // because the size was checked above. Earlier draws keep their data, since the update takes
    // its place in the context's command order.
    if (aligned + needed > ring.size) aligned = 0;
    // For a buffer the box counts bytes from left to right, and the other two dimensions must be 0
    // to 1.
    D3D11_BOX box{static_cast<UINT>(aligned), 0, 0, static_cast<UINT>(aligned + needed), 1, 1};
    device.Context()->UpdateSubresource(buffer.Get(), 0, &box, data, 0, 0);
    *start = static_cast<UINT>(aligned);
    ring.offset = static_cast<UINT>(aligned) + needed;
    return buffer.Get();
}

// Binds a user-pointer buffer at its start, unless it is bound so already: the draws address their data by vertex
// or index, so one binding serves every draw until something else takes the slot.
void BindUserVertices(CloudDirect3DDevice9& device, DrawPath& path, ID3D11Buffer* buffer, UINT stride)
{
    // The borrowed flag has to be tested as well: the remembered buffer and stride stay as they
    // are when the device's own stream takes slot 0 again.
    if (path.stream0Borrowed && path.userVerticesBound == buffer && path.userVertexStride == stride) return;
    UINT zero = 0;
    device.Context()->IASetVertexBuffers(0, 1, &buffer, &stride, &zero);
    path.userVerticesBound = buffer;
    path.userVertexStride = stride;
    path.stream0Borrowed = true;
}

void BindUserIndices(CloudDirect3DDevice9& device, DrawPath& path, ID3D11Buffer* buffer, DXGI_FORMAT format)
{
    // The format is part of the test because one buffer holds both 16-bit and 32-bit indices, and
    // a draw may switch between them.
    if (path.indicesBorrowed && path.userIndicesBound == buffer && path.userIndexFormat == format) return;
    device.Context()->IASetIndexBuffer(buffer, format, 0);
    path.userIndicesBound = buffer;
    path.userIndexFormat = format;
    path.indicesBorrowed = true;
}

void BindStream(CloudDirect3DDevice9& device, UINT slot)
{
    // Puts the stream from the device state into the slot. A slot without a buffer receives null,
    // which also removes whatever a draw had left there.
    DeviceStateRecord& state = device.State();
    CloudDirect3DVertexBuffer9* buffer = state.streams[slot].Get();
    ID3D11Buffer* bound = buffer ? buffer->DrawBuffer() : nullptr;
    UINT stride = state.streamStrides[slot];
    UINT offset = state.streamOffsets[slot];
    device.Context()->IASetVertexBuffers(slot, 1, &bound, &stride, &offset);
}

void BindIndices(CloudDirect3DDevice9& device)
{
    // Without a buffer the format has no effect, but the call still needs a valid one.
    CloudDirect3DIndexBuffer9* buffer = device.State().indices.Get();
    device.Context()->IASetIndexBuffer(buffer ? buffer->DrawBuffer() : nullptr,
                                       buffer ? buffer->IndexFormat() : DXGI_FORMAT_R16_UINT, 0);
}

void FlushRenderTargets(CloudDirect3DDevice9& device, DrawPath& path)
{
    DeviceStateRecord& state = device.State();
    // Runs before FlushDrawState in every draw, because it may clear viewsBound, which decides
    // there whether all texture views are sent again.
    if (!state.targetsDirty) return;
    // Starts as all null, so targets the game has taken away are unbound along with setting the
    // rest.
    ID3D11RenderTargetView* targets[MaxRenderTargets]{};
    for (uint32_t i = 0; i < MaxRenderTargets; ++i)
        if (CloudDirect3DSurface9* surface = state.renderTargets[i].Get()) targets[i] = surface->RenderTargetView();
    CloudDirect3DSurface9* depth = state.depthStencilSurface.Get();
    device.Context()->OMSetRenderTargets(MaxRenderTargets, targets, depth ? depth->DepthStencilView() : nullptr);
    state.targetsDirty = false;
    // Direct3D 11 drops a texture view whose resource becomes a target, so the views are bound again.
    path.viewsBound = false;
}

// The inputs of the chosen vertex shader, the layout that feeds them, and the default-value slot that this draw
// borrows (MaxStreams for none).
struct InputBinding {
    // Not owned: it belongs either to the declaration or to an entry of the path's defaultStreams.
    CloudD3d9::InputLayout* layout = nullptr;
    UINT defaultSlot = MaxStreams;
};

bool Declares(std::span<const D3DVERTEXELEMENT9> elements, BYTE usage, BYTE index)
{
    return std::any_of(elements.begin(), elements.end(),
                       [&](const D3DVERTEXELEMENT9& e) { return e.Usage == usage && e.UsageIndex == index; });
}

// Feeds the inputs the declaration lacks from one vertex of defaults at stride 0, in the highest stream slot that the
// declaration leaves free; the slot is bound again from the device state after the draw.
HRESULT BindInputs(CloudDirect3DDevice9& device, DrawPath& path, CloudDirect3DVertexDeclaration9& declaration,
                   std::span<const ShaderInput> inputs, InputBinding& binding)
{
    // Copies the declaration and appends an element for each missing input. If a declaration lacks
    // a normal and a first texture coordinate, the normal lands at offset 0 with 12 bytes and the
    // coordinate at offset 12 with 8, so the default vertex is 20 bytes long.
    std::span<const D3DVERTEXELEMENT9> elements = declaration.Elements();
    D3DVERTEXELEMENT9 merged[MaxDeclarationElements];
    uint32_t count = static_cast<uint32_t>(elements.size());
    std::copy(elements.begin(), elements.end(), merged);
    bool used[MaxStreams]{};
    for (const D3DVERTEXELEMENT9& element : elements) used[element.Stream] = true;
    UINT slot = MaxStreams;
    // The test decrements after comparing, so the loop visits MaxStreams - 1 down to 0 without the
    // unsigned counter wrapping. If every slot is used, slot keeps the value MaxStreams.
    for (UINT candidate = MaxStreams; candidate-- > 0;)
        if (!used[candidate]) {
            slot = candidate;
            break;
        }
    WORD offset = 0;
    for (const ShaderInput& input : inputs) {
        if (Declares(elements, input.usage, input.usageIndex)) continue;
        BYTE type = DefaultInputType(input.usage);
        // Usages without a default, such as position or tangent, are left out of the merged
        // declaration, so no layout element is made for them here.
        if (type == D3DDECLTYPE_UNUSED) continue;
        // A merged declaration must still fit the tables and leave a slot.
        if (count + 1 >= MaxDeclarationElements || slot == MaxStreams) return D3DERR_INVALIDCALL;
        merged[count++] = D3DVERTEXELEMENT9{static_cast<WORD>(slot), offset,      type,
                                            D3DDECLMETHOD_DEFAULT,   input.usage, input.usageIndex};
        offset = static_cast<WORD>(offset + DeclTypeSize(type));
    }
    // Nothing was appended, so the declaration's own layout serves and no slot is borrowed.
    if (count == elements.size()) {
        binding.layout = &declaration.Layout();
        return D3D_OK;
    }
    merged[count++] = DeclarationEnd;
    // The element type is eight bytes without padding, so its raw bytes can be hashed. The slot
    // and offsets are part of them, which is why a found entry's stored slot fits this
    // declaration.
    uint64_t key = Crc32cHashAppend(merged, count * sizeof(D3DVERTEXELEMENT9), Crc32cHashSeed);
    auto found = path.defaultStreams.find(key);
    if (found == path.defaultStreams.end()) {
        DefaultValueStream stream;
        // Sixteen bytes for each possible element is enough, as the largest default type is four
        // floats.
        uint8_t vertex[MaxDeclarationElements * 16]{};
        // Covers the appended elements only: it starts behind the game's own and stops before the
        // end marker.
        for (uint32_t i = static_cast<uint32_t>(elements.size()); i + 1 < count; ++i)
            WriteDefaultInput(merged[i].Usage, vertex + merged[i].Offset);
        D3D11_BUFFER_DESC description{offset, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
        D3D11_SUBRESOURCE_DATA initial{vertex, offset, offset};
        HRESULT result = device.D3D11Device()->CreateBuffer(&description, &initial, &stream.buffer);
        if (FAILED(result)) return result;
        // Building the layout and inserting the entry can throw, and the draw has to answer with
        // an HRESULT. The half-made stream then releases its buffer by itself.
        try {
            stream.layout = std::make_unique<CloudD3d9::InputLayout>(device.D3D11Device(), merged, count);
            stream.slot = slot;
            found = path.defaultStreams.emplace(key, std::move(stream)).first;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    ID3D11Buffer* buffer = found->second.buffer.Get();
    UINT stride = 0;
    UINT zero = 0;
    device.Context()->IASetVertexBuffers(found->second.slot, 1, &buffer, &stride, &zero);
    binding.layout = found->second.layout.get();
    binding.defaultSlot = found->second.slot;
    return D3D_OK;
}

// The fixed-function vertex shader's inputs for its key.
uint32_t FixedFunctionInputs(uint32_t vertexKey, ShaderInput (&inputs)[8])
{
    // Lists texture coordinates only, so BindInputs fills in no other usage for the fixed-function
    // shader. A key with two sets gives coordinates 0 and 1; the limit of 8 is the size of the
    // array.
    uint32_t count = 0;
    for (uint32_t set = 0; set < FixedVertexTexCount(vertexKey) && count < 8; ++set)
        inputs[count++] = ShaderInput{D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(set)};
    return count;
}

// Chooses the shaders, binds the input layout and sends every changed state; a shader or layout that cannot be
// made fails the draw.
HRESULT FlushDrawState(CloudDirect3DDevice9& device, DrawPath& path, CloudDirect3DVertexDeclaration9& declaration,
                       D3DPRIMITIVETYPE type, InputBinding& binding, const uint32_t* frequencies)
{
    // The order matters: the shaders come first because their inputs decide the merged
    // declaration, and the layout is then made against the bytecode of the chosen vertex shader.
    DeviceStateRecord& state = device.State();
    ID3D11DeviceContext* context = device.Context();
    CloudDirect3DVertexShader9* gameVertex = state.vertexShader.Get();
    CloudDirect3DPixelShader9* gamePixel = state.pixelShader.Get();

    std::span<const D3DVERTEXELEMENT9> elements = declaration.Elements();
    Shader* vertex = nullptr;
    Shader* pixel = nullptr;
    // The keys and constants are needed as soon as one of the two stages has no game shader, so a
    // draw with a single game shader passes through here as well.
    if (!gameVertex || !gamePixel) {
        FixedFunctionKeys keys = ComputeFixedFunctionKeys(elements, static_cast<bool>(state.textures[0]),
                                                          state.alphaTestEnable, state.alphaFunc);
        device.fixedFunctionVertexKey = keys.vertexKey;
        device.fixedFunctionPixelKey = keys.pixelKey;

        FillFixedFunctionConstants(path.constants, state.viewport, state.transforms, state.textureStages[0],
                                   state.textureFactor, state.alphaRef);
        // The last upload is kept as a byte copy and compared, so draws with unchanged transforms
        // and stage state send nothing. Before the first upload there is no valid copy, hence the
        // separate flag.
        if (device.vertexConstantBuffers[0] &&
            (!path.constantsUploaded ||
             std::memcmp(path.uploadedConstants, reinterpret_cast<const uint8_t*>(&path.constants),
                         sizeof(path.constants)) != 0)) {
            // Bound to both stages once; later changes only rewrite the buffer.
            if (path.constantsBound) {
                context->UpdateSubresource(device.vertexConstantBuffers[0]->Buffer(), 0, nullptr, &path.constants,
                                           sizeof(path.constants), 0);
            } else {
                device.vertexConstantBuffers[0]->Upload(&path.constants);
                path.constantsBound = true;
            }
            std::memcpy(path.uploadedConstants, reinterpret_cast<const uint8_t*>(&path.constants),
                        sizeof(path.constants));
            path.constantsUploaded = true;
        }

        // Kind 0 of the shader manager: the fixed-function permutations by their keys.
        if (!gameVertex) {
            vertex = device.shaderManager ? device.shaderManager->GetShader(0, 0, keys.vertexKey) : nullptr;
            // The bytecode is required along with the shader object, since the input layout below
            // is validated against it.
            if (!vertex || !vertex->vertexShader || vertex->bytecode.empty()) return E_FAIL;
        }
        // Behind a game vertex shader the pixel stage is built for its outputs (ChooseGameShaders).
        if (!gamePixel && !gameVertex) {
            pixel = device.shaderManager ? device.shaderManager->GetShader(0, 1, keys.pixelKey) : nullptr;
            if (!pixel || !pixel->pixelShader) return E_FAIL;
        }
    }

    GameShaders game;
    // Ends the draw without drawing. SkippedDraw differs from D3D_OK, so the draw methods stop,
    // and they pass on an error only if the code is a failure.
    if (!ChooseGameShaders(device, declaration, game)) return SkippedDraw;
    // Falling back to the fixed-function pointers works because the block above has filled them:
    // vertex when there is no game vertex shader, pixel when there is neither game shader.
    ID3D11VertexShader* vertexShader = game.vertex ? game.vertex->shader.Get() : vertex->vertexShader.Get();
    ID3D11PixelShader* pixelShader = game.pixel ? game.pixel : pixel->pixelShader.Get();

    ShaderInput inputs[MaxDeclarationElements];
    uint32_t inputCount = 0;
    // The inputs come from whichever vertex shader was chosen, and the signature passed to Bind
    // below has to belong to the same one.
    if (game.vertex) {
        for (const VertexShaderInput& input : game.vertex->inputs)
            if (inputCount < MaxDeclarationElements) inputs[inputCount++] = ShaderInput{input.usage, input.usageIndex};
    } else {
        ShaderInput fixed[8];
        inputCount = FixedFunctionInputs(device.fixedFunctionVertexKey, fixed);
        std::copy(fixed, fixed + inputCount, inputs);
    }
    // From here on a default slot may be borrowed, so even a failed draw must go through EndDraw
    // with this binding.
    HRESULT result = BindInputs(device, path, declaration, std::span<const ShaderInput>(inputs, inputCount), binding);
    if (FAILED(result)) return result;
    ID3D11InputLayout* layout = nullptr;
    if (game.vertex)
        result = binding.layout->Bind(game.vertex->inputSignature->GetBufferPointer(),
                                      static_cast<uint32_t>(game.vertex->inputSignature->GetBufferSize()), &layout,
                                      frequencies);
    else
        result = binding.layout->Bind(vertex->bytecode.data(), static_cast<uint32_t>(vertex->bytecode.size()), &layout,
                                      frequencies);
    if (FAILED(result)) return result;
    // Layout and shaders are compared with the pointers last set, which spares the context
    // repeated calls. Code that sets them elsewhere on this context has to keep these fields in
    // step.
    if (layout != path.boundLayout) {
        context->IASetInputLayout(layout);
        path.boundLayout = layout;
    }
    if (vertexShader != path.boundVertexShader) {
        context->VSSetShader(vertexShader, nullptr, 0);
        path.boundVertexShader = vertexShader;
    }
    if (pixelShader != path.boundPixelShader) {
        context->PSSetShader(pixelShader, nullptr, 0);
        path.boundPixelShader = pixelShader;
    }
    // For a stage without a game shader both of its flags are false, and the null test keeps
    // HasIndirectAddressing from being called on nothing.
    device.UploadShaderConstants(gameVertex != nullptr, gameVertex && gameVertex->HasIndirectAddressing() == 1,
                                 gamePixel != nullptr, gamePixel && gamePixel->HasIndirectAddressing() == 1);

    if (state.blendDirty) {
        D3D11_BLEND_DESC blend;
        // Works on a copy, so the derived alpha factors do not overwrite the separate ones the
        // game has set. They are still there when it enables separate alpha again.
        std::memcpy(&blend, &state.blend, sizeof(blend));
        D3D11_RENDER_TARGET_BLEND_DESC& target = blend.RenderTarget[0];
        if (!state.separateAlphaBlendEnable) {
            // Direct3D 11 rejects colour factors in the alpha equation, so they are translated: a
            // source factor of D3D11_BLEND_DEST_COLOR, number 9, becomes D3D11_BLEND_DEST_ALPHA.
            // The comparison with 20 keeps the lookup inside the table.
            target.SrcBlendAlpha = target.SrcBlend < 20 ? DerivedAlphaFactor[target.SrcBlend] : D3D11_BLEND(0);
            target.DestBlendAlpha = target.DestBlend < 20 ? DerivedAlphaFactor[target.DestBlend] : D3D11_BLEND(0);
            target.BlendOpAlpha = target.BlendOp;
        }
        ID3D11BlendState* object = nullptr;
        device.BlendStates().Get(&blend, &object);
        context->OMSetBlendState(object, state.blendFactor, 0xFFFFFFFF);
        state.blendDirty = false;
    }
    if (state.shaderGlobalsDirty) device.RefillShaderGlobals();
    if (state.depthStencilDirty) {
        D3D11_DEPTH_STENCIL_DESC depthStencil;
        std::memcpy(&depthStencil, &state.depthStencil, sizeof(depthStencil));
        // Direct3D 11 always has a description for back faces, so without two-sided stencil they
        // must behave like the front faces. The change is made in the copy, and the game's
        // back-face settings survive.
        if (!state.twoSidedStencil) depthStencil.BackFace = depthStencil.FrontFace;
        ID3D11DepthStencilState* object = nullptr;
        device.DepthStencilStates().Get(&depthStencil, &object);
        context->OMSetDepthStencilState(object, state.stencilRef);
        state.depthStencilDirty = false;
    }
    if (state.rasterizerDirty) {
        ID3D11RasterizerState* object = nullptr;
        device.RasterizerStates().Get(&state.rasterizer, &object);
        context->RSSetState(object);
        state.rasterizerDirty = false;
    }
    if (state.scissorDirty) {
        D3D11_RECT scissor = state.scissorRect;
        context->RSSetScissorRects(1, &scissor);
        state.scissorDirty = false;
    }
    for (UINT sampler = 0; sampler < MaxSamplers; ++sampler) {
        if (!state.samplerDirty[sampler]) continue;
        D3D11_SAMPLER_DESC description;
        std::memcpy(&description, &state.samplers[sampler], sizeof(description));
        // Direct3D 11 has no filter that switches mipmaps off. Clamping the level of detail to 0
        // at both ends has the same effect, as only the largest level of the view is sampled.
        if (state.samplerFilters[sampler][2] == D3DTEXF_NONE) description.MinLOD = description.MaxLOD = 0.0f;
        ID3D11SamplerState* object = nullptr;
        device.SamplerStates().Get(&description, &object);
        context->PSSetSamplers(sampler, 1, &object);
        state.samplerDirty[sampler] = false;
    }
    // A fan compares as a triangle list here, so alternating between fans and lists does not set
    // the topology again.
    if (Topology(type) != path.boundTopology) {
        path.boundTopology = Topology(type);
        context->IASetPrimitiveTopology(path.boundTopology);
    }
    // Slots without a texture stay null, so a view left from an earlier draw is unbound.
    ID3D11ShaderResourceView* views[MaxSamplers]{};
    for (UINT slot = 0; slot < MaxSamplers; ++slot)
        if (CloudDirect3DBaseTexture9* texture = state.textures[slot].Get()) views[slot] = texture->DrawView();
    // Only the range of slots that changed is sent; the fixed-function vertex stage samples nothing.
    UINT first = 0;
    UINT end = MaxSamplers;
    // Trims equal slots from both ends. If only slots 2 and 5 differ, first is 2 and end is 6, and
    // four views are sent. After ForgetBoundViews or a change of targets the trimming is skipped
    // and every slot goes out.
    if (path.viewsBound) {
        while (first < end && views[first] == path.boundViews[first]) ++first;
        while (end > first && views[end - 1] == path.boundViews[end - 1]) --end;
    }
    if (first < end) {
        context->PSSetShaderResources(first, end - first, views + first);
        // Copying the sent range is enough: slots outside it were found equal, and when the record
        // was invalid the range covered them all.
        std::copy(views + first, views + end, path.boundViews + first);
        path.viewsBound = true;
    }
    return D3D_OK;
}

// Writes the list of a fan of primitives triangles, from the index list source (or 0, 1, 2, ... without one).
template <typename Index>
void FanIndices(uint8_t* out, UINT primitives, const uint8_t* source)
{
    // Reads through memcpy because the source may be the game's own pointer, which need not be
    // aligned for the index type.
    auto at = [&](UINT i) -> Index {
        if (!source) return static_cast<Index>(i);
        Index value;
        std::memcpy(&value, source + i * sizeof(Index), sizeof(Index));
        return value;
    };
    Index* list = reinterpret_cast<Index*>(out);
    // Every triangle shares the fan's first vertex. Two triangles without a source give 0, 1, 2
    // and 0, 2, 3; with the source 7, 8, 9, 10 they give 7, 8, 9 and 7, 9, 10.
    for (UINT i = 0; i < primitives; ++i) {
        list[3 * i] = at(0);
        list[3 * i + 1] = at(i + 1);
        list[3 * i + 2] = at(i + 2);
    }
}

// Puts a fan's list into the user-pointer index buffer and binds it; first receives its first index. False when it
// cannot.
bool WriteFan(CloudDirect3DDevice9& device, DrawPath& path, UINT primitives, const uint8_t* source, uint32_t indexSize,
              UINT* first)
{
    uint64_t bytes = uint64_t{3} * primitives * indexSize;
    try {
        // The scratch memory stays with the path, so later fans of the same size or smaller need
        // no allocation.
        path.indexScratch.resize(bytes);
    } catch (...) {
        return false;
    }
    if (indexSize == 2)
        FanIndices<uint16_t>(path.indexScratch.data(), primitives, source);
    else
        FanIndices<uint32_t>(path.indexScratch.data(), primitives, source);
    // Stream aligns the start to indexSize, so the division that yields the first index leaves no
    // remainder.
    UINT start = 0;
    ID3D11Buffer* buffer = Stream(device, device.userPointerIndexBuffer, path.userIndices, path.indexScratch.data(),
                                  bytes, D3D11_BIND_INDEX_BUFFER, indexSize, &start);
    if (!buffer) return false;
    BindUserIndices(device, path, buffer, indexSize == 2 ? DXGI_FORMAT_R16_UINT : DXGI_FORMAT_R32_UINT);
    *first = start / indexSize;
    return true;
}

// Binds the device's stream 0 and index buffer again where a user-pointer draw or a fan left its own.
void TakeBackBorrowed(CloudDirect3DDevice9& device, DrawPath& path)
{
    // User bindings are left in place after their draw, so a run of user-pointer draws can share
    // them. The cost is that draws from the device's own buffers must call this before anything
    // else uses the slots.
    if (path.stream0Borrowed) BindStream(device, 0);
    if (path.indicesBorrowed) BindIndices(device);
    path.stream0Borrowed = path.indicesBorrowed = false;
}

void EndDraw(CloudDirect3DDevice9& device, DrawPath& path, const InputBinding& binding)
{
    // A slot of MaxStreams means that the draw borrowed none, which is also the state of a binding
    // whose BindInputs failed early.
    if (binding.defaultSlot >= MaxStreams) return;
    BindStream(device, binding.defaultSlot);
    // Slot 0 now holds the device's stream. If the flag stayed set, the next user-pointer draw
    // could take its buffer for bound and read the wrong vertices.
    if (binding.defaultSlot == 0) path.stream0Borrowed = false;
}

}  // namespace

BYTE DefaultInputType(BYTE usage)
{
    // These types must agree with the values of WriteDefaultInput, which writes floats: a type
    // that is not made of floats works only with zeros, as for blend indices.
    switch (usage) {
    case D3DDECLUSAGE_BLENDWEIGHT:
        return D3DDECLTYPE_FLOAT4;
    case D3DDECLUSAGE_BLENDINDICES:
        return D3DDECLTYPE_UBYTE4;
    case D3DDECLUSAGE_NORMAL:
        return D3DDECLTYPE_FLOAT3;
    case D3DDECLUSAGE_PSIZE:
        return D3DDECLTYPE_FLOAT1;
    case D3DDECLUSAGE_TEXCOORD:
        return D3DDECLTYPE_FLOAT2;
    case D3DDECLUSAGE_COLOR:
        return D3DDECLTYPE_FLOAT4;
    default:
        return D3DDECLTYPE_UNUSED;
    }
}

void WriteDefaultInput(BYTE usage, uint8_t* out)
{
    // Missing inputs get neutral values: full weight on the first bone, a normal along z, a point
    // size of 1 and opaque black.
    float values[4]{};
    switch (usage) {
    case D3DDECLUSAGE_BLENDWEIGHT:
        values[0] = 1.0f;
        break;
    case D3DDECLUSAGE_NORMAL:
        values[2] = 1.0f;
        break;
    case D3DDECLUSAGE_PSIZE:
        values[0] = 1.0f;
        break;
    case D3DDECLUSAGE_COLOR:
        values[3] = 1.0f;
        break;
    default:
        break;  // blend indices and texture coordinates are 0
    }
    // Copies only as many bytes as the type has, 12 of the 16 for a normal, so the element packed
    // behind it is not overwritten. Usages without a default are filtered out by BindInputs.
    std::memcpy(out, values, DeclTypeSize(DefaultInputType(usage)));
}

void CloudDirect3DDevice9::ForgetBoundViews()
{
    // Makes the next draw send all texture slots. Without a draw path no draw has recorded any
    // views, so there is nothing to forget.
    if (drawPath) drawPath->viewsBound = false;
}

void CloudDirect3DDevice9::ForgetBorrowedBindings(bool stream0, bool indices)
{
    // For callers that have put something of their own into stream 0 or the index slot. Clearing
    // the flag keeps TakeBackBorrowed from binding over it, and makes the next user-pointer draw
    // bind its buffer again.
    if (!drawPath) return;
    if (stream0) drawPath->stream0Borrowed = false;
    if (indices) drawPath->indicesBorrowed = false;
}

HRESULT CloudDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitives)
{
    // Held for the whole draw, since the state record, the draw path and the immediate context are
    // all changed in several steps.
    DeviceLockGuard guard(lock);
    if (!IsValidPrimitive(type)) return D3DERR_INVALIDCALL;
    CloudDirect3DVertexDeclaration9* declaration = state.vertexDeclaration.Get();
    if (!declaration) return D3DERR_INVALIDCALL;
    // Tested after the type and the declaration, so an empty draw with invalid arguments still
    // fails.
    if (primitives == 0) return D3D_OK;
    DrawPath* path = DrawPathOf(*this);
    if (!path) return E_OUTOFMEMORY;
    FlushRenderTargets(*this, *path);
    // Has to come before FlushDrawState, which may put default values into slot 0. Restoring the
    // stream afterwards would overwrite them.
    TakeBackBorrowed(*this, *path);
    InputBinding binding;
    HRESULT result = FlushDrawState(*this, *path, *declaration, type, binding, state.streamFrequencies);
    // Also catches a success code other than D3D_OK: nothing is drawn then, and the game still
    // sees success.
    if (result != D3D_OK) {
        EndDraw(*this, *path, binding);
        return SUCCEEDED(result) ? D3D_OK : result;
    }
    bool fan = type == D3DPT_TRIANGLEFAN;
    UINT fanStart = 0;
    // With 65533 triangles the fan has 65535 vertices and 16-bit indices suffice. One triangle
    // more gives 65536, and the list is written with 32-bit indices.
    if (fan && !WriteFan(*this, *path, primitives, nullptr, primitives + 2 > 0xFFFF ? 4 : 2, &fanStart)) {
        EndDraw(*this, *path, binding);
        return E_OUTOFMEMORY;
    }
    UINT count = static_cast<UINT>(fan ? uint64_t{3} * primitives : VertexCount(type, primitives));
    UINT frequency = state.streamFrequencies[0];
    if (frequency & D3DSTREAMSOURCE_INDEXEDDATA) {
        // Clears the two flag bits at the top and leaves the instance count: 0x40000005 gives 5
        // instances.
        UINT instances = frequency & 0x3FFFFFFF;
        if (fan)
            context->DrawIndexedInstanced(count, instances, fanStart, static_cast<INT>(startVertex), 0);
        else
            context->DrawInstanced(count, instances, startVertex, 0);
    } else if (fan) {
        // The generated indices count from 0, so the start vertex is passed as the base vertex
        // that is added to each of them.
        context->DrawIndexed(count, fanStart, static_cast<INT>(startVertex));
    } else {
        context->Draw(count, startVertex);
    }
    EndDraw(*this, *path, binding);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT, UINT startIndex,
                                                   UINT primitives)
{
    // The unnamed parameters, the lowest index and the vertex count, are not used: the Direct3D 11
    // draw call has no place for them.
    DeviceLockGuard guard(lock);
    if (!IsValidPrimitive(type)) return D3DERR_INVALIDCALL;
    CloudDirect3DVertexDeclaration9* declaration = state.vertexDeclaration.Get();
    CloudDirect3DIndexBuffer9* indices = state.indices.Get();
    if (!declaration || !indices) return D3DERR_INVALIDCALL;
    if (primitives == 0) return D3D_OK;
    DrawPath* path = DrawPathOf(*this);
    if (!path) return E_OUTOFMEMORY;
    FlushRenderTargets(*this, *path);
    // Needed here for the indices too: an earlier fan or user-pointer draw may have left its own
    // index buffer bound.
    TakeBackBorrowed(*this, *path);
    InputBinding binding;
    HRESULT result = FlushDrawState(*this, *path, *declaration, type, binding, state.streamFrequencies);
    if (result != D3D_OK) {
        EndDraw(*this, *path, binding);
        return SUCCEEDED(result) ? D3D_OK : result;
    }
    bool fan = type == D3DPT_TRIANGLEFAN;
    UINT count = static_cast<UINT>(fan ? uint64_t{3} * primitives : VertexCount(type, primitives));
    UINT first = startIndex;
    if (fan) {
        // Expanded from the game's copy of its indices.
        uint64_t needed = (uint64_t{startIndex} + primitives + 2) * indices->IndexSize();
        // A fan of n triangles reads n + 2 indices. Starting at index 6 with 2 triangles and
        // 16-bit indices, (6 + 2 + 2) * 2 = 20 bytes must lie inside the buffer, or the draw
        // fails.
        const uint8_t* contents = needed <= indices->Length() ? indices->Contents() : nullptr;
        bool written =
            contents && WriteFan(*this, *path, primitives, contents + uint64_t{startIndex} * indices->IndexSize(),
                                 indices->IndexSize(), &first);
        // Only after WriteFan, which reads from the contents. It runs on failure as well, so each
        // request for the contents is followed by a drop.
        indices->DropContents();
        if (!written) {
            EndDraw(*this, *path, binding);
            return D3DERR_INVALIDCALL;
        }
    }
    // A fan copies the game's index values unchanged, so baseVertex applies to it as to every
    // other type. Only the first index differs, as it now points into the user-pointer buffer.
    UINT frequency = state.streamFrequencies[0];
    if (frequency & D3DSTREAMSOURCE_INDEXEDDATA)
        context->DrawIndexedInstanced(count, frequency & 0x3FFFFFFF, first, baseVertex, 0);
    else
        context->DrawIndexed(count, first, baseVertex);
    EndDraw(*this, *path, binding);
    return D3D_OK;
}

HRESULT CloudDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* vertices, UINT stride)
{
    DeviceLockGuard guard(lock);
    if (!IsValidPrimitive(type) || !vertices || stride == 0) return D3DERR_INVALIDCALL;
    CloudDirect3DVertexDeclaration9* declaration = state.vertexDeclaration.Get();
    if (!declaration) return D3DERR_INVALIDCALL;
    if (primitives == 0) return D3D_OK;
    DrawPath* path = DrawPathOf(*this);
    if (!path) return E_OUTOFMEMORY;
    // There is no TakeBackBorrowed in the user-pointer draws: they want their own buffers in the
    // slots and reuse a binding that is still there.
    FlushRenderTargets(*this, *path);
    uint64_t vertexCount = VertexCount(type, primitives);
    UINT start = 0;
    ID3D11Buffer* buffer = Stream(*this, userPointerVertexBuffer, path->userVertices, vertices, vertexCount * stride,
                                  D3D11_BIND_VERTEX_BUFFER, stride, &start);
    // Nothing has been borrowed for defaults yet, so returning without EndDraw leaves no slot to
    // restore.
    if (!buffer) return E_OUTOFMEMORY;
    // Comes before FlushDrawState, so that defaults win if they need slot 0. That happens only
    // when the declaration reads nothing from stream 0.
    BindUserVertices(*this, *path, buffer, stride);
    // Exact, because Stream aligned the start to the stride: byte 72 at a stride of 24 is vertex
    // 3.
    UINT firstVertex = start / stride;
    bool fan = type == D3DPT_TRIANGLEFAN;
    UINT fanStart = 0;
    InputBinding binding;
    // Null frequencies: the instancing set for the device's streams has no part in the layout or
    // in the draw call here.
    HRESULT result = FlushDrawState(*this, *path, *declaration, type, binding, nullptr);
    if (result == D3D_OK && fan &&
        !WriteFan(*this, *path, primitives, nullptr, vertexCount > 0xFFFF ? 4 : 2, &fanStart))
        result = E_OUTOFMEMORY;
    if (result == D3D_OK) {
        if (fan)
            context->DrawIndexed(3 * primitives, fanStart, static_cast<INT>(firstVertex));
        else
            context->Draw(static_cast<UINT>(vertexCount), firstVertex);
    }
    EndDraw(*this, *path, binding);
    return SUCCEEDED(result) ? D3D_OK : result;
}

HRESULT CloudDirect3DDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
                                                     UINT primitives, const void* indexData, D3DFORMAT indexFormat,
                                                     const void* vertices, UINT stride)
{
    DeviceLockGuard guard(lock);
    if (!IsValidPrimitive(type) || !vertices || !indexData || stride == 0) return D3DERR_INVALIDCALL;
    // Any index format but D3DFMT_INDEX16 is read as 32-bit indices, except for a fan, which must be expanded.
    if (type == D3DPT_TRIANGLEFAN && indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) {
        CLOUD_ASSERT_NONTERMINATING(L"DrawIndexedPrimitiveUP() of a fan needs 16-bit or 32-bit indices.");
        return D3DERR_INVALIDCALL;
    }
    CloudDirect3DVertexDeclaration9* declaration = state.vertexDeclaration.Get();
    if (!declaration) return D3DERR_INVALIDCALL;
    if (primitives == 0) return D3D_OK;
    DrawPath* path = DrawPathOf(*this);
    if (!path) return E_OUTOFMEMORY;
    FlushRenderTargets(*this, *path);
    // The indices reach up to MinVertexIndex + NumVertices - 1.
    uint64_t copied = (uint64_t{minVertexIndex} + vertexCount) * stride;
    UINT start = 0;
    // The indices count from the start of the game's vertices, so the unused ones before
    // minVertexIndex are copied too. With a minimum of 10, 4 vertices and a stride of 16 that is
    // 14 * 16 = 224 bytes, and the position in the ring can serve as the base vertex.
    ID3D11Buffer* buffer = Stream(*this, userPointerVertexBuffer, path->userVertices, vertices, copied,
                                  D3D11_BIND_VERTEX_BUFFER, stride, &start);
    if (!buffer) return E_OUTOFMEMORY;
    BindUserVertices(*this, *path, buffer, stride);
    INT baseVertex = static_cast<INT>(start / stride);
    uint32_t indexSize = indexFormat == D3DFMT_INDEX16 ? 2 : 4;
    UINT firstIndex = 0;
    bool fan = type == D3DPT_TRIANGLEFAN;
    UINT count = static_cast<UINT>(fan ? uint64_t{3} * primitives : VertexCount(type, primitives));
    InputBinding binding;
    HRESULT result = FlushDrawState(*this, *path, *declaration, type, binding, nullptr);
    // The indices are streamed only once the state is ready, so a skipped or failed draw uses no
    // room in the index ring.
    if (result == D3D_OK) {
        if (fan) {
            if (!WriteFan(*this, *path, primitives, static_cast<const uint8_t*>(indexData), indexSize, &firstIndex))
                result = E_OUTOFMEMORY;
        } else {
            UINT indexStart = 0;
            ID3D11Buffer* indices =
                Stream(*this, userPointerIndexBuffer, path->userIndices, indexData, uint64_t{count} * indexSize,
                       D3D11_BIND_INDEX_BUFFER, indexSize, &indexStart);
            if (!indices) {
                result = E_OUTOFMEMORY;
            } else {
                // The binding covers the buffer from its start, so the place of this draw's
                // indices is given by firstIndex and not by a byte offset.
                BindUserIndices(*this, *path, indices, indexSize == 2 ? DXGI_FORMAT_R16_UINT : DXGI_FORMAT_R32_UINT);
                firstIndex = indexStart / indexSize;
            }
        }
    }
    if (result == D3D_OK) context->DrawIndexed(count, firstIndex, baseVertex);
    // Reached on every path after FlushDrawState, drawn or not, because a default slot may have
    // been borrowed in each case.
    EndDraw(*this, *path, binding);
    return SUCCEEDED(result) ? D3D_OK : result;
}

}  // namespace tevra
