// proxy-draw: the game thread's time for a changed constant-buffer bind and a Draw on the immediate context proxy,
// whose records go through a TCP session to a renderer that reads and drops them, against the same two calls on
// the system's own immediate context. The changed bind alternates between two buffers, so it is never filtered.

#include "Common/Utility/Json.h"
#include "Peers/FramePeer.h"
#include "Peers/StreamWire.h"
#include "Rendering/ProxyObjects/CloudComProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11BufferProxy.h"
#include "Rendering/Stages/D3D11DeviceContextProxy.h"
#include "Utility/PropertyStore.h"

#include <benchmark/benchmark.h>
#include <d3d11.h>
#include <d3dcompiler.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using Microsoft::WRL::ComPtr;
using namespace tevra;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "context benchmark: %s\n", what);
    std::exit(1);
}

// Takes the game's connection, hands it the handshake and then reads and drops every frame until it closes.
class DroppingRenderer {
public:
    DroppingRenderer()
    {
        peers::StartWinsock();
        if (!peer.Listen()) Fail("no listener");
        reader = std::thread([this] {
            if (!peer.AcceptOne()) return;
            peer.SendMessage(peers::EncodeSessionMessage(peers::HandshakeBlock({})), false);
            while (peer.ReadFrame(std::chrono::seconds(30)).complete) {}
        });
    }
    uint16_t Port() const { return peer.Port(); }

private:
    peers::FramePeer peer;
    std::thread reader;
};

// Stands in for the device: the context only counts its references on it.
class BenchDevice final : public CloudTableProxy<BenchDevice, CloudProxyType::Device, IUnknown> {};

struct ProxyScene {
    ComPtr<BenchDevice> device;
    D3D11DeviceContextProxy* context = nullptr;
    ComPtr<ID3D11Buffer> buffers[2];

    ProxyScene()
    {
        static DroppingRenderer* renderer = new DroppingRenderer();  // lives until the process ends
        ReplacePropertyRoot(std::make_unique<json::Complex>());
        SetStringProperty("Cloud.Mode", "cloud");
        SetStringProperty("Cloud.Network.ServerIP", "127.0.0.1");
        SetIntProperty("Cloud.Network.ServerPort", renderer->Port());
        SetIntProperty("Cloud.Session.MaxRetry", 0);
        device = CloudClientHandleTable::Create<BenchDevice>(nullptr);
        if (!device) Fail("no handle table");
        context = D3D11DeviceContextProxy::CreateImmediate(reinterpret_cast<ID3D11Device*>(device.Get()));
        D3D11_BUFFER_DESC desc = {256, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
        for (auto& buffer : buffers) {
            buffer =
                CloudClientHandleTable::Create<D3D11BufferProxy>(nullptr, D3D11BufferProxyData::Create(desc, nullptr));
        }
        if (!context || !buffers[0] || !buffers[1]) Fail("no proxies");
    }
};

template <typename Context>
void BindAndDraw(benchmark::State& state, Context* context, ID3D11Buffer* const (&buffers)[2])
{
    uint32_t frame = 0;
    for (auto iteration : state) {
        (void)iteration;
        context->PSSetConstantBuffers(0, 1, &buffers[frame & 1]);
        context->Draw(3, 0);
        ++frame;
    }
}

void ProxyDrawOurs(benchmark::State& state)
{
    static ProxyScene* scene = new ProxyScene();
    ID3D11Buffer* const buffers[2] = {scene->buffers[0].Get(), scene->buffers[1].Get()};
    scene->context->Draw(0, 0);  // brings the session up before the timing starts
    BindAndDraw(state, scene->context, buffers);
}

void ProxyDrawReference(benchmark::State& state)
{
    static ComPtr<ID3D11Device> device;
    static ComPtr<ID3D11DeviceContext> context;
    static ComPtr<ID3D11Buffer> buffers[2];
    if (!device) {
        D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
        if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1, D3D11_SDK_VERSION,
                                     &device, nullptr, &context))) {
            Fail("no system device");
        }
        D3D11_BUFFER_DESC desc = {256, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
        for (auto& buffer : buffers) {
            if (FAILED(device->CreateBuffer(&desc, nullptr, &buffer))) Fail("no system buffer");
        }
        // A draw needs a pipeline: a target, a viewport and two small shaders.
        static const char source[] = "cbuffer c : register(b0) { float4 tint; };"
                                     "float4 vs(uint id : SV_VertexID) : SV_Position"
                                     "{ return float4(id & 1, id >> 1, 0, 1); }"
                                     "float4 ps() : SV_Target { return tint; }";
        ComPtr<ID3DBlob> vertexCode, pixelCode;
        if (FAILED(D3DCompile(source, sizeof(source) - 1, nullptr, nullptr, nullptr, "vs", "vs_4_0", 0, 0, &vertexCode,
                              nullptr)) ||
            FAILED(D3DCompile(source, sizeof(source) - 1, nullptr, nullptr, nullptr, "ps", "ps_4_0", 0, 0, &pixelCode,
                              nullptr))) {
            Fail("no shaders");
        }
        static ComPtr<ID3D11VertexShader> vertexShader;
        static ComPtr<ID3D11PixelShader> pixelShader;
        static ComPtr<ID3D11Texture2D> target;
        static ComPtr<ID3D11RenderTargetView> targetView;
        D3D11_TEXTURE2D_DESC targetDesc = {
            64, 64, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
        if (FAILED(device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr,
                                              &vertexShader)) ||
            FAILED(device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr,
                                             &pixelShader)) ||
            FAILED(device->CreateTexture2D(&targetDesc, nullptr, &target)) ||
            FAILED(device->CreateRenderTargetView(target.Get(), nullptr, &targetView))) {
            Fail("no pipeline");
        }
        D3D11_VIEWPORT viewport = {0, 0, 64, 64, 0, 1};
        context->VSSetShader(vertexShader.Get(), nullptr, 0);
        context->PSSetShader(pixelShader.Get(), nullptr, 0);
        context->OMSetRenderTargets(1, targetView.GetAddressOf(), nullptr);
        context->RSSetViewports(1, &viewport);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }
    ID3D11Buffer* const bound[2] = {buffers[0].Get(), buffers[1].Get()};
    BindAndDraw(state, context.Get(), bound);
    context->Flush();
}

BENCHMARK(ProxyDrawOurs)->Name("proxy-draw/ours");
BENCHMARK(ProxyDrawReference)->Name("proxy-draw/reference");

}  // namespace
