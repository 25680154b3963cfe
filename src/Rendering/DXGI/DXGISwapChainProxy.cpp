#include "Rendering/DXGI/DXGISwapChainProxy.h"

#include "Common/Utility/CloudAssert.h"
#include "Common/Utility/ProcessCounters.h"
#include "Common/Utility/Timers.h"
#include "Networking/ClientSession/ClientSession.h"
#include "Networking/ClientSession/ProcessCommandBuffer.h"
#include "Rendering/CommandBuffer/Records/SwapChainRecords.h"
#include "Rendering/CommandBuffer/StreamRecords.h"
#include "Rendering/CommandBuffer/TexturePitch.h"
#include "Rendering/DXGI/DXGIOutputProxy.h"
#include "Rendering/ProxyObjects/ScopedCommand.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace tevra {

namespace {

std::atomic<bool (*)(HWND)> SubclassGameWindow{nullptr};
std::atomic<uint32_t (*)()> TakePendingMeasure{nullptr};

constexpr uint32_t RecordedBackBuffers = 4;

UINT BindFlagsOf(DXGI_USAGE usage)
{
    UINT flags = 0;
    if (usage & DXGI_USAGE_RENDER_TARGET_OUTPUT) flags |= D3D11_BIND_RENDER_TARGET;
    if (usage & DXGI_USAGE_SHADER_INPUT) flags |= D3D11_BIND_SHADER_RESOURCE;
    if (usage & DXGI_USAGE_UNORDERED_ACCESS) flags |= D3D11_BIND_UNORDERED_ACCESS;
    return flags;
}

}  // namespace

SwapChainDescFields SwapChainDescFieldsOf(const DXGI_SWAP_CHAIN_DESC& desc)
{
    return {desc.BufferDesc.Width,
            desc.BufferDesc.Height,
            desc.BufferDesc.RefreshRate.Numerator,
            desc.BufferDesc.RefreshRate.Denominator,
            static_cast<uint32_t>(desc.BufferDesc.Format),
            static_cast<uint32_t>(desc.BufferDesc.ScanlineOrdering),
            static_cast<uint32_t>(desc.BufferDesc.Scaling),
            desc.SampleDesc.Count,
            desc.SampleDesc.Quality,
            static_cast<uint32_t>(desc.BufferUsage),
            desc.BufferCount,
            static_cast<uint32_t>(desc.Windowed),
            static_cast<uint32_t>(desc.SwapEffect),
            desc.Flags};
}

void ConnectSwapChains(const SwapChainConnections& connections)
{
    SubclassGameWindow.store(connections.subclassGameWindow);
    TakePendingMeasure.store(connections.takePendingMeasure);
}

std::unique_ptr<DXGISwapChainProxyData> DXGISwapChainProxyData::Create(const DXGI_SWAP_CHAIN_DESC& desc,
                                                                       ID3D11Device* device, HRESULT* result)
{
    // A format that cannot be sized makes no back buffer that a renderer could present.
    if (FormatBlockOf(desc.BufferDesc.Format).bytes == 0) {
        *result = E_INVALIDARG;
        return nullptr;
    }
    *result = E_OUTOFMEMORY;
    std::unique_ptr<DXGISwapChainProxyData> made(new DXGISwapChainProxyData());
    if (!made) return nullptr;
    made->desc = desc;
    made->device = device;
    // Only the first swap chain's window becomes the game window; the connection refuses every later one.
    if (auto subclass = SubclassGameWindow.load()) subclass(desc.OutputWindow);
    *result = made->CreateBackBuffers(desc.BufferCount, desc.BufferDesc.Width, desc.BufferDesc.Height,
                                      desc.BufferDesc.Format);
    if (FAILED(*result)) return nullptr;
    return made;
}

