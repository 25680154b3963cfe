// A stand-in game for the whole road of a frame in local mode: its calls go through Quorvel's proxies and the
// command stream to the local renderer in the same process, and what comes back is judged against the system's own
// device or against the game's own immediate calls. The first argument names the scenario; the game prints what it
// found and exits with 0 when all agreed, else with the number of the check that failed.

#include "Support/ChildGame.h"

#include <windows.h>

#include <d3d11.h>
#include <d3dcompiler.h>
#include <wrl/client.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;

// Side of the square back buffer, the shadow map, the multisampled target and the viewports of
// both drawing functions. The pixel shader `ps` loads the shadow map at the pixel's own position
// without scaling, so the map and the back buffer must keep the same size or the shadow falls in
// the wrong place.
constexpr UINT Size = 256;

// One source for all shaders: Compile picks one entry point at a time, so `counts` and `glowing`
// can share u0, as no entry point uses both. The register numbers are repeated by hand in the
// binding calls: t0 to t3 and b0 in DrawFrame, t4 and b1 in DrawFeatures. `ps` halves the colour
// and writes alpha 0.5 where the map holds a depth below 1. `csGlow` adds to what the texture
// already holds, so its output depends on how many passes ran before.
constexpr char Source[] = R"(
Texture2D picture : register(t0);
Texture2D<float> shadowMap : register(t1);
Texture2D live : register(t2);
Texture2D<float> glow : register(t3);
SamplerState pointSampler : register(s0);
cbuffer Frame : register(b0) { float4 tint; };
struct Vertex { float4 position : SV_Position; float2 uv : TEXCOORD0; };
Vertex vs(float2 position : POSITION, float2 uv : TEXCOORD0)
{
    Vertex v;
    v.position = float4(position, 0, 1);
    v.uv = uv;
    return v;
}
float4 vsDepth(float2 position : POSITION, float2 uv : TEXCOORD0) : SV_Position
{
    return float4(position, 0.5, 1);
}
float4 ps(Vertex v) : SV_Target
{
    float4 colour = picture.Sample(pointSampler, v.uv) * 0.5 + picture.SampleLevel(pointSampler, v.uv, 1) * 0.25 +
                    live.Sample(pointSampler, v.uv) * 0.25 + glow.Load(int3(v.uv * 15, 0)) * 0.25;
    float depth = shadowMap.Load(int3(v.position.xy, 0));
    return float4(colour.rgb * tint.rgb * (depth < 1 ? 0.5 : 1), depth < 1 ? 0.5 : 1);
}
cbuffer Placement : register(b1) { float4 placement; };
Texture2D mipped : register(t4);
struct Instance { float4 position : SV_Position; float2 uv : TEXCOORD0; float shade : TEXCOORD1; };
Instance vsInstanced(float2 position : POSITION, float2 uv : TEXCOORD0, uint instance : SV_InstanceID)
{
    Instance v;
    v.position = float4(position * placement.z + placement.xy + float2(0.3 * instance, 0.1 * instance),
                        0.2 + 0.2 * instance, 1);
    v.uv = uv;
    v.shade = 0.4 + 0.3 * instance;
    return v;
}
float4 psInstanced(Instance v) : SV_Target
{
    return float4(mipped.SampleLevel(pointSampler, v.uv, 2).rgb * v.shade, 0.6);
}
RWBuffer<uint> counts : register(u0);
[numthreads(64, 1, 1)] void cs(uint3 id : SV_DispatchThreadID) { counts[id.x] = counts[id.x] + 1; }
RWTexture2D<float> glowing : register(u0);
[numthreads(16, 16, 1)] void csGlow(uint3 id : SV_DispatchThreadID)
{
    glowing[id.xy] = frac(glowing[id.xy] + 0.25 + id.x / 64.0 + id.y / 128.0);
}
)";

using tests::Print;

// Prints first, then ends the whole process with the check's number as exit code, from whichever
// thread calls it; destructors of the callers' objects do not run. The number must not be 0, which
// stands for success. Failures found by comparison rather than by a call leave `result` at S_OK,
// so they print 0x00000000.
[[noreturn]] void Fail(int check, const char* what, HRESULT result = S_OK)
{
    Print("FrameGame: check %d failed: %s (0x%08lx)\n", check, what, static_cast<unsigned long>(result));
    ExitProcess(check);
}

// FAILED looks at the sign alone, so success codes other than S_OK, such as S_FALSE, pass. Where
// the exact code matters, as in Queries, the caller compares it itself.
void Check(int check, HRESULT result, const char* what)
{
    if (FAILED(result)) Fail(check, what, result);
}

// A shader that does not compile ends the game with check 1, whichever scenario asked for it.
ComPtr<ID3DBlob> Compile(const char* entry, const char* target)
{
    ComPtr<ID3DBlob> code, errors;
    // The length leaves out the terminating zero of the literal.
    HRESULT result =
        D3DCompile(Source, sizeof(Source) - 1, "game", nullptr, nullptr, entry, target, 0, 0, &code, &errors);
    if (FAILED(result)) {
        // The compiler's message blob may be missing even after a failure, so it is tested before
        // its text is printed.
        if (errors) Print("FrameGame: %s\n", static_cast<const char*>(errors->GetBufferPointer()));
        Fail(1, "compiling the shaders", result);
    }
    return code;
}

using Graphics = tests::SwapChainDevice;

// Which device results depends on `create` alone: the scenarios pass the proxy's entry point or
// the system's D3D11CreateDeviceAndSwapChain and then run the same drawing code on either.
Graphics CreateGraphics(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN create, HWND window)
{
    Graphics g;
    Check(1, tests::CreateSwapChainDevice(create, window, Size, Size, g), "creating the device and its target view");
    return g;
}

using CreateFactoryFunction = HRESULT(WINAPI*)(REFIID, void**);

// The other way games start: a device of its own, then a factory and the swap chain from it.
Graphics CreateGraphicsThroughFactory(PFN_D3D11_CREATE_DEVICE createDevice, CreateFactoryFunction createFactory,
                                      HWND window)
{
    Graphics g;
    Check(1,
          createDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &g.device, nullptr,
                       &g.context),
          "creating the device");
    // The factory is local and goes at the end of the function; the swap chain holds what it needs
    // of it through its own references.
    ComPtr<IDXGIFactory1> factory;
    Check(1, createFactory(IID_PPV_ARGS(&factory)), "creating the factory");
    DXGI_SWAP_CHAIN_DESC desc = tests::SwapChainDescription(window, Size, Size);
    Check(1, factory->CreateSwapChain(g.device.Get(), &desc, &g.swapChain), "creating the swap chain");
    // From here on the result has the same members filled as one from CreateGraphics, so DrawScene
    // cannot tell the two apart.
    Check(1, g.swapChain->GetBuffer(0, IID_PPV_ARGS(&g.backBuffer)), "taking the back buffer");
    Check(1, g.device->CreateRenderTargetView(g.backBuffer.Get(), nullptr, &g.target), "creating the target view");
    return g;
}

// The texture's bytes, row after row without padding, read through a staging copy.
std::vector<uint8_t> ReadBack(Graphics& g, ID3D11Texture2D* texture)
{
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    // A staging resource may have no bind flags, and misc flags such as the one for generating
    // mips are not allowed on it either, so both are cleared. Size, format and levels stay as they
    // are, because CopyResource demands that they match.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ComPtr<ID3D11Texture2D> staging;
    Check(2, g.device->CreateTexture2D(&desc, nullptr, &staging), "creating the read-back texture");
    g.context->CopyResource(staging.Get(), texture);
    D3D11_MAPPED_SUBRESOURCE mapped;
    // Mapping for reading without the do-not-wait flag blocks until the GPU has finished the copy,
    // and with it all the drawing queued before.
    Check(2, g.context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), "reading back");
    // Assumes four bytes a pixel and reads subresource 0 alone, which fits the back buffers it is
    // called with: 256 x 256 gives 262144 bytes.
    std::vector<uint8_t> pixels(size_t(desc.Width) * desc.Height * 4);
    for (UINT y = 0; y < desc.Height; ++y) {
        // The mapped rows may lie further apart than their 1024 bytes of pixels, and the pitch may
        // differ between devices. Copying row by row drops the padding, so the results of two
        // devices can be compared byte by byte.
        std::memcpy(&pixels[size_t(y) * desc.Width * 4],
                    static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch, desc.Width * 4);
    }
    g.context->Unmap(staging.Get(), 0);
    return pixels;
}

// Everything one frame of the scene needs: a picture of two levels whose initial rows are padded, a texture and a
// vertex buffer that the game rewrites each frame (the buffer large enough to be watched page by page), a constant
// buffer updated each frame, and a shadow map that is first a depth target and then a shader input.
struct Scene {
    ComPtr<ID3D11VertexShader> vs, vsDepth;
    ComPtr<ID3D11PixelShader> ps;
    ComPtr<ID3D11InputLayout> layout;
    // Kept beside its view because DrawFrame maps the texture itself. The other textures are
    // reached through their views alone, which hold the references that keep them alive.
    ComPtr<ID3D11Texture2D> liveTexture;
    // `shadow` looks at the same texture as `shadowTarget`, and `glow` at the same one as
    // `glowing`. D3D11 does not let a texture be bound for input and output at once, which is what
    // the order of the calls in DrawFrame has to respect.
    ComPtr<ID3D11ShaderResourceView> picture, shadow, live;
    ComPtr<ID3D11DepthStencilView> shadowTarget;
    ComPtr<ID3D11SamplerState> sampler;
    ComPtr<ID3D11RasterizerState> bothSides;
    ComPtr<ID3D11Buffer> vertices, occluder, tint;
    ComPtr<ID3D11ComputeShader> csGlow;
    ComPtr<ID3D11ShaderResourceView> glow;
    ComPtr<ID3D11UnorderedAccessView> glowing;
};

