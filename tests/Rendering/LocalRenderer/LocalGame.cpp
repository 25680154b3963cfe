// A stand-in game for local mode: it draws one scene through Quorvel's device (whose commands the local renderer in
// the same process replays), once directly and once through command lists recorded on another thread, and the same
// scene on the system's own device, and compares what it reads back. It also round-trips a staging texture and
// counts an occlusion query. It prints what it found and exits with 0 when all agreed, else with the number of the
// check that failed. With the argument "stream" it only keeps presenting.

#include "Support/ChildGame.h"

#include <windows.h>

#include <d3d11.h>
#include <d3dcompiler.h>
#include <wrl/client.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <thread>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;

constexpr UINT Size = 256;

constexpr char Source[] = R"(
Texture2D picture : register(t0);
SamplerState pointSampler : register(s0);
struct Vertex { float4 position : SV_Position; float2 uv : TEXCOORD0; };
Vertex vs(float2 position : POSITION, float2 uv : TEXCOORD0)
{
    Vertex v;
    v.position = float4(position, 0, 1);
    v.uv = uv;
    return v;
}
float4 ps(Vertex v) : SV_Target { return picture.Sample(pointSampler, v.uv); }
)";

using tests::Print;

[[noreturn]] void Fail(int check, const char* what, HRESULT result = S_OK)
{
    Print("LocalGame: check %d failed: %s (0x%08lx)\n", check, what, static_cast<unsigned long>(result));
    ExitProcess(check);
}

ComPtr<ID3DBlob> Compile(const char* entry, const char* target)
{
    ComPtr<ID3DBlob> code, errors;
    HRESULT result =
        D3DCompile(Source, sizeof(Source) - 1, "game", nullptr, nullptr, entry, target, 0, 0, &code, &errors);
    if (FAILED(result)) Fail(1, "compiling the shaders", result);
    return code;
}

using Graphics = tests::SwapChainDevice;

// The shaders of both scenes and the layout of their vertices: position and texture coordinate.
void CreatePipeline(Graphics& g, ComPtr<ID3D11VertexShader>& vs, ComPtr<ID3D11PixelShader>& ps,
                    ComPtr<ID3D11InputLayout>& layout)
{
    ComPtr<ID3DBlob> vsCode = Compile("vs", "vs_4_0"), psCode = Compile("ps", "ps_4_0");
    g.device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, &vs);
    g.device->CreatePixelShader(psCode->GetBufferPointer(), psCode->GetBufferSize(), nullptr, &ps);
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    g.device->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &layout);
}