HRESULT DXGISwapChainProxyData::CreateBackBuffers(uint32_t count, uint32_t width, uint32_t height, DXGI_FORMAT format)
{
    // The old buffers' final releases, if these are theirs, queue their handles for the next Present.
    uint32_t previousCount = bufferCount;
    ReleaseBackBuffers();
    if (count == 0) count = previousCount;
    if (format == DXGI_FORMAT_UNKNOWN) format = desc.BufferDesc.Format;
    if (FormatBlockOf(format).bytes == 0) return E_INVALIDARG;
    if (width == 0 || height == 0) {
        RECT client{};
        GetClientRect(desc.OutputWindow, &client);
        if (width == 0) width = static_cast<uint32_t>(std::max<LONG>(client.right - client.left, 0));
        if (height == 0) height = static_cast<uint32_t>(std::max<LONG>(client.bottom - client.top, 0));
    }
    desc.BufferCount = count;
    desc.BufferDesc.Width = width;
    desc.BufferDesc.Height = height;
    desc.BufferDesc.Format = format;

    D3D11_TEXTURE2D_DESC texture{};
    texture.Width = width;
    texture.Height = height;
    texture.MipLevels = 1;
    texture.ArraySize = 1;
    texture.Format = format;
    texture.SampleDesc = desc.SampleDesc;
    texture.Usage = D3D11_USAGE_DEFAULT;
    texture.BindFlags = BindFlagsOf(desc.BufferUsage);
    texture.MiscFlags = (desc.BufferUsage & DXGI_USAGE_SHARED) ? D3D11_RESOURCE_MISC_SHARED : 0;

    if (count == 0) return S_OK;
    buffers.reset(new (std::nothrow) Microsoft::WRL::ComPtr<D3D11Texture2DProxy>[count]);
    if (!buffers) return E_OUTOFMEMORY;
    for (uint32_t i = 0; i < count; ++i) {
        HRESULT result = E_OUTOFMEMORY;
        std::unique_ptr<D3D11Texture2DProxyData> sideData = D3D11Texture2DProxyData::Create(texture, nullptr, &result);
        if (!sideData) return result;
        uint32_t index = 0;
        buffers[i] = CloudClientHandleTable::Create<D3D11Texture2DProxy>(&index, std::move(sideData));
        if (!buffers[i]) return E_OUTOFMEMORY;
        bufferCount = i + 1;
    }
    MarkBuffersCreator();
    return S_OK;
}

void DXGISwapChainProxyData::SetDevice(ID3D11Device* owner)
{
    device = owner;
    MarkBuffersCreator();
}

void DXGISwapChainProxyData::MarkBuffersCreator() const
{
    CloudClientHandleTable* table = CloudClientHandleTable::Existing();
    if (!table) return;
    uint32_t creator = CloudClientHandleTable::HandleOf(device.Get());
    for (uint32_t i = 0; i < bufferCount; ++i) table->SetCreator(buffers[i]->Index(), creator);
}

void DXGISwapChainProxyData::ReleaseBackBuffers()
{
    for (uint32_t i = 0; i < bufferCount; ++i) buffers[i].Reset();
    buffers.reset();
    bufferCount = 0;
}

void DXGISwapChainProxyData::RecordBuffers(uint32_t swapChainHandle) const
{
    SwapChainBuffersCreatedRecord record{};
    record.swapChain = swapChainHandle;
    for (uint32_t i = 0; i < std::min(bufferCount, RecordedBackBuffers); ++i)
        record.backBuffers[i] = buffers[i]->Index();
    ScopedCommand command(SwapChainBuffersCreatedRecord::fid, SwapChainBuffersCreatedRecord::channel, sizeof(record));
    command.WriteRecord(record);
}

Microsoft::WRL::ComPtr<DXGISwapChainProxy>
DXGISwapChainProxy::Create(const DXGI_SWAP_CHAIN_DESC& desc, ID3D11Device* device, uint32_t* index, HRESULT* result)
{
    // The swap chain takes its handle before its back buffers take theirs.
    Microsoft::WRL::ComPtr<DXGISwapChainProxy> swapChain =
        CloudClientHandleTable::Create<DXGISwapChainProxy>(index, std::unique_ptr<DXGISwapChainProxyData>());
    if (!swapChain) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
    std::unique_ptr<DXGISwapChainProxyData> sideData = DXGISwapChainProxyData::Create(desc, device, result);
    if (!sideData) return nullptr;
    swapChain->data = std::move(sideData);
    *result = S_OK;
    return swapChain;
}

