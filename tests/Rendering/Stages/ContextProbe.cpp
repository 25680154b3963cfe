// The context proxies in a DLL of their own, built from the library's objects and driven by TestHost against the
// scripted renderer. Each export plays one part of a frame on the immediate (or a deferred) context and separates
// its steps with marker draws, Draw(0, n), so that the test can cut the stream it receives into steps. Objects are
// made the way the device makes them, without its creation records, which the renderer here does not need.

#include "Common/Utility/CloudAssert.h"
#include "Networking/ClientSession/ClientSession.h"
#include "Networking/ClientSession/ProcessCommandBuffer.h"
#include "Quorvel/Startup.h"
#include "Rendering/CommandBuffer/CommandFid.h"
#include "Rendering/ProxyObjects/CloudComProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11BufferProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11QueryProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11StateProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture2DProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture3DProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11ViewProxy.h"
#include "Rendering/Stages/D3D11DeviceContextProxy.h"
#include "Support/ChildGame.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <d3d11.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace tevra;
using Microsoft::WRL::ComPtr;

using tests::Print;

// Stands in for the device: a context only counts its references on it.
class ProbeDevice final : public CloudTableProxy<ProbeDevice, CloudProxyType::Device, IUnknown> {
public:
    ProbeDevice() = default;
};

struct Device {
    ComPtr<ProbeDevice> owner;
    D3D11DeviceContextProxy* immediate = nullptr;
    ComPtr<ID3D11DeviceContext> context;

    Device()
    {
        owner = CloudClientHandleTable::Create<ProbeDevice>(nullptr);
        immediate = D3D11DeviceContextProxy::CreateImmediate(AsDevice());
        context = immediate;  // a reference that counts on the device
    }
    ~Device()
    {
        context.Reset();
        if (immediate) immediate->DestroyImmediate();
    }
    ID3D11Device* AsDevice() const { return reinterpret_cast<ID3D11Device*>(owner.Get()); }
    ComPtr<ID3D11DeviceContext> Deferred() const
    {
        return D3D11DeviceContextProxy::CreateDeferred(AsDevice(), immediate->ContextHandle());
    }
};

ComPtr<ID3D11Buffer> Buffer(uint32_t size, D3D11_USAGE usage, UINT bind, UINT cpu, const void* initial = nullptr)
{
    D3D11_BUFFER_DESC desc = {size, usage, bind, cpu, 0, 0};
    D3D11_SUBRESOURCE_DATA data = {initial, 0, 0};
    ComPtr<D3D11BufferProxy> buffer = CloudClientHandleTable::Create<D3D11BufferProxy>(
        nullptr, D3D11BufferProxyData::Create(desc, initial ? &data : nullptr));
    return buffer;
}

ComPtr<ID3D11Texture2D> Texture(uint32_t width, uint32_t height, UINT cpu = 0, D3D11_USAGE usage = D3D11_USAGE_DEFAULT)
{
    D3D11_TEXTURE2D_DESC desc = {width,
                                 height,
                                 1,
                                 1,
                                 DXGI_FORMAT_R8G8B8A8_UNORM,
                                 {1, 0},
                                 usage,
                                 cpu ? 0u : UINT(D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET),
                                 cpu,
                                 0};
    HRESULT result = S_OK;
    ComPtr<D3D11Texture2DProxy> texture = CloudClientHandleTable::Create<D3D11Texture2DProxy>(
        nullptr, D3D11Texture2DProxyData::Create(desc, nullptr, &result));
    return texture;
}

template <typename ViewProxy, typename Interface>
ComPtr<Interface> View(ID3D11Resource* resource)
{
    using Desc = decltype(ViewProxy::Data::desc);
    ComPtr<ViewProxy> view = CloudClientHandleTable::Create<ViewProxy>(
        nullptr, MakeGlobal<typename ViewProxy::Data>(resource, Desc{}, true));
    return view;
}

ComPtr<ID3D11ShaderResourceView> ShaderView(ID3D11Resource* resource)
{
    return View<D3D11ShaderResourceViewProxy, ID3D11ShaderResourceView>(resource);
}