constexpr UINT LiveWidth = 30, LiveHeight = 6;  // rows of 120 bytes: no multiple of any alignment
// The stride is 4144 bytes, a whole 259 vertices of 16 bytes, so a frame's triangle can be
// addressed by its first vertex. Frames 0, 1 and 2 start at bytes 0, 4144 and 8288, each on
// another 4096-byte page of the buffer. Frame 3 would still fit, ending at 12480; frame 4 would
// start at 16576, past the end.
constexpr UINT VertexBytes = 16384, FrameStride = 4096 + 48;

// Builds all objects anew on the given device, so a proxy and a system device get equal but
// separate scenes. DrawFeatures and Queries call it too, though they use just a few of its
// members. A failed call here exits with check 2, a failed compilation with 1.
Scene CreateScene(ID3D11Device* device)
{
    Scene s;
    ComPtr<ID3DBlob> vsCode = Compile("vs", "vs_4_0"), depthCode = Compile("vsDepth", "vs_4_0"),
                     psCode = Compile("ps", "ps_4_0");
    Check(2, device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, &s.vs), "vs");
    Check(2, device->CreateVertexShader(depthCode->GetBufferPointer(), depthCode->GetBufferSize(), nullptr, &s.vsDepth),
          "depth vs");
    Check(2, device->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, &s.ps), "ps");
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    // The layout is checked against the input signature of `vs`. The depth pass uses it with
    // `vsDepth` as well, so the two shaders must go on declaring the same inputs.
    Check(2, device->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &s.layout),
          "layout");

    // A 4 x 4 picture whose initial rows are 64 bytes apart, though each holds 16, and its 2 x 2 level at 40 bytes;
    // the padding must not be drawn.
    std::vector<uint8_t> texels(64 * 4, 0xEE), small(40 * 2, 0xDD);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* t = &texels[y * 64 + x * 4];
            // Each texel gets its own colour: at (1, 1) it is 60, 60, 195, and at (3, 3) it is
            // 180, 180, 75, so no channel leaves the byte range.
            t[0] = uint8_t(60 * x);
            t[1] = uint8_t(60 * y);
            t[2] = uint8_t(255 - 30 * (x + y));
            t[3] = 255;
            // The second level is the top left quarter of the first and not its average, so
            // sampling it gives other colours than a generated level would.
            if (x < 2 && y < 2) std::memcpy(&small[y * 40 + x * 4], t, 4);
        }
    }
    D3D11_TEXTURE2D_DESC pictureDesc = {
        4, 4, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // One entry for each level, in subresource order, with the pitch of that level's own memory.
    D3D11_SUBRESOURCE_DATA pictureData[2] = {{texels.data(), 64, 0}, {small.data(), 40, 0}};
    ComPtr<ID3D11Texture2D> picture;
    Check(2, device->CreateTexture2D(&pictureDesc, pictureData, &picture), "picture");
    Check(2, device->CreateShaderResourceView(picture.Get(), nullptr, &s.picture), "picture view");
    // A dynamic texture must have a single level and CPU write access; without these the creation
    // fails.
    D3D11_TEXTURE2D_DESC liveDesc = {LiveWidth,
                                     LiveHeight,
                                     1,
                                     1,
                                     DXGI_FORMAT_R8G8B8A8_UNORM,
                                     {1, 0},
                                     D3D11_USAGE_DYNAMIC,
                                     D3D11_BIND_SHADER_RESOURCE,
                                     D3D11_CPU_ACCESS_WRITE,
                                     0};
    Check(2, device->CreateTexture2D(&liveDesc, nullptr, &s.liveTexture), "live texture");
    Check(2, device->CreateShaderResourceView(s.liveTexture.Get(), nullptr, &s.live), "live view");
    // Constant buffers come in multiples of 16 bytes; the one float4 of `Frame` fills this one
    // exactly. Its default usage means that it is written with UpdateSubresource and cannot be
    // mapped.
    D3D11_BUFFER_DESC tintDesc = {16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    Check(2, device->CreateBuffer(&tintDesc, nullptr, &s.tint), "tint");

    // The typeless format lets one texture be viewed both as D32_FLOAT for the depth pass and as
    // R32_FLOAT for the shader. Because of it both views need a description that names a format.
    D3D11_TEXTURE2D_DESC shadowDesc = {Size,
                                       Size,
                                       1,
                                       1,
                                       DXGI_FORMAT_R32_TYPELESS,
                                       {1, 0},
                                       D3D11_USAGE_DEFAULT,
                                       D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE,
                                       0,
                                       0};
    ComPtr<ID3D11Texture2D> shadow;
    Check(2, device->CreateTexture2D(&shadowDesc, nullptr, &shadow), "shadow map");
    D3D11_DEPTH_STENCIL_VIEW_DESC targetDesc = {};
    targetDesc.Format = DXGI_FORMAT_D32_FLOAT;
    targetDesc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    Check(2, device->CreateDepthStencilView(shadow.Get(), &targetDesc, &s.shadowTarget), "shadow target");
    D3D11_SHADER_RESOURCE_VIEW_DESC inputDesc = {};
    inputDesc.Format = DXGI_FORMAT_R32_FLOAT;
    inputDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    inputDesc.Texture2D.MipLevels = 1;
    Check(2, device->CreateShaderResourceView(shadow.Get(), &inputDesc, &s.shadow), "shadow input");

    // Point filtering and clamping keep texels from being mixed, and the open upper limit of the
    // level range leaves the second level of the picture reachable for SampleLevel.
    D3D11_SAMPLER_DESC samplerDesc = {D3D11_FILTER_MIN_MAG_MIP_POINT,
                                      D3D11_TEXTURE_ADDRESS_CLAMP,
                                      D3D11_TEXTURE_ADDRESS_CLAMP,
                                      D3D11_TEXTURE_ADDRESS_CLAMP,
                                      0,
                                      1,
                                      D3D11_COMPARISON_NEVER,
                                      {0, 0, 0, 0},
                                      0,
                                      D3D11_FLOAT32_MAX};
    Check(2, device->CreateSamplerState(&samplerDesc, &s.sampler), "sampler");
    D3D11_RASTERIZER_DESC rasterizerDesc = {
        D3D11_FILL_SOLID, D3D11_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    Check(2, device->CreateRasterizerState(&rasterizerDesc, &s.bothSides), "rasterizer state");

    D3D11_BUFFER_DESC vertexDesc = {
        VertexBytes, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    Check(2, device->CreateBuffer(&vertexDesc, nullptr, &s.vertices), "vertex buffer");
    // Two triangles of four floats a vertex, position and then a uv that the depth pass ignores,
    // so that the stride of 16 and the layout fit this buffer too. They cover x from -0.5 to 0.3
    // and y from -0.5 to 0.2, which on the 256-pixel target is about pixels 64 to 166 across and
    // 102 to 192 down.
    const float quad[24] = {-0.5f, -0.5f, 0, 0, -0.5f, 0.2f, 0, 0, 0.3f, 0.2f,  0, 0,
                            -0.5f, -0.5f, 0, 0, 0.3f,  0.2f, 0, 0, 0.3f, -0.5f, 0, 0};
    D3D11_BUFFER_DESC quadDesc = {sizeof(quad), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA quadData = {quad, 0, 0};
    Check(2, device->CreateBuffer(&quadDesc, &quadData, &s.occluder), "occluder");

    ComPtr<ID3DBlob> glowCode = Compile("csGlow", "cs_5_0");
    Check(2, device->CreateComputeShader(glowCode->GetBufferPointer(), glowCode->GetBufferSize(), nullptr, &s.csGlow),
          "glow cs");
    // Written by the compute shader through one view and read by the pixel shader through another,
    // hence both bind flags.
    D3D11_TEXTURE2D_DESC glowDesc = {16,
                                     16,
                                     1,
                                     1,
                                     DXGI_FORMAT_R32_FLOAT,
                                     {1, 0},
                                     D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS,
                                     0,
                                     0};
    ComPtr<ID3D11Texture2D> glow;
    Check(2, device->CreateTexture2D(&glowDesc, nullptr, &glow), "glow texture");
    Check(2, device->CreateShaderResourceView(glow.Get(), nullptr, &s.glow), "glow input");
    Check(2, device->CreateUnorderedAccessView(glow.Get(), nullptr, &s.glowing), "glow output");
    return s;
}

// One frame: a compute pass that brightens the glow texture, the occluder into the shadow map, then the moving
// triangle (and the first frame's, which must still be in the buffer), darkened where the map holds the occluder.
// Each frame appends its triangle on a page of its own without discarding the earlier ones, as games stream
// vertices. The glow's and the shadow map's input views stay bound across frames, so that the compute and the depth
// pass take them away from the pixel shader and the next colour pass must bind them again.
void DrawFrame(ID3D11DeviceContext* context, Scene& s, ID3D11RenderTargetView* target, int frame)
{
    D3D11_MAPPED_SUBRESOURCE mapped;
    // Discarding gives the buffer fresh memory, so it may happen on frame 0 alone: a later discard
    // would lose the first triangle, which the following frames draw again. Mapping without
    // overwriting promises not to touch bytes that the GPU may still read, and each frame keeps to
    // that by writing at its own offset. On a deferred context the first mapping of a buffer in a
    // list has to discard as well, so a list must begin with frame 0.
    D3D11_MAP vertexMap = frame == 0 ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE;
    Check(2, context->Map(s.vertices.Get(), 0, vertexMap, 0, &mapped), "mapping the vertices");
    float shift = 0.1f * float(frame);
    // Three vertices of x, y, u and v. The first two move right by 0.1 a frame while the third
    // moves up, so the triangle changes its shape as well as its place.
    const float data[12] = {-0.9f + shift, -0.9f, 0, 1, 0.0f + shift, 0.9f, 0.5f, 0, 0.9f, -0.9f + shift, 1, 1};
    std::memcpy(static_cast<uint8_t*>(mapped.pData) + frame * FrameStride, data, sizeof(data));
    context->Unmap(s.vertices.Get(), 0);
    // Discarding leaves the old texels undefined, so the loop below must write each row in full.
    Check(2, context->Map(s.liveTexture.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), "mapping the live texture");
    for (UINT y = 0; y < LiveHeight; ++y) {
        // The next row is found through the pitch that Map returned, which may be more than the
        // row's 120 bytes.
        uint8_t* row = static_cast<uint8_t*>(mapped.pData) + y * mapped.RowPitch;
        // The sum is cut to a byte: byte 10 of row 2 in frame 1 is 90 + 80 + 50 = 220. The frame's
        // share makes an upload left over from the frame before visible.
        for (UINT x = 0; x < LiveWidth * 4; ++x) row[x] = uint8_t(x * 9 + y * 40 + frame * 50);
    }
    context->Unmap(s.liveTexture.Get(), 0);
    const float tint[4] = {1.0f - 0.2f * float(frame), 0.8f, 0.6f + 0.2f * float(frame), 1};
    // UpdateSubresource takes its copy of the data before it returns, so the local array may go
    // out of scope while the GPU has yet to run the draw.
    context->UpdateSubresource(s.tint.Get(), 0, nullptr, tint, 0, 0);

    ID3D11UnorderedAccessView* none = nullptr;
    context->CSSetShader(s.csGlow.Get(), nullptr, 0);
    // Binding the texture for output makes the runtime drop the input view of it that the last
    // frame left in the pixel shader's slot 3.
    context->CSSetUnorderedAccessViews(0, 1, s.glowing.GetAddressOf(), nullptr);
    // One group of 16 x 16 threads covers the 16 x 16 texture exactly.
    context->Dispatch(1, 1, 1);
    // The output must be unbound before the colour pass. While it is still bound, the runtime
    // would put null in place of the glow's input view.
    context->CSSetUnorderedAccessViews(0, 1, &none, nullptr);

    D3D11_VIEWPORT viewport = {0, 0, Size, Size, 0, 1};
    UINT stride = 16, offset = 0;
    // The clear value of 1 means no occluder: `vsDepth` writes 0.5, and the pixel shader takes
    // anything below 1 as shadow.
    context->ClearDepthStencilView(s.shadowTarget.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
    // Binding the shadow map as depth target likewise removes its input view from the pixel
    // shader's slot 1.
    context->OMSetRenderTargets(0, nullptr, s.shadowTarget.Get());
    context->RSSetViewports(1, &viewport);
    context->RSSetState(s.bothSides.Get());
    context->IASetInputLayout(s.layout.Get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetVertexBuffers(0, 1, s.occluder.GetAddressOf(), &stride, &offset);
    context->VSSetShader(s.vsDepth.Get(), nullptr, 0);
    // Without a pixel shader the draw writes depth alone.
    context->PSSetShader(nullptr, nullptr, 0);
    context->Draw(6, 0);

    const float clear[4] = {0.2f, 0.3f, 0.4f, 1.0f};
    // This also unbinds the shadow map as depth target, so it must come before
    // PSSetShaderResources; in the other order the map's input view would be replaced by null.
    context->OMSetRenderTargets(1, &target, nullptr);
    context->ClearRenderTargetView(target, clear);
    context->IASetVertexBuffers(0, 1, s.vertices.GetAddressOf(), &stride, &offset);
    context->VSSetShader(s.vs.Get(), nullptr, 0);
    context->PSSetShader(s.ps.Get(), nullptr, 0);
    // The order follows the registers: picture t0, shadow map t1, live texture t2, glow t3.
    ID3D11ShaderResourceView* inputs[4] = {s.picture.Get(), s.shadow.Get(), s.live.Get(), s.glow.Get()};
    context->PSSetShaderResources(0, 4, inputs);
    context->PSSetSamplers(0, 1, s.sampler.GetAddressOf());
    context->PSSetConstantBuffers(0, 1, s.tint.GetAddressOf());
    // Draws the triangle of frame 0 from the start of the buffer again. If a later mapping had
    // lost those bytes, the picture would change.
    if (frame > 0) context->Draw(3, 0);
    // The first vertex is the frame's byte offset divided by the vertex size: frame 2 starts at
    // 8288 / 16 = 518.
    context->Draw(3, frame * FrameStride / 16);
}

// Draws three frames on a new scene and returns the pixels of the third. The earlier two are
// presented, so what is carried from frame to frame, the vertices and the glow, also has to
// survive a Present.
std::vector<uint8_t> DrawScene(Graphics& g)
{
    Scene scene = CreateScene(g.device.Get());
    for (int frame = 0; frame < 3; ++frame) {
        DrawFrame(g.context.Get(), scene, g.target.Get(), frame);
        if (frame < 2) Check(2, g.swapChain->Present(0, 0), "presenting");
    }
    // Read before the last Present, because a back buffer need not keep its contents after it has
    // been presented.
    std::vector<uint8_t> pixels = ReadBack(g, g.backBuffer.Get());
    g.swapChain->Present(0, 0);
    return pixels;
}

// Counts bytes, not pixels, so one wrong pixel may add up to 4. Vectors of different length give
// the sum of both lengths, which is never 0, so a missing picture cannot pass as equal.
size_t Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size()) return a.size() + b.size();
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    return differ;
}

// The three kinds of pixel the scene must hold: the clear colour (in the top left corner), the lit triangle and its
// shadowed part (which the pixel shader marks with half alpha).
bool HoldsTheScene(const std::vector<uint8_t>& pixels)
{
    bool clear = false, shadowed = false, lit = false;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const uint8_t* p = &pixels[i];
        // Tested first, so a pixel of the corner's colour counts as clear whatever its alpha is.
        if (std::memcmp(p, pixels.data(), 4) == 0) {
            clear = true;
        } else if (p[3] == 128) {
            // The shader's alpha of 0.5 becomes 0.5 * 255 = 127.5 in an eight-bit channel, which
            // rounds to 128. The clear colour and the lit part have alpha 1 and thus 255.
            shadowed = true;
        } else {
            lit = true;
        }
    }
    return clear && shadowed && lit;
}

// The scene's last frame through the proxies against the same on the system device.
int ExpectEqualScenes(const std::vector<uint8_t>& replayed, const std::vector<uint8_t>& direct, int check)
{
    // The reference is judged before the comparison; otherwise two pictures that are equally empty
    // would count as a success.
    if (!HoldsTheScene(direct)) Fail(check, "the system device drew no shadowed triangle");
    size_t differ = Differences(replayed, direct);
    Print("FrameGame: %zu of %zu bytes differ\n", differ, direct.size());
    if (differ != 0) Fail(check, "the frames differ");
    Print("FrameGame: scene equal\n");
    return 0;
}

// Draws the same scene twice, through the proxy and on the system device, each with a device and
// swap chain of its own on the one window. The proxy's objects stay alive while the system device
// draws.
int ScenePixels(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN createProxy, HWND window)
{
    Graphics proxy = CreateGraphics(createProxy, window);
    std::vector<uint8_t> replayed = DrawScene(proxy);
    Graphics system = CreateGraphics(D3D11CreateDeviceAndSwapChain, window);
    return ExpectEqualScenes(replayed, DrawScene(system), 3);
}

// The first parameter has no name because this scenario finds its own entry points; it is there so
// that the function fits the table in wmain.
int FactoryScenePixels(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN, HWND window)
{
    // GetModuleHandleW finds a module that is loaded already and loads nothing, so this relies on
    // wmain having called LoadQuorvelDeviceEntry before.
    HMODULE quorvel = GetModuleHandleW(L"Quorvel.dll");
    auto createDevice = reinterpret_cast<PFN_D3D11_CREATE_DEVICE>(
        reinterpret_cast<void*>(GetProcAddress(quorvel, "CloudD3D11CreateDevice")));
    auto createFactory = reinterpret_cast<CreateFactoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(quorvel, "CloudCreateDXGIFactory1")));
    if (!createDevice || !createFactory) Fail(1, "finding the device and factory exports");
    Graphics proxy = CreateGraphicsThroughFactory(createDevice, createFactory, window);
    std::vector<uint8_t> replayed = DrawScene(proxy);
    Graphics system = CreateGraphicsThroughFactory(D3D11CreateDevice, CreateDXGIFactory1, window);
    return ExpectEqualScenes(replayed, DrawScene(system), 3);
}

// Indexed, instanced quads through a constant buffer that the game maps each frame, blended over each other with a
// depth buffer, drawn four samples a pixel and resolved into the back buffer; they sample a level that the GPU made
// with GenerateMips from a picture that CopySubresourceRegion placed.
std::vector<uint8_t> DrawFeatures(Graphics& g)
{
    ID3D11Device* device = g.device.Get();
    ID3D11DeviceContext* context = g.context.Get();
    // Just the sampler and the rasterizer state of the scene are used below.
    Scene s = CreateScene(device);
    ComPtr<ID3DBlob> vsCode = Compile("vsInstanced", "vs_4_0"), psCode = Compile("psInstanced", "ps_4_0");
    ComPtr<ID3D11VertexShader> vs;
    ComPtr<ID3D11PixelShader> ps;
    Check(15, device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, &vs), "vs");
    Check(15, device->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, &ps), "ps");
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ComPtr<ID3D11InputLayout> layout;
    Check(15, device->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &layout),
          "layout");
    // A quad from -1 to 1, four floats a vertex, whose uv runs from the top left corner. The
    // vertex shader scales and moves it, and the six indices below share two corners between its
    // triangles.
    const float corners[16] = {-1, -1, 0, 1, -1, 1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 1};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    D3D11_BUFFER_DESC vertexDesc = {sizeof(corners), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    D3D11_BUFFER_DESC indexDesc = {sizeof(indices), D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
    D3D11_BUFFER_DESC placementDesc = {16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0,
                                       0};
    D3D11_SUBRESOURCE_DATA vertexData = {corners, 0, 0}, indexData = {indices, 0, 0};
    ComPtr<ID3D11Buffer> vertices, indexBuffer, placement;
    Check(15, device->CreateBuffer(&vertexDesc, &vertexData, &vertices), "quad");
    Check(15, device->CreateBuffer(&indexDesc, &indexData, &indexBuffer), "indices");
    Check(15, device->CreateBuffer(&placementDesc, nullptr, &placement), "placement");

    // A 16 x 16 texture of four levels: its top level is a copy of part of a picture, the rest the GPU's means.
    std::vector<uint8_t> source(32 * 32 * 4);
    // Opaque texels whose colour bytes follow the index and are cut to eight bits: i = 100 gives
    // 3700 >> 3 = 462, stored as 206.
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i % 4 == 3 ? 255 : (i * 37) >> 3);
    D3D11_TEXTURE2D_DESC sourceDesc = {
        32, 32, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    D3D11_SUBRESOURCE_DATA sourceData = {source.data(), 32 * 4, 0};
    ComPtr<ID3D11Texture2D> picture, mipped;
    Check(15, device->CreateTexture2D(&sourceDesc, &sourceData, &picture), "picture");
    // GenerateMips needs all three: the flag itself, the shader input binding and the render
    // target binding. The four levels measure 16, 8, 4 and 2.
    D3D11_TEXTURE2D_DESC mippedDesc = {16,
                                       16,
                                       4,
                                       1,
                                       DXGI_FORMAT_R8G8B8A8_UNORM,
                                       {1, 0},
                                       D3D11_USAGE_DEFAULT,
                                       D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                                       0,
                                       D3D11_RESOURCE_MISC_GENERATE_MIPS};
    Check(15, device->CreateTexture2D(&mippedDesc, nullptr, &mipped), "mipped texture");
    ComPtr<ID3D11ShaderResourceView> mippedView;
    Check(15, device->CreateShaderResourceView(mipped.Get(), nullptr, &mippedView), "mipped view");
    // The box runs from (8, 4) to (24, 20), its right and bottom edges excluded, so it is 16 x 16
    // and fills the whole top level.
    D3D11_BOX part = {8, 4, 0, 24, 20, 1};
    context->CopySubresourceRegion(mipped.Get(), 0, 0, 0, 0, picture.Get(), 0, &part);
    // Must follow the copy, since the smaller levels are computed from the top one. `psInstanced`
    // samples level 2, of 4 x 4 texels, and so sees nothing but generated data.
    context->GenerateMips(mippedView.Get());

    // The same description serves the colour and the depth texture, because targets bound together
    // must agree in size and sample count.
    D3D11_TEXTURE2D_DESC targetDesc = {
        Size, Size, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {4, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    ComPtr<ID3D11Texture2D> samples, depth;
    ComPtr<ID3D11RenderTargetView> samplesView;
    ComPtr<ID3D11DepthStencilView> depthView;
    Check(15, device->CreateTexture2D(&targetDesc, nullptr, &samples), "multisampled target");
    Check(15, device->CreateRenderTargetView(samples.Get(), nullptr, &samplesView), "multisampled view");
    targetDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    targetDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    Check(15, device->CreateTexture2D(&targetDesc, nullptr, &depth), "depth buffer");
    Check(15, device->CreateDepthStencilView(depth.Get(), nullptr, &depthView), "depth view");

    D3D11_BLEND_DESC blendDesc = {};
    // Colour becomes 0.6 of the new quad plus 0.4 of what is there, as the shader's alpha is 0.6.
    // The alpha channel takes the source's value as it is, so covered pixels end with 0.6 and not
    // with the 1 of the clear colour.
    blendDesc.RenderTarget[0] = {TRUE,
                                 D3D11_BLEND_SRC_ALPHA,
                                 D3D11_BLEND_INV_SRC_ALPHA,
                                 D3D11_BLEND_OP_ADD,
                                 D3D11_BLEND_ONE,
                                 D3D11_BLEND_ZERO,
                                 D3D11_BLEND_OP_ADD,
                                 D3D11_COLOR_WRITE_ENABLE_ALL};
    ComPtr<ID3D11BlendState> blend;
    Check(15, device->CreateBlendState(&blendDesc, &blend), "blend state");
    D3D11_DEPTH_STENCIL_DESC depthDesc = {};
    depthDesc.DepthEnable = TRUE;
    depthDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    depthDesc.DepthFunc = D3D11_COMPARISON_GREATER;  // later instances lie deeper and win
    // The stencil test stays off, but zero is no valid stencil operation or comparison, so the
    // zeroed description gets real values here.
    depthDesc.FrontFace = depthDesc.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                                D3D11_COMPARISON_ALWAYS};
    ComPtr<ID3D11DepthStencilState> depthState;
    Check(15, device->CreateDepthStencilState(&depthDesc, &depthState), "depth state");

    for (int frame = 0; frame < 2; ++frame) {
        D3D11_MAPPED_SUBRESOURCE mapped;
        Check(15, context->Map(placement.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), "mapping the placement");
        // The x and y of the first quad and its scale, in the order in which `vsInstanced` reads
        // them; the fourth value is not read. The second frame moves the quads right by 0.1, so
        // placement data left over from the first would show.
        const float where[4] = {-0.5f + 0.1f * float(frame), -0.3f, 0.35f, 0};
        std::memcpy(mapped.pData, where, sizeof(where));
        context->Unmap(placement.Get(), 0);

        const float clear[4] = {0.1f, 0.1f, 0.2f, 1};
        context->ClearRenderTargetView(samplesView.Get(), clear);
        // Depth is cleared to 0 to suit the GREATER test: the instances come at 0.2, 0.4 and 0.6
        // and each passes over the one before. A clear to 1 would reject them all.
        context->ClearDepthStencilView(depthView.Get(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 0.0f, 0);
        context->OMSetRenderTargets(1, samplesView.GetAddressOf(), depthView.Get());
        const float factor[4] = {1, 1, 1, 1};
        context->OMSetBlendState(blend.Get(), factor, 0xFFFFFFFF);
        context->OMSetDepthStencilState(depthState.Get(), 0);
        D3D11_VIEWPORT viewport = {0, 0, Size, Size, 0, 1};
        context->RSSetViewports(1, &viewport);
        context->RSSetState(s.bothSides.Get());
        context->IASetInputLayout(layout.Get());
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        UINT stride = 16, offset = 0;
        context->IASetVertexBuffers(0, 1, vertices.GetAddressOf(), &stride, &offset);
        context->IASetIndexBuffer(indexBuffer.Get(), DXGI_FORMAT_R16_UINT, 0);
        context->VSSetShader(vs.Get(), nullptr, 0);
        // Slot 1 is the shader's b1, and slot 4 below is its t4.
        context->VSSetConstantBuffers(1, 1, placement.GetAddressOf());
        context->PSSetShader(ps.Get(), nullptr, 0);
        context->PSSetShaderResources(4, 1, mippedView.GetAddressOf());
        context->PSSetSamplers(0, 1, s.sampler.GetAddressOf());
        context->DrawIndexedInstanced(6, 3, 0, 0, 0);
        // The drawing never touches the back buffer itself. This averages the four samples of each
        // pixel into it, which requires both textures to have the same size and a matching format.
        context->ResolveSubresource(g.backBuffer.Get(), 0, samples.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
        if (frame == 0) Check(15, g.swapChain->Present(0, 0), "presenting");
    }
    std::vector<uint8_t> pixels = ReadBack(g, g.backBuffer.Get());
    g.swapChain->Present(0, 0);
    return pixels;
}

int FeaturePixels(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN createProxy, HWND window)
{
    Graphics proxy = CreateGraphics(createProxy, window);
    std::vector<uint8_t> replayed = DrawFeatures(proxy);
    Graphics system = CreateGraphics(D3D11CreateDeviceAndSwapChain, window);
    std::vector<uint8_t> direct = DrawFeatures(system);
    size_t differ = Differences(replayed, direct), distinct = 0;
    // Counts neighbouring pixels that differ. An empty picture has none, while the three quads
    // together span about 115 rows, each with at least one change on entering a quad and one on
    // leaving it, so a drawn picture is well above the limit of 100.
    for (size_t i = 4; i < direct.size(); i += 4) distinct += std::memcmp(&direct[i], &direct[i - 4], 4) != 0;
    Print("FrameGame: %zu of %zu bytes differ, %zu colour changes\n", differ, direct.size(), distinct);
    if (distinct < 100) Fail(16, "the system device drew no quads");
    if (differ != 0) Fail(16, "the frames differ");
    Print("FrameGame: features equal\n");
    return 0;
}

// A swap chain whose buffers the game rebuilds at the same size keeps drawing into the new back buffer.
void Rebuild(Graphics& g)
{
    const float red[4] = {1, 0, 0, 1};
    // Leaves the old buffers red, unlike the clear colour of the scene that is drawn after the
    // rebuild.
    g.context->ClearRenderTargetView(g.target.Get(), red);
    Check(17, g.swapChain->Present(0, 0), "presenting");
    // ResizeBuffers fails while anything still refers to the old back buffer, so the context's
    // binding, the view and the texture are all let go before it.
    g.context->OMSetRenderTargets(0, nullptr, nullptr);
    g.target.Reset();
    g.backBuffer.Reset();
    Check(17, g.swapChain->ResizeBuffers(1, Size, Size, DXGI_FORMAT_R8G8B8A8_UNORM, 0), "rebuilding the buffers");
    // Puts the new buffer and its view into `g`, so that DrawScene goes on to use these and not
    // the old ones.
    Check(17, g.swapChain->GetBuffer(0, IID_PPV_ARGS(&g.backBuffer)), "taking the new back buffer");
    Check(17, g.device->CreateRenderTargetView(g.backBuffer.Get(), nullptr, &g.target), "creating the target view");
}

// Both devices go through the same rebuild before they draw, so a difference in the pixels comes
// from the drawing after it. Check 17 covers the rebuild and the comparison; failures in the
// scene's own calls keep their number 2.
int RebuiltScenePixels(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN createProxy, HWND window)
{
    Graphics proxy = CreateGraphics(createProxy, window);
    Rebuild(proxy);
    std::vector<uint8_t> replayed = DrawScene(proxy);
    Graphics system = CreateGraphics(D3D11CreateDeviceAndSwapChain, window);
    Rebuild(system);
    return ExpectEqualScenes(replayed, DrawScene(system), 17);
}

// The bytes a round trip writes: different in every byte of a row, every row and every slice.
uint8_t Pattern(UINT x, UINT y, UINT z, UINT salt)
{
    // The sum wraps at 256: x = 10, y = 2, z = 1 with salt 3 gives 30 + 14 + 31 + 303 = 378,
    // stored as 122.
    return uint8_t(x * 3 + y * 7 + z * 31 + salt * 101);
}

// Writes `rowBytes` bytes of each row and leaves the padding behind them alone. Rows and slices
// are found through the pitches that Map returned, so any pitch that has room for the data will
// do.
void Fill(const D3D11_MAPPED_SUBRESOURCE& mapped, UINT rowBytes, UINT rows, UINT slices, UINT salt)
{
    for (UINT z = 0; z < slices; ++z) {
        for (UINT y = 0; y < rows; ++y) {
            uint8_t* row =
                static_cast<uint8_t*>(mapped.pData) + size_t(z) * mapped.DepthPitch + size_t(y) * mapped.RowPitch;
            for (UINT x = 0; x < rowBytes; ++x) row[x] = Pattern(x, y, z, salt);
        }
    }
}

// The counterpart of Fill for the same extents and salt. It uses the pitches of the mapping it is
// given, which may differ from those used for writing, and does not look at padding.
bool Holds(const D3D11_MAPPED_SUBRESOURCE& mapped, UINT rowBytes, UINT rows, UINT slices, UINT salt)
{
    for (UINT z = 0; z < slices; ++z) {
        for (UINT y = 0; y < rows; ++y) {
            const uint8_t* row =
                static_cast<const uint8_t*>(mapped.pData) + size_t(z) * mapped.DepthPitch + size_t(y) * mapped.RowPitch;
            for (UINT x = 0; x < rowBytes; ++x) {
                if (row[x] != Pattern(x, y, z, salt)) return false;
            }
        }
    }
    return true;
}

// One subresource of a round trip: its index, the bytes of each row, its rows and slices, and its pattern.
struct Extent {
    // Sizes are those of the subresource itself and not of the top level, and `rowBytes` counts
    // bytes, not texels. Different salts for the subresources of one texture make swapped ones
    // show up.
    UINT subresource, rowBytes, rows, slices, salt;
};

// Maps every extent of `written` at once and fills it, unmaps them in the other order, copies the resource on the
// GPU into `copied`, maps every extent of that at once and compares. The first write mapping is kept in `first`.
bool RoundTrip(Graphics& g, ID3D11Resource* written, ID3D11Resource* copied, D3D11_MAP mapType,
               std::initializer_list<Extent> extents, int check, D3D11_MAPPED_SUBRESOURCE* first = nullptr)
{
    // Sized once for all extents and used for both rounds of mapping, so each extent keeps its
    // index throughout.
    std::vector<D3D11_MAPPED_SUBRESOURCE> mapped(extents.size());
    size_t i = 0;
    for (const Extent& e : extents) {
        Check(check, g.context->Map(written, e.subresource, mapType, 0, &mapped[i]), "mapping for writing");
        Fill(mapped[i++], e.rowBytes, e.rows, e.slices, e.salt);
    }
    // Meant for the pitches: its data pointer is no longer valid after the unmapping in the next
    // line. It needs at least one extent.
    if (first) *first = mapped[0];
    // All subresources have to be unmapped before the copy, as the GPU may not use a resource
    // while it is mapped.
    for (auto e = std::rbegin(extents); e != std::rend(extents); ++e) g.context->Unmap(written, e->subresource);
    g.context->CopyResource(copied, written);
    i = 0;
    for (const Extent& e : extents) {
        Check(check, g.context->Map(copied, e.subresource, D3D11_MAP_READ, 0, &mapped[i++]), "mapping for reading");
    }
    bool equal = true;
    i = 0;
    // Holds stands to the left of && so that it runs, and `i` moves on, for each extent even after
    // one has failed.
    for (const Extent& e : extents) equal = Holds(mapped[i++], e.rowBytes, e.rows, e.slices, e.salt) && equal;
    // The mappings are released before the result goes back, so the caller decides about a failure
    // with nothing left mapped.
    for (const Extent& e : extents) g.context->Unmap(copied, e.subresource);
    return equal;
}

// With both kinds of access one description serves the texture that is written and the one that is
// read.
constexpr UINT ReadWrite = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;

// A 100 x 100 staging texture maps with the game's pitches and keeps its bytes through a GPU copy.
void PitchedTexture(Graphics& g)
{
    D3D11_TEXTURE2D_DESC desc = {100, 100,       1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING,
                                 0,   ReadWrite, 0};
    ComPtr<ID3D11Texture2D> written, copied;
    Check(4, g.device->CreateTexture2D(&desc, nullptr, &written), "creating the texture");
    Check(4, g.device->CreateTexture2D(&desc, nullptr, &copied), "creating the copy");
    D3D11_MAPPED_SUBRESOURCE mapped;
    // One extent of 100 rows of 100 * 4 = 400 bytes, with salt 0.
    bool equal = RoundTrip(g, written.Get(), copied.Get(), D3D11_MAP_WRITE, {{0, 400, 100, 1, 0}}, 4, &mapped);
    Print("FrameGame: 100 x 100 maps with %u and %u\n", mapped.RowPitch, mapped.DepthPitch);
    // The pitches must be exactly these: 512 for a row of 400 bytes, and 512 * 100 = 51200 for the
    // whole level. They were printed just before, so a failure shows the values found.
    if (mapped.RowPitch != 512 || mapped.DepthPitch != 51200) Fail(4, "the game's pitches");
    if (!equal) Fail(4, "the 2D bytes read back");
}

// Both levels of a 64 x 64 texture are mapped at the same time, for writing and again for reading.
void TwoLevels(Graphics& g)
{
    D3D11_TEXTURE2D_DESC desc = {64, 64,        2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING,
                                 0,  ReadWrite, 0};
    ComPtr<ID3D11Texture2D> written, copied;
    Check(5, g.device->CreateTexture2D(&desc, nullptr, &written), "creating the texture");
    Check(5, g.device->CreateTexture2D(&desc, nullptr, &copied), "creating the copy");
    // Level 0 has 64 rows of 256 bytes and level 1 has 32 rows of 128. Their salts 1 and 2 shift
    // the pattern by 101, so data that lands in the wrong level is noticed.
    if (!RoundTrip(g, written.Get(), copied.Get(), D3D11_MAP_WRITE, {{0, 256, 64, 1, 1}, {1, 128, 32, 1, 2}}, 5)) {
        Fail(5, "the levels read back");
    }
}

// A 3D texture keeps every slice, at whatever pitches the proxy hands out. (A volume takes one kind of CPU access.)
void Volume(Graphics& g)
{
    D3D11_TEXTURE3D_DESC desc = {
        20, 10, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_WRITE, 0};
    ComPtr<ID3D11Texture3D> written, copied;
    Check(6, g.device->CreateTexture3D(&desc, nullptr, &written), "creating the volume");
    // The two volumes differ in their CPU access alone, so CopyResource still accepts them as a
    // pair.
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    Check(6, g.device->CreateTexture3D(&desc, nullptr, &copied), "creating the copy");
    D3D11_MAPPED_SUBRESOURCE mapped;
    bool equal = RoundTrip(g, written.Get(), copied.Get(), D3D11_MAP_WRITE, {{0, 80, 10, 4, 3}}, 6, &mapped);
    // Just lower limits here: a row must hold 20 * 4 = 80 bytes and a slice its 10 rows, since
    // Fill would otherwise let rows or slices overlap.
    if (mapped.RowPitch < 80 || mapped.DepthPitch < mapped.RowPitch * 10) Fail(6, "the volume's pitches");
    if (!equal) Fail(6, "the slices read back");
}

// A dynamic texture too tall for its rows to be cut into blocks of four (515) keeps every byte of a rewrite.
void TallTexture(Graphics& g)
{
    D3D11_TEXTURE2D_DESC desc = {36,
                                 515,
                                 1,
                                 1,
                                 DXGI_FORMAT_R8G8B8A8_UNORM,
                                 {1, 0},
                                 D3D11_USAGE_DYNAMIC,
                                 D3D11_BIND_SHADER_RESOURCE,
                                 D3D11_CPU_ACCESS_WRITE,
                                 0};
    ComPtr<ID3D11Texture2D> tall, copied;
    Check(14, g.device->CreateTexture2D(&desc, nullptr, &tall), "creating the tall texture");
    // The reading twin keeps size and format; a staging texture may have no bind flags, and this
    // one is never written by the CPU.
    desc.Usage = D3D11_USAGE_STAGING, desc.BindFlags = 0, desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    Check(14, g.device->CreateTexture2D(&desc, nullptr, &copied), "creating the copy");
    // A dynamic texture cannot be mapped with plain D3D11_MAP_WRITE, so it is discarded and
    // written in full: 515 rows of 144 bytes, where 515 = 4 * 128 + 3.
    if (!RoundTrip(g, tall.Get(), copied.Get(), D3D11_MAP_WRITE_DISCARD, {{0, 36 * 4, 515, 1, 5}}, 14)) {
        Fail(14, "the tall texture's bytes");
    }
}

// Returns the buffer as 32-bit values, so its size has to be a multiple of 4. A buffer has no
// rows, so one copy is enough. Failures count as check 7, that of its caller.
std::vector<uint32_t> ReadBuffer(Graphics& g, ID3D11Buffer* buffer)
{
    D3D11_BUFFER_DESC desc;
    buffer->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Buffer> staging;
    Check(7, g.device->CreateBuffer(&desc, nullptr, &staging), "creating the read-back buffer");
    g.context->CopyResource(staging.Get(), buffer);
    D3D11_MAPPED_SUBRESOURCE mapped;
    Check(7, g.context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), "reading the buffer");
    std::vector<uint32_t> values(desc.ByteWidth / 4);
    std::memcpy(values.data(), mapped.pData, desc.ByteWidth);
    g.context->Unmap(staging.Get(), 0);
    return values;
}

// A buffer that a compute shader counts up is reset by the game before each pass with the same bytes; each reset
// must reach the GPU although the bytes equal the last ones the game wrote. A buffer whose initial data the game
// then partly and wholly overwrites ends with the last write.
void GpuWrittenBuffer(Graphics& g)
{
    // Equal to the thread count of the shader `cs`, so one group touches each element once.
    constexpr UINT count = 64;
    ComPtr<ID3DBlob> csCode = Compile("cs", "cs_5_0");
    ComPtr<ID3D11ComputeShader> cs;
    Check(7, g.device->CreateComputeShader(csCode->GetBufferPointer(), csCode->GetBufferSize(), nullptr, &cs), "cs");
    D3D11_BUFFER_DESC desc = {count * 4, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, 0, 0};
    ComPtr<ID3D11Buffer> counts;
    Check(7, g.device->CreateBuffer(&desc, nullptr, &counts), "creating the counts");
    // RWBuffer<uint> is a typed view, and a buffer carries no format of its own, so the
    // description has to give the format and the number of elements.
    D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc = {};
    viewDesc.Format = DXGI_FORMAT_R32_UINT;
    viewDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    viewDesc.Buffer.NumElements = count;
    ComPtr<ID3D11UnorderedAccessView> view;
    Check(7, g.device->CreateUnorderedAccessView(counts.Get(), &viewDesc, &view), "creating the counts' view");

    std::vector<uint32_t> reset(count);
    for (UINT i = 0; i < count; ++i) reset[i] = 10 * i;
    for (int pass = 0; pass < 3; ++pass) {
        // Undoes the counting of the last pass. Had the second reset been dropped because its
        // bytes equal the first's, element 3 would hold 32 after the second pass instead of 30 + 1
        // = 31.
        g.context->UpdateSubresource(counts.Get(), 0, nullptr, reset.data(), 0, 0);
        g.context->CSSetShader(cs.Get(), nullptr, 0);
        g.context->CSSetUnorderedAccessViews(0, 1, view.GetAddressOf(), nullptr);
        g.context->Dispatch(1, 1, 1);
        ID3D11UnorderedAccessView* none = nullptr;
        g.context->CSSetUnorderedAccessViews(0, 1, &none, nullptr);
        // Read in each pass and not just at the end, so a reset that got lost is reported with the
        // pass in which it happened.
        std::vector<uint32_t> values = ReadBuffer(g, counts.Get());
        for (UINT i = 0; i < count; ++i) {
            if (values[i] != reset[i] + 1) {
                Print("FrameGame: pass %d, element %u holds %u\n", pass, i, values[i]);
                Fail(7, "the reset of the counts");
            }
        }
    }

    std::vector<uint32_t> sevens(count, 7), ones(count, 1), zeros(count, 0);
    D3D11_BUFFER_DESC plainDesc = {count * 4, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA initial = {sevens.data(), 0, 0};
    ComPtr<ID3D11Buffer> plain;
    Check(7, g.device->CreateBuffer(&plainDesc, &initial, &plain), "creating the plain buffer");
    // For a buffer the box counts bytes from left to right, and its other edges must span exactly
    // one: 0 to 16 is the first four elements.
    D3D11_BOX head = {0, 0, 0, 16, 1, 1};
    g.context->UpdateSubresource(plain.Get(), 0, &head, ones.data(), 0, 0);
    // Holds the expected contents and is changed along with each boxed write, so the later
    // comparison also shows whether the earlier writes survived.
    std::vector<uint32_t> headed = sevens;
    std::fill_n(headed.begin(), 4, 1u);
    if (ReadBuffer(g, plain.Get()) != headed) Fail(7, "the boxed write over initial data");
    D3D11_BOX middle = {100, 0, 0, 108, 1, 1};  // two elements in the middle
    g.context->UpdateSubresource(plain.Get(), 0, &middle, ones.data(), 0, 0);
    // Byte 100 is element 25, and the 8 bytes up to 108 are two elements. The source pointer names
    // the first byte of the box, not that of the buffer.
    std::fill_n(headed.begin() + 25, 2, 1u);
    if (ReadBuffer(g, plain.Get()) != headed) Fail(7, "the second boxed write");
    // Without a box the whole buffer is replaced, and neither the sevens nor the ones may remain.
    g.context->UpdateSubresource(plain.Get(), 0, nullptr, zeros.data(), 0, 0);
    if (ReadBuffer(g, plain.Get()) != zeros) Fail(7, "the zeros written over initial data");
}

// Uses the proxy's device alone, since the expected bytes are known without a reference. The five
// checks share one device and run in turn; the first that fails ends the game with its own number.
int RoundTrips(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN createProxy, HWND window)
{
    Graphics g = CreateGraphics(createProxy, window);
    PitchedTexture(g);
    TwoLevels(g);
    Volume(g);
    TallTexture(g);
    GpuWrittenBuffer(g);
    Print("FrameGame: round trips equal\n");
    return 0;
}

// Rows of blocks and bytes in a row of blocks, for the formats that the contents check uses.
struct Layout {
    // `rows` counts rows in memory, which for a block format are rows of blocks.
    UINT rowBytes, rows;
};

Layout LayoutOf(DXGI_FORMAT format, UINT width, UINT height)
{
    // BC3 stores 4 x 4 texels in 16 bytes, and partial blocks count as whole ones: 20 x 12 gives
    // 80 bytes in 3 rows, and its second level of 10 x 6 gives 48 bytes in 2 rows. Any other
    // format is taken to have 4 bytes a texel.
    if (format == DXGI_FORMAT_BC3_UNORM) return {(width + 3) / 4 * 16, (height + 3) / 4};
    return {width * 4, height};
}

UINT Shifted(UINT size, UINT level)
{
    // A level never shrinks below 1: a height of 7 goes 7, 3, 1 and then 1 again, where the shift
    // alone would give 0.
    return (size >> level) ? (size >> level) : 1;
}

// Every subresource of a texture, packed, read through a staging twin.
std::vector<uint8_t> Contents(Graphics& g, ID3D11Resource* resource)
{
    std::vector<uint8_t> bytes;
    ComPtr<ID3D11Texture2D> flat;
    ComPtr<ID3D11Texture3D> volume;
    ComPtr<ID3D11Resource> staging;
    // The ones stand for what a kind of texture lacks: a 2D texture keeps depth 1 and a volume
    // keeps one slice, so the same loops serve both.
    UINT levels = 1, slices = 1, width = 1, height = 1, depth = 1;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    D3D11_RESOURCE_DIMENSION dimension;
    resource->GetType(&dimension);
    // Anything that is not a 2D texture is treated as a volume; another kind of resource fails at
    // the query for the interface below.
    if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
        Check(12, resource->QueryInterface(IID_PPV_ARGS(&flat)), "asking for the texture");
        D3D11_TEXTURE2D_DESC desc;
        flat->GetDesc(&desc);
        levels = desc.MipLevels, slices = desc.ArraySize, width = desc.Width, height = desc.Height;
        format = desc.Format;
        desc.Usage = D3D11_USAGE_STAGING, desc.BindFlags = 0, desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ComPtr<ID3D11Texture2D> twin;
        Check(12, g.device->CreateTexture2D(&desc, nullptr, &twin), "creating a 2D twin");
        staging = twin;
    } else {
        Check(12, resource->QueryInterface(IID_PPV_ARGS(&volume)), "asking for the volume");
        D3D11_TEXTURE3D_DESC desc;
        volume->GetDesc(&desc);
        levels = desc.MipLevels, width = desc.Width, height = desc.Height, depth = desc.Depth;
        format = desc.Format;
        desc.Usage = D3D11_USAGE_STAGING, desc.BindFlags = 0, desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ComPtr<ID3D11Texture3D> twin;
        Check(12, g.device->CreateTexture3D(&desc, nullptr, &twin), "creating a 3D twin");
        staging = twin;
    }
    g.context->CopyResource(staging.Get(), resource);
    for (UINT slice = 0; slice < slices; ++slice) {
        for (UINT level = 0; level < levels; ++level) {
            Layout layout = LayoutOf(format, Shifted(width, level), Shifted(height, level));
            D3D11_MAPPED_SUBRESOURCE mapped;
            // Subresources are numbered level by level within each slice: level 1 of slice 2, with
            // two levels each, is 2 * 2 + 1 = 5.
            Check(12, g.context->Map(staging.Get(), slice * levels + level, D3D11_MAP_READ, 0, &mapped), "reading");
            for (UINT z = 0; z < Shifted(depth, level); ++z) {
                for (UINT y = 0; y < layout.rows; ++y) {
                    const uint8_t* row =
                        static_cast<const uint8_t*>(mapped.pData) + z * mapped.DepthPitch + y * mapped.RowPitch;
                    // Just the bytes that hold data are appended, so the pitches of the two
                    // devices do not matter. The 13 x 7 texture with its four levels gives 364 +
                    // 72 + 12 + 4 = 452 bytes.
                    bytes.insert(bytes.end(), row, row + layout.rowBytes);
                }
            }
            g.context->Unmap(staging.Get(), slice * levels + level);
        }
    }
    return bytes;
}

// Initial data at the game's own pitches (each row padded by 36 bytes, each slice by one more row), for every
// subresource of a texture.
struct Initial {
    // Owns the bytes that `entries` points into, so an Initial must live until the texture has
    // been created. Growing the outer vector moves the inner ones without moving their bytes, so
    // earlier pointers stay valid; a copied Initial would still point into the memory of the
    // first.
    std::vector<std::vector<uint8_t>> memory;
    std::vector<D3D11_SUBRESOURCE_DATA> entries;

    Initial(DXGI_FORMAT format, UINT width, UINT height, UINT depth, UINT levels, UINT slices, UINT salt)
    {
        // Slices outside and levels inside, the order in which D3D11 expects the entries.
        for (UINT slice = 0; slice < slices; ++slice) {
            for (UINT level = 0; level < levels; ++level) {
                Layout layout = LayoutOf(format, Shifted(width, level), Shifted(height, level));
                // The top level of the 13 x 7 texture has rows of 52 bytes at a pitch of 88, and a
                // slice pitch of 88 * 8 = 704.
                UINT pitch = layout.rowBytes + 36, slicePitch = pitch * (layout.rows + 1);
                // All bytes start as 0xAB and the loops overwrite just the data, so padding taken
                // for texels would bring in foreign values. The reference is valid until the next
                // emplace_back and is not used beyond its own pass of the loop.
                std::vector<uint8_t>& bytes = memory.emplace_back(size_t(slicePitch) * Shifted(depth, level), 0xAB);
                for (UINT z = 0; z < Shifted(depth, level); ++z) {
                    for (UINT y = 0; y < layout.rows; ++y) {
                        for (UINT x = 0; x < layout.rowBytes; ++x) {
                            // The salt differs for each subresource as long as there are fewer
                            // than 16 levels: slice 2, level 1 of the array, with salt 2, uses 2 +
                            // 32 + 1 = 35.
                            bytes[z * slicePitch + y * pitch + x] = Pattern(x, y, z, salt + slice * 16 + level);
                        }
                    }
                }
                entries.push_back({bytes.data(), pitch, slicePitch});
            }
        }
    }
};

// Textures of several shapes receive initial data and updates of part of a level; what the GPU then holds is the
// same through the proxies as on the system device.
std::vector<std::vector<uint8_t>> UpdateTextures(Graphics& g)
{
    std::vector<std::vector<uint8_t>> found;
    std::vector<uint8_t> source(4096);
    // One pool of bytes for all updates below; each update reads from its start or, in one case,
    // from 7 bytes in.
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 13 + 5);

    // An odd 13 x 7 picture of four levels, then a box of it updated at a pitch of 100.
    D3D11_TEXTURE2D_DESC oddDesc = {
        13, 7, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Initial oddData(oddDesc.Format, 13, 7, 1, 4, 1, 1);
    ComPtr<ID3D11Texture2D> odd;
    Check(12, g.device->CreateTexture2D(&oddDesc, oddData.entries.data(), &odd), "the odd texture");
    // Texels 2 to 8 across and 1 to 5 down: five rows of 28 bytes, read 100 bytes apart, the first
    // one from the very start of `source`.
    D3D11_BOX box = {2, 1, 0, 9, 6, 1};
    g.context->UpdateSubresource(odd.Get(), 0, &box, source.data(), 100, 0);
    // The whole second level, 6 x 3 texels. The source begins at an odd address and its pitch of
    // 28 leaves 4 bytes of padding after each row of 24.
    g.context->UpdateSubresource(odd.Get(), 1, nullptr, source.data() + 7, 28, 0);
    found.push_back(Contents(g, odd.Get()));

    // Three slices of two levels each.
    D3D11_TEXTURE2D_DESC arrayDesc = {
        8, 8, 2, 3, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Initial arrayData(arrayDesc.Format, 8, 8, 1, 2, 3, 2);
    ComPtr<ID3D11Texture2D> slices;
    Check(12, g.device->CreateTexture2D(&arrayDesc, arrayData.entries.data(), &slices), "the texture array");
    // Level 1 of slice 2 is subresource 5, a 4 x 4 level whose rows of 16 bytes lie without
    // padding.
    g.context->UpdateSubresource(slices.Get(), D3D11CalcSubresource(1, 2, 2), nullptr, source.data(), 16, 0);
    found.push_back(Contents(g, slices.Get()));

    // Block-compressed: 20 x 12 is 5 x 3 blocks; one block row of the second level is replaced.
    D3D11_TEXTURE2D_DESC blocksDesc = {
        20, 12, 2, 1, DXGI_FORMAT_BC3_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Initial blocksData(blocksDesc.Format, 20, 12, 1, 2, 1, 3);
    ComPtr<ID3D11Texture2D> blocks;
    Check(12, g.device->CreateTexture2D(&blocksDesc, blocksData.entries.data(), &blocks), "the BC3 texture");
    // A box in a block format must lie on block edges, so it reaches to 12 and 8 although the
    // level measures 10 x 6. It covers the lower of the two block rows: three blocks, 48 bytes,
    // read from a pitch of 64.
    D3D11_BOX blockBox = {0, 4, 0, 12, 8, 1};
    g.context->UpdateSubresource(blocks.Get(), 1, &blockBox, source.data(), 64, 0);
    found.push_back(Contents(g, blocks.Get()));

    // A 9 x 5 x 3 volume of two levels, one box of the first level updated across two slices.
    D3D11_TEXTURE3D_DESC volumeDesc = {
        9, 5, 3, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    Initial volumeData(volumeDesc.Format, 9, 5, 3, 2, 1, 4);
    ComPtr<ID3D11Texture3D> volume;
    Check(12, g.device->CreateTexture3D(&volumeDesc, volumeData.entries.data(), &volume), "the volume");
    // Seven by three texels in slices 1 and 2. Rows of 28 bytes lie 40 apart and slices 200 apart,
    // more than the 120 that three rows take, so the slice pitch has to be used as given.
    D3D11_BOX volumeBox = {1, 1, 1, 8, 4, 3};
    g.context->UpdateSubresource(volume.Get(), 0, &volumeBox, source.data(), 40, 200);
    found.push_back(Contents(g, volume.Get()));
    return found;
}

int TextureContents(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN createProxy, HWND window)
{
    Graphics proxy = CreateGraphics(createProxy, window);
    std::vector<std::vector<uint8_t>> replayed = UpdateTextures(proxy);
    Graphics system = CreateGraphics(D3D11CreateDeviceAndSwapChain, window);
    std::vector<std::vector<uint8_t>> direct = UpdateTextures(system);
    // In the order in which UpdateTextures adds its results; a texture added there needs a name
    // here.
    const char* names[] = {"odd", "array", "BC3", "volume"};
    bool equal = true;
    for (size_t i = 0; i < direct.size(); ++i) {
        size_t differ = Differences(replayed[i], direct[i]);
        Print("FrameGame: %s texture: %zu of %zu bytes differ\n", names[i], differ, direct[i].size());
        // Differences are gathered over all textures and printed before the failure, so one run
        // shows each texture that is wrong. Check 13 means different contents, check 12 a call
        // that failed on the way.
        equal = equal && differ == 0;
    }
    if (!equal) Fail(13, "the textures' contents differ");
    Print("FrameGame: contents equal\n");
    return 0;
}

// A list recorded on a second thread, whose objects the game releases before it is executed, draws what the same
// calls draw on the immediate context; so does a second list recorded after it on the same deferred context.
int Deferred(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN createProxy, HWND window)
{
    // Each list holds two frames; the glow that the compute pass accumulates makes each execution's picture differ
    // from the one before, so the immediate calls draw the same eight frames for reference.
    Graphics g = CreateGraphics(createProxy, window);
    // Picture n is what the back buffer holds after 2 * (n + 1) frames, to be matched by execution
    // n of the lists.
    std::array<std::vector<uint8_t>, 4> immediate;
    {
        Scene scene = CreateScene(g.device.Get());
        for (auto& picture : immediate) {
            for (int frame = 0; frame < 2; ++frame) DrawFrame(g.context.Get(), scene, g.target.Get(), frame);
            picture = ReadBack(g, g.backBuffer.Get());
            if (!HoldsTheScene(picture)) Fail(8, "the immediate calls drew no shadowed triangle");
        }
    }

    std::array<ComPtr<ID3D11CommandList>, 2> lists;
    // The device may be used from several threads, while a context belongs to one thread at a
    // time. The recorder therefore works on its own deferred context, and the immediate context
    // stays with the main thread.
    std::thread recorder([&] {
        ComPtr<ID3D11DeviceContext> deferred;
        Check(8, g.device->CreateDeferredContext(0, &deferred), "creating the deferred context");
        // Both lists share this scene and thus its glow texture, which goes on accumulating from
        // one execution to the next as it did for the immediate calls. The scene goes when the
        // thread ends, so from then on the lists alone keep its objects alive.
        Scene scene = CreateScene(g.device.Get());
        for (auto& list : lists) {
            for (int frame = 0; frame < 2; ++frame) DrawFrame(deferred.Get(), scene, g.target.Get(), frame);
            // FALSE leaves the deferred context with default state, so the second list inherits
            // nothing from the first. That works because DrawFrame sets the state it relies on
            // itself.
            Check(8, deferred->FinishCommandList(FALSE, &list), "finishing the list");
        }
    });
    // Must come before the lists are used: it makes sure that both are finished and that the
    // recorder's scene and context have been released.
    recorder.join();
    // A list that only executes the first one, recorded on another deferred context.
    ComPtr<ID3D11CommandList> nested;
    {
        ComPtr<ID3D11DeviceContext> deferred;
        Check(8, g.device->CreateDeferredContext(0, &deferred), "creating the second deferred context");
        // Recording this runs nothing; the first list's work happens when the nested list is
        // executed on the immediate context.
        deferred->ExecuteCommandList(lists[0].Get(), FALSE);
        Check(8, deferred->FinishCommandList(FALSE, &nested), "finishing the nested list");
    }

    // The first list once more, and then inside another: a list may be executed as often as the game likes.
    ID3D11CommandList* executions[] = {lists[0].Get(), lists[1].Get(), lists[0].Get(), nested.Get()};
    const float black[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < immediate.size(); ++i) {
        // Wipes the last execution's picture, so a list that draws nothing cannot pass with what
        // is left of it.
        g.context->ClearRenderTargetView(g.target.Get(), black);
        // FALSE again: the immediate context comes back with default state. ReadBack needs no
        // pipeline state, so it works straight after.
        g.context->ExecuteCommandList(executions[i], FALSE);
        size_t differ = Differences(ReadBack(g, g.backBuffer.Get()), immediate[i]);
        Print("FrameGame: execution %zu: %zu bytes differ\n", i + 1, differ);
        if (differ != 0) Fail(9, "a list's pixels");
    }
    g.swapChain->Present(0, 0);
    Print("FrameGame: lists equal\n");
    return 0;
}

// A 64 x 64 quad counts 4096 samples; the proxy answers S_FALSE, also to the usual poll without a buffer, until the
// renderer's result has come back.
int Queries(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN createProxy, HWND window)
{
    Graphics g = CreateGraphics(createProxy, window);
    Scene s = CreateScene(g.device.Get());
    // The corners at 3 lie outside, and the part inside covers the viewport exactly, without an
    // inner edge. The vertices run clockwise, which matters here because no rasterizer state is
    // set and the default one drops triangles that run the other way.
    const float cover[12] = {-1, -1, 0, 0, -1, 3, 0, 0, 3, -1, 0, 0};  // one triangle over the whole viewport
    D3D11_BUFFER_DESC desc = {sizeof(cover), D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA data = {cover, 0, 0};
    ComPtr<ID3D11Buffer> vertices;
    Check(10, g.device->CreateBuffer(&desc, &data, &vertices), "creating the quad");
    D3D11_QUERY_DESC queryDesc = {D3D11_QUERY_OCCLUSION, 0};
    ComPtr<ID3D11Query> query;
    Check(10, g.device->CreateQuery(&queryDesc, &query), "creating the query");

    // No depth buffer is bound, so no sample can fail the depth test and the count equals the
    // covered area. The inputs of the pixel shader are left unbound, as the colour has no effect
    // on the count.
    g.context->OMSetRenderTargets(1, g.target.GetAddressOf(), nullptr);
    g.context->IASetInputLayout(s.layout.Get());
    g.context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    UINT stride = 16, offset = 0;
    g.context->IASetVertexBuffers(0, 1, vertices.GetAddressOf(), &stride, &offset);
    g.context->VSSetShader(s.vs.Get(), nullptr, 0);
    g.context->PSSetShader(s.ps.Get(), nullptr, 0);
    // The same query again in the next frame, over a smaller quad, answers anew.
    for (float size : {64.0f, 32.0f}) {
        D3D11_VIEWPORT viewport = {0, 0, size, size, 0, 1};
        g.context->RSSetViewports(1, &viewport);
        g.context->Begin(query.Get());
        g.context->Draw(3, 0);
        g.context->End(query.Get());

        // Without a buffer the call reports the state alone. The flags of 0 let it flush the
        // queued commands, so that the result can arrive while the loop below does nothing but
        // ask.
        HRESULT first = g.context->GetData(query.Get(), nullptr, 0, 0);
        HRESULT result = first;
        // Gives up after 20 seconds with `result` still S_FALSE, which the test below turns into a
        // failure. The unsigned subtraction stays right when the tick count wraps around.
        for (DWORD start = GetTickCount(); result == S_FALSE && GetTickCount() - start < 20000;) {
            Sleep(1);
            result = g.context->GetData(query.Get(), nullptr, 0, 0);
        }
        UINT64 samples = 0;
        // After the poll has reported S_OK the value must be there at once, so this call is not
        // repeated.
        HRESULT read = g.context->GetData(query.Get(), &samples, sizeof(samples), 0);
        Print("FrameGame: occlusion first 0x%08lx, then 0x%08lx, 0x%08lx with %llu samples\n",
              static_cast<unsigned long>(first), static_cast<unsigned long>(result), static_cast<unsigned long>(read),
              static_cast<unsigned long long>(samples));
        // The first answer has to be S_FALSE: a result that is ready straight after End fails the
        // check as well. The codes are compared exactly because Check would let S_FALSE pass.
        if (first != S_FALSE || result != S_OK || read != S_OK || samples != UINT64(size * size)) {
            Fail(10, "the occlusion query");
        }
        Check(10, g.swapChain->Present(0, 0), "presenting");
    }
    return 0;
}

double Seconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // The counter starts at an arbitrary point, so just the difference of two calls means
    // anything.
    return double(now.QuadPart) / double(frequency.QuadPart);
}

// 90 Presents, then 90 test Presents, each timed; the test prints both and leaves the judging to its parent.
int Pacing(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN createProxy, HWND window)
{
    Graphics g = CreateGraphics(createProxy, window);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    g.context->ClearRenderTargetView(g.target.Get(), grey);
    // Presented once before the clock starts, so the cost of the first frame is not part of the
    // measured time.
    Check(11, g.swapChain->Present(0, 0), "the first present");
    double start = Seconds();
    for (int i = 0; i < 90; ++i) {
        g.context->ClearRenderTargetView(g.target.Get(), grey);
        // The sync interval of 0 asks for no wait for the display. Status codes such as
        // DXGI_STATUS_OCCLUDED count as success and do not stop the loop.
        Check(11, g.swapChain->Present(0, 0), "presenting");
    }
    double presents = Seconds() - start;
    start = Seconds();
    // A test Present shows no frame and just reports the state of the swap chain, so nothing is
    // cleared in this loop.
    for (int i = 0; i < 90; ++i) Check(11, g.swapChain->Present(0, DXGI_PRESENT_TEST), "testing");
    double tests = Seconds() - start;
    Print("FrameGame: 90 presents took %.0f ms, 90 tests %.0f ms\n", presents * 1000, tests * 1000);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // STATIC is a window class of the system, so none has to be registered. The style does not
    // include WS_VISIBLE and nothing shows the window later, so it stays hidden.
    HWND window = CreateWindowW(L"STATIC", L"FrameGame", WS_OVERLAPPEDWINDOW, 0, 0, Size, Size, nullptr, nullptr,
                                nullptr, nullptr);
    // Must run for each scenario, also for the one that ignores `createProxy`, because
    // FactoryScenePixels looks for the loaded module.
    auto createProxy = tests::LoadQuorvelDeviceEntry();
    // The count of arguments is tested here, before argv[1] is read below. A missing argument
    // gives the same message and number as a library that did not load.
    if (!window || !createProxy || argc < 2) Fail(1, "loading Quorvel");
    struct Scenario {
        const wchar_t* name;
        // Returns the exit code of the game, 0 in all scenarios here, as failures leave through
        // Fail and do not return.
        int (*run)(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN, HWND);
    };
    constexpr Scenario scenarios[] = {
        {L"scene", ScenePixels},
        {L"roundtrip", RoundTrips},
        {L"deferred", Deferred},
        {L"queries", Queries},
        {L"pacing", Pacing},
        {L"contents", TextureContents},
        {L"factory", FactoryScenePixels},
        {L"features", FeaturePixels},
        {L"rebuilt", RebuiltScenePixels},
    };
    for (const Scenario& scenario : scenarios) {
        // The name must match exactly, upper and lower case included; further arguments are
        // ignored.
        if (std::wcscmp(argv[1], scenario.name) == 0) return scenario.run(createProxy, window);
    }
    // Fail does not return, so no return statement has to follow.
    Fail(1, "an unknown scenario");
}