HRESULT DXGISwapChainProxy::QueryOtherInterface(REFIID, void** object)
{
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT DXGISwapChainProxy::SetPrivateData(REFGUID, UINT, const void*)
{
    return S_OK;
}

HRESULT DXGISwapChainProxy::SetPrivateDataInterface(REFGUID, const IUnknown*)
{
    return S_OK;
}

HRESULT DXGISwapChainProxy::GetPrivateData(REFGUID, UINT* dataSize, void* data)
{
    return AnswerNoPrivateData(dataSize, data);
}

HRESULT DXGISwapChainProxy::GetParent(REFIID, void** parent)
{
    if (parent) *parent = nullptr;
    return E_NOINTERFACE;
}

HRESULT DXGISwapChainProxy::GetDevice(REFIID interfaceId, void** device)
{
    if (!device) return E_POINTER;
    *device = nullptr;
    DXGISwapChainProxyData* swapChainData = Data();
    if (!swapChainData || !swapChainData->device) return DXGI_ERROR_INVALID_CALL;
    return swapChainData->device->QueryInterface(interfaceId, device);
}

HRESULT DXGISwapChainProxy::Present(UINT syncInterval, UINT flags)
{
    // A test present only asks whether presenting would work; it does.
    if (flags == DXGI_PRESENT_TEST) return S_OK;

    if (auto take = TakePendingMeasure.load()) {
        if (uint32_t measure = take()) {
            MeasureRecord record{};
            record.measureValue = measure;
            ScopedCommand command(MeasureRecord::fid, MeasureRecord::channel, sizeof(record));
            command.WriteRecord(record);
        }
    }
    {
        PresentRecord record{};
        record.swapChain = CloudClientHandleTable::HandleOf(this);
        record.syncInterval = syncInterval;
        record.flags = flags;
        record.frameNumber = static_cast<uint32_t>(FrameCounter.load(std::memory_order_relaxed));
        ScopedCommand command(PresentRecord::fid, PresentRecord::channel, sizeof(record));
        // Read once the command is begun: the process's first command brings the session up, which sets the time
        // of its handshake.
        record.previousPresentEnd = PresentTiming.previousPresentEnd;
        record.presentTime = GlobalClock::GetSeconds();
        command.WriteRecord(record);
    }
    CloudClientHandleTable::AnnounceReleases();
    if (HANDLE pacing = GetFramePacingEvent()) WaitForSingleObject(pacing, INFINITE);
    if (!FlushCommandBuffer(true)) CLOUD_FATAL(L"Session closed. Exiting.");
    FrameCounter.fetch_add(1, std::memory_order_relaxed);
    PresentTiming.previousPresentEnd = GlobalClock::GetSeconds();
    return S_OK;
}

HRESULT DXGISwapChainProxy::GetBuffer(UINT buffer, REFIID interfaceId, void** surface)
{
    if (!surface) return E_POINTER;
    *surface = nullptr;
    DXGISwapChainProxyData* swapChainData = Data();
    if (!swapChainData || buffer >= swapChainData->bufferCount) return DXGI_ERROR_INVALID_CALL;
    D3D11Texture2DProxy* texture = swapChainData->buffers[buffer].Get();
    // A surface is its own object with its own interface table; the texture answers only the ids it implements, and
    // any other (a DXGI resource, a newer surface) is refused rather than handed a table that is too short.
    if (interfaceId == __uuidof(IDXGISurface)) return texture->QueryInterface(interfaceId, surface);
    return texture->QueryImplemented(interfaceId, surface);
}

HRESULT DXGISwapChainProxy::SetFullscreenState(BOOL fullscreen, IDXGIOutput*)
{
    // The game stays windowed: the streaming server's desktop is not the player's screen.
    return fullscreen ? DXGI_ERROR_NOT_CURRENTLY_AVAILABLE : S_OK;
}

HRESULT DXGISwapChainProxy::GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target)
{
    if (fullscreen) *fullscreen = FALSE;
    if (target) *target = nullptr;
    return S_OK;
}

HRESULT DXGISwapChainProxy::GetDesc(DXGI_SWAP_CHAIN_DESC* desc)
{
    if (!desc) return E_INVALIDARG;
    DXGISwapChainProxyData* swapChainData = Data();
    if (!swapChainData) return DXGI_ERROR_INVALID_CALL;
    *desc = swapChainData->desc;
    return S_OK;
}

HRESULT DXGISwapChainProxy::ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT)
{
    DXGISwapChainProxyData* swapChainData = Data();
    if (!swapChainData) return DXGI_ERROR_INVALID_CALL;
    // Only the new handles travel: the buffers record has no field for the size or the format.
    HRESULT result = swapChainData->CreateBackBuffers(bufferCount, width, height, format);
    swapChainData->RecordBuffers(Index());
    return result;
}

HRESULT DXGISwapChainProxy::ResizeTarget(const DXGI_MODE_DESC*)
{
    return E_NOTIMPL;
}

HRESULT DXGISwapChainProxy::GetContainingOutput(IDXGIOutput** output)
{
    if (!output) return E_POINTER;
    return DXGIOutputProxy::Create(output);
}

HRESULT DXGISwapChainProxy::GetFrameStatistics(DXGI_FRAME_STATISTICS* statistics)
{
    if (statistics) *statistics = {};
    return E_NOTIMPL;
}

HRESULT DXGISwapChainProxy::GetLastPresentCount(UINT* count)
{
    if (count) *count = 0;
    return E_NOTIMPL;
}

}  // namespace tevra