ComPtr<ID3D11Query> Query(D3D11_QUERY type)
{
    uint32_t key = NextQueryReplyKey();
    uint32_t index = 0;
    ComPtr<D3D11QueryProxy> query = CloudClientHandleTable::Create<D3D11QueryProxy>(
        &index, MakeGlobal<D3D11QueryProxyData>(D3D11_QUERY_DESC{type, 0}, key));
    CloudClientHandleTable::Get()->RegisterReplyKey(index, key);
    return query;
}

void Mark(ID3D11DeviceContext* context, uint32_t step)
{
    context->Draw(0, step);
}

void Send()
{
    if (!FlushCommandBuffer(false)) CLOUD_FATAL(L"Session closed. Exiting.");
}

ULONG Count(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) OstwinInitDll(module);
    if (reason == DLL_PROCESS_DETACH) ProcessDetach();
    return TRUE;
}

extern "C" __declspec(dllexport) void ProbeEnterStage2()
{
    EnsureDeferredInit();
}

// Ends the stream with the marker draw 999, which tells the test that everything has been sent, and waits until
// the renderer lets the game go.
extern "C" __declspec(dllexport) void ProbeAwaitRenderer()
{
    const uint32_t draw[7] = {0, 2, 0, 999, 0, 0, 0};
    uint32_t* command = BeginCommand(FID_CloudContextDraw, uint32_t(CommandChannel::Context), 8 + sizeof(draw));
    std::memcpy(command + 2, draw, sizeof(draw));
    EndCommand(command);
    Send();
    ReceiveProxyReplies(true);
}

