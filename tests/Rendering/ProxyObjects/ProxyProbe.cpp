// The library's start-up objects and the handle table in a DLL of their own, with a small table proxy whose side
// data prints every reply it takes. Each export reads what it needs from the "Probe" properties and reports on the
// debugger; creation commands are written the way the device writes them, so that a renderer sees each handle live.

#include "Common/Utility/CloudAssert.h"
#include "Networking/ClientSession/ClientSession.h"
#include "Networking/ClientSession/ProcessCommandBuffer.h"
#include "Quorvel/Startup.h"
#include "Rendering/CommandBuffer/CommandFid.h"
#include "Rendering/DXGI/DXGIDevice1Proxy.h"
#include "Rendering/DXGI/DXGIFactory1Proxy.h"
#include "Rendering/DXGI/DXGISurfaceProxy.h"
#include "Rendering/ProxyObjects/CloudComProxy.h"
#include "Support/ChildGame.h"
#include "Utility/PropertyStore.h"

#include <windows.h>

#include <d3d11.h>
#include <psapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tevra;
using Microsoft::WRL::ComPtr;

using tests::Print;

// Takes a reply only when its payload is as long as it claims, as a real receiver checks its sizes.
class ProbeProxyData final : public CloudProxyData {
public:
    explicit ProbeProxyData(uint32_t key) { replyKey = key; }
    bool OnReply(const ProxyReply& reply) override
    {
        uint32_t first = 0;
        if (reply.payload.size() >= 4) std::memcpy(&first, reply.payload.data(), 4);
        Print("reply to %u: payload=%zu data=%u words=%u,%u,%u first=%u\n", owner, reply.payload.size(), reply.dataSize,
              reply.subresource, reply.mode, reply.updatedUnits, first);
        if (reply.payload.size() != reply.dataSize) return false;
        pending.Lower();
        return true;
    }
    uint32_t owner = 0;
};

class ProbeProxy final : public CloudTableProxy<ProbeProxy, CloudProxyType::Buffer, IUnknown> {
public:
    explicit ProbeProxy(uint32_t key) : CloudComProxy(MakeGlobal<ProbeProxyData>(key)) {}
    ProbeProxyData* Data() { return static_cast<ProbeProxyData*>(data.get()); }
};

std::vector<ComPtr<ProbeProxy>> Live;

// Creates a proxy and, with a session, its creation command carrying the handle.
ComPtr<ProbeProxy> Create(bool record, uint32_t key = 0)
{
    uint32_t index = 0;
    ComPtr<ProbeProxy> proxy = CloudClientHandleTable::Create<ProbeProxy>(&index, key);
    if (!proxy) {
        Print("create: none, index %u\n", index);
        return proxy;
    }
    proxy->Data()->owner = index;
    if (record) {
        uint32_t* command = BeginCommand(FID_CloudCreateBuffer, uint32_t(CommandChannel::Creation), 12);
        std::memcpy(reinterpret_cast<char*>(command) + 8, &index, 4);
        EndCommand(command);
    }
    return proxy;
}

void Present()
{
    CloudClientHandleTable::AnnounceReleases();
    if (!FlushCommandBuffer(true)) CLOUD_FATAL(L"Session closed. Exiting.");
}

// The head behind a proxy's interface table pointer, for any proxy class.
void PrintHead(const char* name, void* proxy)
{
    auto* head = reinterpret_cast<CloudProxyBase*>(static_cast<char*>(proxy) + CloudProxyHeadOffset);
    char tag[5] = {};
    std::memcpy(tag, &head->tag, 4);
    Print("%s: handle=%u of=%u type=%d tag=%08x '%s' refs=%d\n", name, head->handle,
          CloudClientHandleTable::HandleOf(proxy), head->type, head->tag, head->tag == ProxyTagReleased ? "" : tag,
          head->refCount.load());
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) OstwinInitDll(module);
    if (reason == DLL_PROCESS_DETACH) ProcessDetach();
    return TRUE;
}