// Three frames of a textured, moving triangle over a clear colour, then the back buffer read back row by row.
std::vector<uint8_t> DrawScene(Graphics& g, bool deferred)
{
    ComPtr<ID3D11VertexShader> vs;
    ComPtr<ID3D11PixelShader> ps;
    ComPtr<ID3D11InputLayout> layout;
    CreatePipeline(g, vs, ps, layout);

    // A 4 x 4 picture whose initial rows are 64 bytes apart, though each holds 16.
    std::vector<uint8_t> texels(64 * 4, 0xEE);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* t = &texels[y * 64 + x * 4];
            t[0] = uint8_t(60 * x);
            t[1] = uint8_t(60 * y);
            t[2] = uint8_t(255 - 30 * (x + y));
            t[3] = 255;
        }
    }
    D3D11_TEXTURE2D_DESC pictureDesc = {
        4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    D3D11_SUBRESOURCE_DATA pictureData = {texels.data(), 64, 0};
    ComPtr<ID3D11Texture2D> picture;
    ComPtr<ID3D11ShaderResourceView> pictureView;
    if (FAILED(g.device->CreateTexture2D(&pictureDesc, &pictureData, &picture))) Fail(2, "creating the picture");
    g.device->CreateShaderResourceView(picture.Get(), nullptr, &pictureView);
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
    ComPtr<ID3D11SamplerState> sampler;
    g.device->CreateSamplerState(&samplerDesc, &sampler);

    D3D11_BUFFER_DESC vertexDesc = {3 * 16, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0,
                                    0};
    ComPtr<ID3D11Buffer> vertices;
    if (FAILED(g.device->CreateBuffer(&vertexDesc, nullptr, &vertices))) Fail(2, "creating the vertex buffer");

    ComPtr<ID3D11Texture2D> backBuffer = g.backBuffer;
    ComPtr<ID3D11RenderTargetView> target = g.target;

    for (int frame = 0; frame < 3; ++frame) {
        D3D11_MAPPED_SUBRESOURCE mapped;
        if (FAILED(g.context->Map(vertices.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) Fail(2, "mapping");
        float shift = 0.1f * frame;
        const float data[12] = {-0.9f + shift, -0.9f, 0, 1, 0.0f + shift, 0.9f, 0.5f, 0, 0.9f, -0.9f + shift, 1, 1};
        std::memcpy(mapped.pData, data, sizeof(data));
        g.context->Unmap(vertices.Get(), 0);

        // The frame's work, on the immediate context or recorded into a list on a thread of its own.
        auto record = [&](ID3D11DeviceContext* context) {
            const float clear[4] = {0.2f, 0.3f, 0.4f, 1.0f};
            context->ClearRenderTargetView(target.Get(), clear);
            context->OMSetRenderTargets(1, target.GetAddressOf(), nullptr);
            D3D11_VIEWPORT viewport = {0, 0, Size, Size, 0, 1};
            context->RSSetViewports(1, &viewport);
            context->IASetInputLayout(layout.Get());
            context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            UINT stride = 16, offset = 0;
            context->IASetVertexBuffers(0, 1, vertices.GetAddressOf(), &stride, &offset);
            context->VSSetShader(vs.Get(), nullptr, 0);
            context->PSSetShader(ps.Get(), nullptr, 0);
            context->PSSetShaderResources(0, 1, pictureView.GetAddressOf());
            context->PSSetSamplers(0, 1, sampler.GetAddressOf());
            context->Draw(3, 0);
        };
        if (!deferred) {
            record(g.context.Get());
        } else {
            ComPtr<ID3D11CommandList> list;
            std::thread recorder([&] {
                ComPtr<ID3D11DeviceContext> context;
                if (FAILED(g.device->CreateDeferredContext(0, &context))) return;
                record(context.Get());
                context->FinishCommandList(FALSE, &list);
            });
            recorder.join();
            if (!list) Fail(6, "recording a command list");
            if (frame == 2) {
                // The list keeps what it names: the game lets go of everything before it runs the list.
                vs.Reset();
                ps.Reset();
                layout.Reset();
                sampler.Reset();
                pictureView.Reset();
                picture.Reset();
            }
            g.context->ExecuteCommandList(list.Get(), FALSE);
        }
        if (frame < 2) g.swapChain->Present(0, 0);
    }

    D3D11_TEXTURE2D_DESC stagingDesc = {
        Size, Size, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(g.device->CreateTexture2D(&stagingDesc, nullptr, &staging))) Fail(2, "creating the read-back texture");
    g.context->CopyResource(staging.Get(), backBuffer.Get());
    D3D11_MAPPED_SUBRESOURCE mapped;
    HRESULT result = g.context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    if (FAILED(result)) Fail(2, "reading the frame back", result);
    std::vector<uint8_t> pixels(Size * Size * 4);
    for (UINT y = 0; y < Size; ++y) {
        std::memcpy(&pixels[y * Size * 4], static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch, Size * 4);
    }
    g.context->Unmap(staging.Get(), 0);
    g.swapChain->Present(0, 0);
    return pixels;
}

// A 100 x 100 staging texture maps with the game's pitches and keeps its bytes through a GPU copy.
void RoundTrip(Graphics& g)
{
    D3D11_TEXTURE2D_DESC desc = {100,
                                 100,
                                 1,
                                 1,
                                 DXGI_FORMAT_R8G8B8A8_UNORM,
                                 {1, 0},
                                 D3D11_USAGE_STAGING,
                                 0,
                                 D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE,
                                 0};
    ComPtr<ID3D11Texture2D> written, copied;
    g.device->CreateTexture2D(&desc, nullptr, &written);
    g.device->CreateTexture2D(&desc, nullptr, &copied);
    D3D11_MAPPED_SUBRESOURCE mapped;
    if (FAILED(g.context->Map(written.Get(), 0, D3D11_MAP_WRITE, 0, &mapped))) Fail(4, "mapping for writing");
    if (mapped.RowPitch != 512 || mapped.DepthPitch != 51200) Fail(4, "the game's pitches");
    for (UINT y = 0; y < 100; ++y) {
        for (UINT x = 0; x < 400; ++x) static_cast<uint8_t*>(mapped.pData)[y * 512 + x] = uint8_t(x * 3 + y * 7);
    }
    g.context->Unmap(written.Get(), 0);
    g.context->CopyResource(copied.Get(), written.Get());
    if (FAILED(g.context->Map(copied.Get(), 0, D3D11_MAP_READ, 0, &mapped))) Fail(4, "mapping for reading");
    for (UINT y = 0; y < 100; ++y) {
        for (UINT x = 0; x < 400; ++x) {
            if (static_cast<const uint8_t*>(mapped.pData)[y * 512 + x] != uint8_t(x * 3 + y * 7)) {
                Fail(4, "the bytes read back");
            }
        }
    }
    g.context->Unmap(copied.Get(), 0);
    Print("LocalGame: round trip equal\n");
}

// A 64 x 64 quad counts 4096 samples; the proxy answers S_FALSE until the renderer's result has come back.
void Occlusion(Graphics& g)
{
    ComPtr<ID3D11VertexShader> vs;
    ComPtr<ID3D11PixelShader> ps;
    ComPtr<ID3D11InputLayout> layout;
    CreatePipeline(g, vs, ps, layout);
    const float cover[12] = {-1, -1, 0, 0, -1, 3, 0, 0, 3, -1, 0, 0};  // one triangle over the whole viewport
    D3D11_BUFFER_DESC desc = {sizeof(cover), D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA data = {cover, 0, 0};
    ComPtr<ID3D11Buffer> vertices;
    g.device->CreateBuffer(&desc, &data, &vertices);
    ComPtr<ID3D11RenderTargetView> target = g.target;
    D3D11_QUERY_DESC queryDesc = {D3D11_QUERY_OCCLUSION, 0};
    ComPtr<ID3D11Query> query;
    if (FAILED(g.device->CreateQuery(&queryDesc, &query))) Fail(5, "creating the query");

    g.context->OMSetRenderTargets(1, target.GetAddressOf(), nullptr);
    D3D11_VIEWPORT viewport = {0, 0, 64, 64, 0, 1};
    g.context->RSSetViewports(1, &viewport);
    g.context->IASetInputLayout(layout.Get());
    g.context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    UINT stride = 16, offset = 0;
    g.context->IASetVertexBuffers(0, 1, vertices.GetAddressOf(), &stride, &offset);
    g.context->VSSetShader(vs.Get(), nullptr, 0);
    g.context->PSSetShader(ps.Get(), nullptr, 0);
    g.context->Begin(query.Get());
    g.context->Draw(3, 0);
    g.context->End(query.Get());

    UINT64 samples = 0;
    HRESULT first = g.context->GetData(query.Get(), &samples, sizeof(samples), 0);
    HRESULT result = first;
    for (DWORD start = GetTickCount(); result == S_FALSE && GetTickCount() - start < 20000;) {
        Sleep(1);
        result = g.context->GetData(query.Get(), &samples, sizeof(samples), 0);
    }
    Print("LocalGame: occlusion first 0x%08lx, then 0x%08lx with %llu samples\n", static_cast<unsigned long>(first),
          static_cast<unsigned long>(result), static_cast<unsigned long long>(samples));
    if (first != S_FALSE || result != S_OK || samples != 64 * 64) Fail(5, "the occlusion query");
}

Graphics CreateGraphics(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN create, HWND window,
                        DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM)
{
    Graphics g;
    HRESULT result = tests::CreateSwapChainDevice(create, window, Size, Size, g, format);
    if (FAILED(result)) Fail(1, "creating the device", result);
    return g;
}

// Presents an orange frame over and over, as a game keeps doing, until the file "stop" appears in the current
// folder or a minute has passed.
int Stream(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN create, HWND window)
{
    Graphics g = CreateGraphics(create, window, DXGI_FORMAT_B8G8R8A8_UNORM);
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    for (DWORD start = GetTickCount(); GetTickCount() - start < 60000;) {
        if (GetFileAttributesW(L"stop") != INVALID_FILE_ATTRIBUTES) return 0;
        g.context->ClearRenderTargetView(g.target.Get(), orange);
        g.swapChain->Present(0, 0);
    }
    return 7;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    HWND window = CreateWindowW(L"STATIC", L"LocalGame", WS_OVERLAPPEDWINDOW, 0, 0, Size, Size, nullptr, nullptr,
                                nullptr, nullptr);
    auto createProxy = tests::LoadQuorvelDeviceEntry();
    if (!window || !createProxy) Fail(1, "loading Quorvel");
    if (argc > 1 && std::wcscmp(argv[1], L"stream") == 0) return Stream(createProxy, window);

    Graphics proxy = CreateGraphics(createProxy, window);
    Graphics system = CreateGraphics(D3D11CreateDeviceAndSwapChain, window);
    std::vector<uint8_t> direct = DrawScene(system, false);
    for (bool deferred : {false, true}) {
        std::vector<uint8_t> replayed = DrawScene(proxy, deferred);
        size_t differ = 0;
        for (size_t i = 0; i < direct.size(); ++i) differ += replayed[i] != direct[i];
        const uint8_t* centre = &replayed[(128 * Size + 128) * 4];
        Print("LocalGame: %s: %zu of %zu bytes differ; centre %u %u %u, corner %u %u %u\n",
              deferred ? "command list" : "immediate", differ, direct.size(), centre[0], centre[1], centre[2],
              replayed[0], replayed[1], replayed[2]);
        if (differ != 0) Fail(3, "the frames differ");
    }
    Print("LocalGame: pixels equal\n");

    RoundTrip(proxy);
    Occlusion(proxy);
    return 0;
}