// The bind filters: repeated binds send nothing, changed slots go as masks or runs, views of outputs are hidden.
extern "C" __declspec(dllexport) void ProbeFilters()
{
    Device device;
    ID3D11DeviceContext* context = device.context.Get();
    auto a = Buffer(16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0);
    auto x = Buffer(16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0);
    auto c = Buffer(16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0);
    auto b = Buffer(16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0);
    Print("handles a=%u x=%u c=%u b=%u\n", CloudClientHandleTable::HandleOf(a.Get()),
          CloudClientHandleTable::HandleOf(x.Get()), CloudClientHandleTable::HandleOf(c.Get()),
          CloudClientHandleTable::HandleOf(b.Get()));

    Mark(context, 1);
    ID3D11Buffer* axc[] = {a.Get(), x.Get(), c.Get()};
    ID3D11Buffer* abc[] = {a.Get(), b.Get(), c.Get()};
    context->PSSetConstantBuffers(2, 3, axc);
    Mark(context, 2);
    context->PSSetConstantBuffers(2, 3, axc);
    context->PSSetConstantBuffers(12, 3, axc);  // past the last slot: dropped whole
    Mark(context, 3);
    context->PSSetConstantBuffers(2, 3, abc);

    auto first = Texture(8, 8);
    auto second = Texture(8, 8);
    ComPtr<ID3D11ShaderResourceView> views[5];
    for (auto& view : views) view = ShaderView(first.Get());
    auto other = ShaderView(second.Get());
    ID3D11ShaderResourceView* five[] = {views[0].Get(), views[1].Get(), views[2].Get(), views[3].Get(), views[4].Get()};
    ID3D11ShaderResourceView* two[] = {views[0].Get(), other.Get()};
    Mark(context, 4);
    context->PSSetShaderResources(0, 5, five);
    Mark(context, 5);
    context->PSSetShaderResources(0, 2, two);
    context->PSSetShaderResources(0, 2, two);

    // A view of a texture that becomes a render target is taken out and sent again once the target goes.
    auto target = Texture(8, 8);
    auto targetView = View<D3D11RenderTargetViewProxy, ID3D11RenderTargetView>(target.Get());
    auto sampled = ShaderView(target.Get());
    ID3D11ShaderResourceView* sampledSlot[] = {sampled.Get()};
    ID3D11RenderTargetView* targets[] = {targetView.Get()};
    Mark(context, 6);
    context->PSSetShaderResources(2, 1, sampledSlot);
    context->OMSetRenderTargets(1, targets, nullptr);
    ID3D11ShaderResourceView* got = nullptr;
    context->PSGetShaderResources(2, 1, &got);
    Print("hidden view: %d\n", got == nullptr);
    context->PSSetShaderResources(2, 1, sampledSlot);
    context->OMSetRenderTargets(0, nullptr, nullptr);
    context->PSSetShaderResources(2, 1, sampledSlot);

    Mark(context, 7);
    UINT stride = 16, offset = 0;
    ID3D11Buffer* vertexBuffers[] = {a.Get()};
    context->IASetVertexBuffers(0, 1, vertexBuffers, &stride, &offset);
    context->IASetVertexBuffers(0, 0, nullptr, nullptr, nullptr);
    context->IASetVertexBuffers(0, 0, nullptr, nullptr, nullptr);

    Mark(context, 8);
    const float opaque[4] = {1, 1, 1, 1};
    const float half[4] = {1, 1, 1, 0.5f};
    context->OMSetBlendState(nullptr, opaque, 0xFFFFFFFF);
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    context->OMSetBlendState(nullptr, half, 0xFFFFFFFF);

    Mark(context, 9);
    D3D11_VIEWPORT viewports[3] = {{0, 0, 64, 64, 0, 1}, {0, 0, 64, 0, 0, 1}, {0, 0, 32, 32, 0, 1}};
    context->RSSetViewports(3, viewports);
    UINT stored = 16;
    D3D11_VIEWPORT back[16] = {};
    context->RSGetViewports(&stored, back);
    UINT capacity = 0;
    context->RSGetViewports(&capacity, nullptr);
    Print("viewports kept: %u of %u\n", stored, capacity);

    // The shadow holds what it names: a bound buffer that the game lets go is still there to hand back.
    auto held = Buffer(16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0);
    ID3D11Buffer* heldSlot[] = {held.Get()};
    context->VSSetConstantBuffers(0, 1, heldSlot);
    ULONG whileBound = Count(held.Get());
    ID3D11Buffer* raw = held.Get();
    held.Reset();
    ID3D11Buffer* back0 = nullptr;
    context->VSGetConstantBuffers(0, 1, &back0);
    Print("bound buffer: refs=%lu back=%d\n", whileBound, back0 == raw);
    if (back0) back0->Release();

    Mark(context, 10);
    context->ClearState();
    ComPtr<ID3D11BlendState> blend;
    float factor[4] = {};
    UINT mask = 0;
    context->OMGetBlendState(&blend, factor, &mask);
    Print("cleared blend: state=%d factor=%g,%g,%g,%g mask=%08x\n", blend != nullptr, factor[0], factor[1], factor[2],
          factor[3], mask);

    Mark(context, 11);
    context->Draw(3, 0);
    context->DrawIndexed(6, 0, -4);
    context->DispatchIndirect(a.Get(), 16);
    Mark(context, 12);
    Send();
}