// Without a session: Probe.Count creations, their stride, the head of the first before and after its final release,
// and whether a released index comes back before any Present.
extern "C" __declspec(dllexport) void ProbeTableLayout()
{
    int count = GetIntProperty("Probe.Count", 3);
    for (int i = 0; i < count; ++i) {
        if (ComPtr<ProbeProxy> proxy = Create(false)) Live.push_back(proxy);
    }
    if (Live.empty()) return;
    CloudClientHandleTable* table = CloudClientHandleTable::Existing();
    Print("first=%u last=%u live=%zu element=%llu\n", Live.front()->handle, Live.back()->handle, Live.size(),
          table->ElementSize());
    if (Live.size() > 1) {
        Print("stride=%td\n", reinterpret_cast<char*>(Live[1].Get()) - reinterpret_cast<char*>(Live[0].Get()));
    }
    // Every page of the storage is in memory once the table exists, not only those that proxies have reached.
    const char* storage =
        reinterpret_cast<const char*>(Live.front().Get()) - Live.front()->handle * table->ElementSize();
    const uint64_t bytes = (uint64_t(table->SharedCount()) + table->PrivateCount() + 1) * table->ElementSize();
    const uintptr_t firstPage = reinterpret_cast<uintptr_t>(storage) & ~uintptr_t(4095);
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages(
        (reinterpret_cast<uintptr_t>(storage) + bytes - firstPage + 4095) / 4096);
    for (size_t i = 0; i < pages.size(); ++i) pages[i].VirtualAddress = reinterpret_cast<void*>(firstPage + i * 4096);
    size_t resident = 0;
    if (QueryWorkingSetEx(GetCurrentProcess(), pages.data(), DWORD(pages.size() * sizeof(pages[0])))) {
        for (const auto& page : pages) resident += page.VirtualAttributes.Valid;
    }
    Print("storage pages=%zu resident=%zu\n", pages.size(), resident);
    ProbeProxy* first = Live.front().Get();
    Print("head at +%td\n",
          reinterpret_cast<char*>(static_cast<CloudProxyBase*>(first)) - reinterpret_cast<char*>(first));
    PrintHead("live", first);
    ULONG added = first->AddRef();
    ULONG left = first->Release();
    Print("addref=%lu release=%lu\n", added, left);
    Live.front().Reset();
    PrintHead("released", first);
    Print("null of=%u\n", CloudClientHandleTable::HandleOf(nullptr));
    ComPtr<IDXGIFactory1> factory;
    if (SUCCEEDED(DXGIFactory1Proxy::Create(__uuidof(IDXGIFactory1), &factory))) PrintHead("factory", factory.Get());
    if (ComPtr<ProbeProxy> again = Create(false)) Print("again=%u\n", again->handle);
}

// Creates Probe.Count proxies in one frame, releases them all in creation order, and presents Probe.Presents times.
extern "C" __declspec(dllexport) void ProbeReleaseFrames()
{
    int count = GetIntProperty("Probe.Count", 600);
    for (int i = 0; i < count; ++i) Live.push_back(Create(true));
    Present();
    Live.clear();
    int presents = GetIntProperty("Probe.Presents", 2);
    for (int i = 0; i < presents; ++i) Present();
    Print("presents done\n");
}

// With four private indexes: four live, two released and announced, a creation inside the announcing block (which
// finds no index), then one in the next block.
extern "C" __declspec(dllexport) void ProbeReuseAfterBlock()
{
    for (int i = 0; i < 4; ++i) Live.push_back(Create(true));
    Live[0].Reset();
    Live[1].Reset();
    CloudClientHandleTable::AnnounceReleases();
    ComPtr<ProbeProxy> inside = Create(true);
    Print("inside the block: %u\n", inside ? inside->handle : 0u);
    if (!FlushCommandBuffer(true)) CLOUD_FATAL(L"Session closed. Exiting.");
    ComPtr<ProbeProxy> after = Create(true);
    Print("after the block: %u\n", after ? after->handle : 0u);
    Present();
}