// Contents: the written pages of a large dynamic buffer, a big texture update as BC3 (or raw), padded rows packed,
// and updates that must or must not be sent.
extern "C" __declspec(dllexport) void ProbeUpdates()
{
    Device device;
    ID3D11DeviceContext* context = device.context.Get();
    auto dynamic = Buffer(65536, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE);
    Mark(context, 1);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    HRESULT hr = context->Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    std::memset(static_cast<char*>(mapped.pData) + 8192, 0xAB, 4096);
    context->Unmap(dynamic.Get(), 0);
    Mark(context, 2);
    context->Map(dynamic.Get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, 0, &mapped);
    context->Unmap(dynamic.Get(), 0);
    Mark(context, 3);
    context->Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    context->Unmap(dynamic.Get(), 0);
    context->Unmap(dynamic.Get(), 0);  // not mapped: nothing
    Print("map: %08lx pitch=%u\n", hr, mapped.RowPitch);

    Mark(context, 4);
    auto large = Texture(1024, 1024);
    std::vector<uint8_t> pixels(1024 * 1024 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    context->UpdateSubresource(large.Get(), 0, nullptr, pixels.data(), 4096, 0);

    Mark(context, 5);
    auto small = Texture(10, 10);
    std::vector<uint8_t> padded(64 * 10, 0);
    for (int row = 0; row < 10; ++row) std::memset(padded.data() + row * 64, row + 1, 40);
    context->UpdateSubresource(small.Get(), 0, nullptr, padded.data(), 64, 0);
    D3D11_BOX empty = {4, 0, 0, 4, 10, 1};
    context->UpdateSubresource(small.Get(), 0, &empty, padded.data(), 64, 0);
    D3D11_BOX outside = {0, 0, 0, 11, 10, 1};
    context->UpdateSubresource(small.Get(), 0, &outside, padded.data(), 64, 0);
    context->UpdateSubresource(small.Get(), 7, nullptr, padded.data(), 64, 0);

    // A buffer that the GPU may write is reset with the same bytes every time: every reset is sent.
    Mark(context, 6);
    std::vector<uint8_t> zeros(256, 0);
    auto written = Buffer(256, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, zeros.data());
    auto writer = View<D3D11UnorderedAccessViewProxy, ID3D11UnorderedAccessView>(written.Get());
    context->UpdateSubresource(written.Get(), 0, nullptr, zeros.data(), 0, 0);
    ID3D11UnorderedAccessView* uavs[] = {writer.Get()};
    context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    context->UpdateSubresource(written.Get(), 0, nullptr, zeros.data(), 0, 0);
    context->UpdateSubresource(written.Get(), 0, nullptr, zeros.data(), 0, 0);
    D3D11_BOX past = {200, 0, 0, 300, 1, 1};
    context->UpdateSubresource(written.Get(), 0, &past, zeros.data(), 0, 0);

    // The watched region starts each map from the shadow, also after a copy changed the shadow behind it: writing
    // 16 bytes of one page then sends only them.
    Mark(context, 7);
    auto watched = Buffer(65536, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE);
    auto other = Buffer(65536, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE);
    for (auto* buffer : {watched.Get(), other.Get()}) {
        context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
        std::memset(mapped.pData, buffer == watched.Get() ? 0x11 : 0x22, 65536);
        context->Unmap(buffer, 0);
    }
    context->CopyResource(watched.Get(), other.Get());
    Mark(context, 8);
    context->Map(watched.Get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, 0, &mapped);
    std::memset(static_cast<char*>(mapped.pData) + 8192, 0x33, 16);
    context->Unmap(watched.Get(), 0);

    // Copies between buffers of other sizes, or from past the source's end, and an empty region send nothing.
    Mark(context, 9);
    auto shorter = Buffer(256, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
    context->CopyResource(shorter.Get(), watched.Get());
    context->CopyResource(large.Get(), watched.Get());
    D3D11_BOX beyond = {65000, 0, 0, 65600, 1, 1};
    context->CopySubresourceRegion(shorter.Get(), 0, 0, 0, 0, watched.Get(), 0, &beyond);
    D3D11_BOX none = {0, 0, 0, 0, 0, 0};
    context->CopySubresourceRegion(shorter.Get(), 0, 0, 0, 0, watched.Get(), 0, &none);
    D3D11_BOX fits = {0, 0, 0, 256, 1, 1};
    context->CopySubresourceRegion(shorter.Get(), 0, 0, 0, 0, watched.Get(), 0, &fits);
    Mark(context, 10);
    Send();
}

// A deferred context's list, executed twice, after the game let its objects go.
extern "C" __declspec(dllexport) void ProbeDeferred()
{
    Device device;
    ID3D11DeviceContext* context = device.context.Get();
    std::vector<uint8_t> initial(1024, 0x11);
    auto target = Buffer(1024, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, initial.data());
    auto source = Buffer(1024, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, initial.data());
    auto copy = Buffer(1024, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, initial.data());
    Print("handles target=%u copy=%u\n", CloudClientHandleTable::HandleOf(target.Get()),
          CloudClientHandleTable::HandleOf(copy.Get()));

    ComPtr<ID3D11DeviceContext> deferred = device.Deferred();
    std::vector<uint8_t> part(256, 0x11);
    std::memset(part.data() + 32, 0x22, 16);
    D3D11_BOX range = {256, 0, 0, 512, 1, 1};
    deferred->UpdateSubresource(target.Get(), 0, &range, part.data(), 0, 0);
    ID3D11Buffer* slot[] = {target.Get()};
    deferred->PSSetConstantBuffers(0, 1, slot);
    deferred->CopyResource(copy.Get(), target.Get());
    // A reference taken and given back leaves the context naming the immediate context.
    deferred->AddRef();
    deferred->Release();
    deferred->Draw(3, 0);
    Print("context %u\n", device.immediate->ContextHandle());
    ComPtr<ID3D11CommandList> list;
    HRESULT hr = deferred->FinishCommandList(FALSE, &list);
    ComPtr<ID3D11CommandList> empty;
    deferred->FinishCommandList(FALSE, &empty);
    // The game lets the buffer go before the list runs: the list still holds it.
    ID3D11Buffer* raw = target.Get();
    target.Reset();
    Print("finish: %08lx target refs=%lu\n", hr, Count(raw));

    Mark(context, 1);
    context->ExecuteCommandList(list.Get(), FALSE);
    Mark(context, 2);
    context->ExecuteCommandList(list.Get(), FALSE);
    Mark(context, 3);
    context->ExecuteCommandList(empty.Get(), FALSE);
    Mark(context, 4);
    // The copy reached the copy's shadow: writing what the source held sends nothing.
    std::vector<uint8_t> expected(initial);
    std::memset(expected.data() + 256 + 32, 0x22, 16);
    context->UpdateSubresource(copy.Get(), 0, nullptr, expected.data(), 0, 0);
    Mark(context, 5);
    Send();
}

// A map for reading waits for the renderer's contents.
extern "C" __declspec(dllexport) void ProbeReadMap()
{
    Device device;
    ID3D11DeviceContext* context = device.context.Get();
    auto staging = Buffer(64, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    HRESULT hr = context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    const auto* bytes = static_cast<const uint8_t*>(mapped.pData);
    Print("read: %08lx first=%u last=%u\n", hr, bytes ? bytes[0] : 0, bytes ? bytes[63] : 0);
    context->Unmap(staging.Get(), 0);
    Mark(context, 1);
    Send();
}

// Queries: the fixed answers, and an occlusion query that polls until the renderer answers.
extern "C" __declspec(dllexport) void ProbeQueries()
{
    Device device;
    ID3D11DeviceContext* context = device.context.Get();
    auto event = Query(D3D11_QUERY_EVENT);
    context->End(event.Get());
    BOOL done = FALSE;
    HRESULT eventHr = context->GetData(event.Get(), &done, sizeof(done), 0);
    Print("event: %08lx %d\n", eventHr, done);
    auto disjoint = Query(D3D11_QUERY_TIMESTAMP_DISJOINT);
    D3D11_QUERY_DATA_TIMESTAMP_DISJOINT timing = {7, TRUE};
    HRESULT shortHr = context->GetData(disjoint.Get(), &timing, 8, 0);
    Print("disjoint short: %08lx %llu\n", shortHr, timing.Frequency);
    HRESULT fullHr = context->GetData(disjoint.Get(), &timing, sizeof(timing), 0);
    Print("disjoint: %08lx %llu %d\n", fullHr, timing.Frequency, timing.Disjoint);

    auto occlusion = Query(D3D11_QUERY_OCCLUSION);
    context->Begin(occlusion.Get());
    context->Draw(6, 0);
    context->End(occlusion.Get());
    UINT64 samples = 0;
    HRESULT first = context->GetData(occlusion.Get(), &samples, sizeof(samples), 0);
    HRESULT poll = context->GetData(occlusion.Get(), nullptr, 0, 0);
    Print("occlusion first: %08lx poll=%08lx\n", first, poll);
    HRESULT hr = S_FALSE;
    while ((hr = context->GetData(occlusion.Get(), &samples, sizeof(samples), 0)) == S_FALSE) Sleep(1);
    Print("occlusion: %08lx %llu poll=%08lx\n", hr, samples, context->GetData(occlusion.Get(), nullptr, 0, 0));
}

// Two threads with a device each bind, clear and release buffers, views and queries frame after frame in a small
// table: every reference that the shadow drops is released, so the table never runs out.
extern "C" __declspec(dllexport) void ProbeLifetime()
{
    int frames = GetIntProperty("Probe.Frames", 200);
    auto play = [frames] {
        Device device;
        ID3D11DeviceContext* context = device.context.Get();
        for (int frame = 0; frame < frames; ++frame) {
            auto buffer = Buffer(64, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0);
            auto texture = Texture(4, 4);
            auto view = ShaderView(texture.Get());
            auto target = View<D3D11RenderTargetViewProxy, ID3D11RenderTargetView>(texture.Get());
            auto query = Query(D3D11_QUERY_OCCLUSION);
            if (!buffer || !view || !target || !query) {
                Print("exhausted at frame %d\n", frame);
                return;
            }
            ID3D11Buffer* buffers[] = {buffer.Get()};
            ID3D11ShaderResourceView* views[] = {view.Get()};
            ID3D11RenderTargetView* targets[] = {target.Get()};
            UINT stride = 16, offset = 0;
            context->VSSetConstantBuffers(0, 1, buffers);
            context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
            context->PSSetShaderResources(0, 1, views);
            context->OMSetRenderTargets(1, targets, nullptr);  // takes the view of the same texture out
            context->Begin(query.Get());
            context->Draw(3, 0);
            context->End(query.Get());
            if (frame % 2) context->ClearState();
            // What a Present does: the frame's releases are announced and their block leaves.
            CloudClientHandleTable::AnnounceReleases();
            Send();
        }
        context->ClearState();
    };
    std::thread other(play);
    play();
    other.join();
    Print("lifetime done\n");
}

// Texture maps: the shadow's pitches, raw and BC3 payloads, two subresources open at once, refused maps.
extern "C" __declspec(dllexport) void ProbeTextureMaps()
{
    Device device;
    ID3D11DeviceContext* context = device.context.Get();
    auto write = [&](uint32_t width, uint32_t height, uint32_t mips, uint32_t step) {
        D3D11_TEXTURE2D_DESC desc = {width,
                                     height,
                                     mips,
                                     1,
                                     DXGI_FORMAT_R8G8B8A8_UNORM,
                                     {1, 0},
                                     D3D11_USAGE_DYNAMIC,
                                     D3D11_BIND_SHADER_RESOURCE,
                                     D3D11_CPU_ACCESS_WRITE,
                                     0};
        HRESULT result = S_OK;
        ComPtr<ID3D11Texture2D> texture = CloudClientHandleTable::Create<D3D11Texture2DProxy>(
            nullptr, D3D11Texture2DProxyData::Create(desc, nullptr, &result));
        Mark(context, step);
        D3D11_MAPPED_SUBRESOURCE levels[2] = {};
        for (uint32_t level = 0; level < mips; ++level) {
            HRESULT hr = context->Map(texture.Get(), level, D3D11_MAP_WRITE_DISCARD, 0, &levels[level]);
            Print("map %u.%u: %08lx %u %u\n", step, level, hr, levels[level].RowPitch, levels[level].DepthPitch);
            std::memset(levels[level].pData, 0x40 + level, levels[level].DepthPitch);
        }
        for (uint32_t level = mips; level-- > 0;) context->Unmap(texture.Get(), level);
        return texture;
    };
    write(100, 100, 1, 1);
    write(512, 512, 1, 2);
    write(100, 512, 1, 3);
    write(512, 514, 1, 4);
    auto two = write(64, 64, 2, 5);
    Mark(context, 6);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    Print("refused: %08lx %08lx\n", context->Map(two.Get(), 99, D3D11_MAP_WRITE_DISCARD, 0, &mapped),
          context->Map(Texture(8, 8).Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    context->Unmap(two.Get(), 0);  // not mapped: nothing

    // A 3D texture: an update of a box packs its rows and slices; a map sends the level raw.
    Mark(context, 7);
    D3D11_TEXTURE3D_DESC volumeDesc = {
        8, 8, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DYNAMIC, D3D11_BIND_SHADER_RESOURCE, D3D11_CPU_ACCESS_WRITE,
        0};
    HRESULT result = S_OK;
    ComPtr<ID3D11Texture3D> volume = CloudClientHandleTable::Create<D3D11Texture3DProxy>(
        nullptr, D3D11Texture3DProxyData::Create(volumeDesc, nullptr, &result));
    std::vector<uint8_t> slices(4 * 1024);
    for (size_t i = 0; i < slices.size(); ++i) slices[i] = static_cast<uint8_t>(i / 64);
    D3D11_BOX box = {0, 0, 1, 4, 4, 3};
    context->UpdateSubresource(volume.Get(), 0, &box, slices.data() + 1024, 64, 1024);
    HRESULT volumeHr = context->Map(volume.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    Print("volume map: %08lx %u %u\n", volumeHr, mapped.RowPitch, mapped.DepthPitch);
    context->Unmap(volume.Get(), 0);
    Mark(context, 8);
    Send();
}

// Deferred maps, a depth view over a sampled texture, and a list executed on another deferred context.
extern "C" __declspec(dllexport) void ProbeDeferredMaps()
{
    Device device;
    ID3D11DeviceContext* context = device.context.Get();
    auto dynamic = Buffer(256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    ComPtr<ID3D11DeviceContext> first = device.Deferred();
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    first->Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    std::memset(mapped.pData, 0x5A, 256);
    first->Unmap(dynamic.Get(), 0);
    first->Map(dynamic.Get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, 0, &mapped);
    Print("no overwrite starts with: %u\n", static_cast<uint8_t*>(mapped.pData)[200]);
    std::memset(mapped.pData, 0x01, 16);
    first->Unmap(dynamic.Get(), 0);
    first->Draw(5, 77);
    ComPtr<ID3D11CommandList> inner;
    first->FinishCommandList(FALSE, &inner);

    ComPtr<ID3D11DeviceContext> second = device.Deferred();
    second->ExecuteCommandList(inner.Get(), FALSE);
    second->Draw(6, 78);
    ComPtr<ID3D11CommandList> outer;
    second->FinishCommandList(FALSE, &outer);
    Mark(context, 1);
    context->ExecuteCommandList(outer.Get(), FALSE);

    // A depth view of a sampled texture: the sampled view stays bound in the shadow, but its next bind is sent.
    auto depth = Texture(8, 8);
    auto sampled = ShaderView(depth.Get());
    auto depthView = View<D3D11DepthStencilViewProxy, ID3D11DepthStencilView>(depth.Get());
    ID3D11ShaderResourceView* slot[] = {sampled.Get()};
    Mark(context, 2);
    context->PSSetShaderResources(0, 1, slot);
    context->OMSetRenderTargets(0, nullptr, depthView.Get());
    ID3D11ShaderResourceView* got = nullptr;
    context->PSGetShaderResources(0, 1, &got);
    Print("depth bound, view kept: %d\n", got == sampled.Get());
    if (got) got->Release();
    context->PSSetShaderResources(0, 1, slot);
    context->PSSetShaderResources(0, 1, slot);
    Mark(context, 3);
    Send();
}

namespace {

ComPtr<ID3D11SamplerState> Sampler()
{
    ComPtr<D3D11SamplerStateProxy> sampler = CloudClientHandleTable::Create<D3D11SamplerStateProxy>(
        nullptr, MakeGlobal<D3D11SamplerStateProxy::Data>(D3D11_SAMPLER_DESC{}));
    return sampler;
}

// One kind of binding with slots: three objects of it, and its bind call on any context.
struct BindKind {
    ComPtr<IUnknown> objects[3];
    void (*bind)(ID3D11DeviceContext* context, uint32_t start, uint32_t count, IUnknown* const* objects);
};

template <typename Interface>
Interface* const* As(IUnknown* const* objects)
{
    return reinterpret_cast<Interface* const*>(objects);
}

}  // namespace

// After a command list, and in a new deferred context, the renderer's bindings are unknown slot by slot: a bind of
// one slot leaves the others unknown, so that binding them back to what the shadow holds is still sent. For each kind
// of binding the list sets slots 0 and 1 to {b, c} behind a shadow of {a, a}; then slot 2 and slots 0 and 1 = {a, a}
// are bound. At the end a replayed discarding map that changes nothing sends nothing.
extern "C" __declspec(dllexport) void ProbeListBindings()
{
    Device device;
    ID3D11DeviceContext* context = device.context.Get();
    BindKind kinds[4] = {};
    for (auto& object : kinds[0].objects) object = Buffer(16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0);
    kinds[0].bind = [](ID3D11DeviceContext* c, uint32_t s, uint32_t n, IUnknown* const* o) {
        c->PSSetConstantBuffers(s, n, As<ID3D11Buffer>(o));
    };
    for (auto& object : kinds[1].objects) object = Sampler();
    kinds[1].bind = [](ID3D11DeviceContext* c, uint32_t s, uint32_t n, IUnknown* const* o) {
        c->PSSetSamplers(s, n, As<ID3D11SamplerState>(o));
    };
    auto texture = Texture(8, 8);
    for (auto& object : kinds[2].objects) object = ShaderView(texture.Get());
    kinds[2].bind = [](ID3D11DeviceContext* c, uint32_t s, uint32_t n, IUnknown* const* o) {
        c->PSSetShaderResources(s, n, As<ID3D11ShaderResourceView>(o));
    };
    for (auto& object : kinds[3].objects) object = Buffer(16, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
    kinds[3].bind = [](ID3D11DeviceContext* c, uint32_t s, uint32_t n, IUnknown* const* o) {
        const UINT strides[2] = {16, 16}, offsets[2] = {0, 0};
        c->IASetVertexBuffers(s, n, As<ID3D11Buffer>(o), strides, offsets);
    };

    ComPtr<ID3D11DeviceContext> deferred = device.Deferred();
    for (BindKind& kind : kinds) {
        IUnknown* aa[] = {kind.objects[0].Get(), kind.objects[0].Get()};
        IUnknown* bc[] = {kind.objects[1].Get(), kind.objects[2].Get()};
        kind.bind(context, 0, 2, aa);
        kind.bind(deferred.Get(), 0, 2, bc);
    }
    ComPtr<ID3D11CommandList> list;
    deferred->FinishCommandList(FALSE, &list);
    context->ExecuteCommandList(list.Get(), FALSE);
    for (uint32_t i = 0; i < 4; ++i) {
        IUnknown* aa[] = {kinds[i].objects[0].Get(), kinds[i].objects[0].Get()};
        IUnknown* c[] = {kinds[i].objects[2].Get()};
        Mark(context, 1 + i);
        kinds[i].bind(context, 2, 1, c);
        kinds[i].bind(context, 0, 2, aa);
    }

    // A new deferred context knows nothing of the renderer's samplers either.
    ComPtr<ID3D11DeviceContext> fresh = device.Deferred();
    ID3D11SamplerState* none[2] = {};
    ID3D11SamplerState* one[] = {static_cast<ID3D11SamplerState*>(kinds[1].objects[1].Get())};
    fresh->PSSetSamplers(2, 1, one);
    fresh->PSSetSamplers(0, 2, none);
    ComPtr<ID3D11CommandList> freshList;
    fresh->FinishCommandList(FALSE, &freshList);
    Mark(context, 5);
    context->ExecuteCommandList(freshList.Get(), FALSE);

    // The shadow of a wholly written dynamic buffer is exact: a replayed discarding map of the same bytes is dropped.
    auto dynamic = Buffer(256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    Mark(context, 6);
    context->Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    std::memset(mapped.pData, 0x5A, 256);
    context->Unmap(dynamic.Get(), 0);
    ComPtr<ID3D11DeviceContext> mapping = device.Deferred();
    mapping->Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    std::memset(mapped.pData, 0x5A, 256);
    mapping->Unmap(dynamic.Get(), 0);
    ComPtr<ID3D11CommandList> mapList;
    mapping->FinishCommandList(FALSE, &mapList);
    Mark(context, 7);
    context->ExecuteCommandList(mapList.Get(), FALSE);
    Mark(context, 8);
    Send();
}