// Two proxies, the second with reply key 77, each expecting one reply; pumps until both have theirs. Probe.Release
// names a third that is created and released before the replies come.
extern "C" __declspec(dllexport) void ProbeReplies()
{
    ComPtr<ProbeProxy> plain = Create(true);
    ComPtr<ProbeProxy> keyed = Create(true, 77);
    CloudClientHandleTable::Get()->RegisterReplyKey(keyed->handle, 77);
    Create(true);  // released at once: its replies find nobody
    plain->Data()->pending.Raise();
    keyed->Data()->pending.Raise();
    if (!FlushCommandBuffer(false)) CLOUD_FATAL(L"Session closed. Exiting.");
    Print("handles %u %u\n", plain->handle, keyed->handle);
    static ProbeProxyData* waiting[2];
    waiting[0] = plain->Data();
    waiting[1] = keyed->Data();
    auto arrived = [](const void*) { return waiting[0]->pending.Count() == 0 && waiting[1]->pending.Count() == 0; };
    while (!arrived(nullptr)) ReceiveProxyReplies(true, arrived, nullptr);
    Print("replies done\n");
}

// Waits for one block from the renderer: at exit nothing waits for the sender, so the renderer says when it has seen
// what it needs.
extern "C" __declspec(dllexport) void ProbeAwaitRenderer()
{
    ReceiveProxyReplies(true);
}

// Stage 2, which the device exports enter first: the session needs its sockets.
extern "C" __declspec(dllexport) void ProbeEnterStage2()
{
    EnsureDeferredInit();
}

// The DXGI faces that other proxies hand out: a texture's surface, and a device's DXGI device, here over the
// system's own device standing in for the device proxy that owns it.
extern "C" __declspec(dllexport) void ProbeDxgiFaces()
{
    DXGI_SURFACE_DESC desc = {256, 128, DXGI_FORMAT_BC3_UNORM, {1, 0}};
    ComPtr<IDXGISurface> surface;
    HRESULT hr = DXGISurfaceProxy::Create(desc, &surface);
    DXGI_SURFACE_DESC got = {};
    surface->GetDesc(&got);
    Print("surface: %08lx %ux%u format=%d samples=%u of=%u\n", hr, got.Width, got.Height, got.Format,
          got.SampleDesc.Count, CloudClientHandleTable::HandleOf(surface.Get()));
    void* other = reinterpret_cast<void*>(0x1234);
    hr = surface->QueryInterface(__uuidof(IDXGIResource), &other);
    Print("surface resource: %08lx untouched=%d\n", hr, other == reinterpret_cast<void*>(0x1234));
    ComPtr<IDXGIDeviceSubObject> subObject;
    hr = surface.As(&subObject);
    Print("surface subobject: %08lx same=%d\n", hr, subObject.Get() == static_cast<void*>(surface.Get()));
    hr = surface->GetParent(__uuidof(IUnknown), &other);
    Print("surface parent: %08lx null=%d\n", hr, other == nullptr);

    ComPtr<ID3D11Device> device;
    hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                           nullptr, nullptr);
    if (FAILED(hr)) {
        Print("no device: %08lx\n", hr);
        return;
    }
    std::unique_ptr<DXGIDevice1Proxy> owned = DXGIDevice1Proxy::Create(device.Get());
    IDXGIDevice1* dxgiDevice = owned.get();
    ULONG held = dxgiDevice->AddRef();
    ComPtr<ID3D11Device> back;
    hr = dxgiDevice->QueryInterface(__uuidof(ID3D11Device), &back);
    Print("dxgi device: addref=%lu device=%08lx same=%d of=%u\n", held, hr, back.Get() == device.Get(),
          CloudClientHandleTable::HandleOf(dxgiDevice));
    back.Reset();
    ComPtr<IDXGIDevice> base;
    hr = dxgiDevice->QueryInterface(__uuidof(IDXGIDevice), &base);
    Print("dxgi device base: %08lx same=%d\n", hr, base.Get() == static_cast<IDXGIDevice*>(dxgiDevice));
    base.Reset();
    ComPtr<IDXGIAdapter> adapter;
    hr = dxgiDevice->GetAdapter(&adapter);
    DXGI_ADAPTER_DESC adapterDesc = {};
    if (adapter) adapter->GetDesc(&adapterDesc);
    Print("dxgi device adapter: %08lx vendor=%x\n", hr, adapterDesc.VendorId);
    // The game's last reference to the device goes while it still holds the DXGI device: the device lives on.
    ULONG deviceLeft = device.Reset();
    ULONG dxgiLeft = dxgiDevice->Release();
    Print("device kept: %lu, then %lu\n", deviceLeft, dxgiLeft);
}
