// The DXGI entry points that forwarding libraries hand the game's calls to, and the event markers of the Direct3D 9
// library. The Direct3D 10 layer entry points exist only so that a forwarder finds them: a Direct3D 11 game never
// reaches them through the proxies.

#include "Common/Utility/CloudAssert.h"
#include "Rendering/DXGI/DXGIFactory1Proxy.h"

#include <windows.h>

#include <dxgi.h>

#include <atomic>

namespace {

std::atomic<int> D3DPerfEventDepth{0};

}  // namespace

extern "C" {

// The requested interface is not checked: every factory answers IDXGIFactory1.
HRESULT WINAPI CloudCreateDXGIFactory(REFIID interfaceId, void** factory)
{
    if (!factory) return E_INVALIDARG;
    // Only as an interface that the factory implements: a newer factory's table is longer than this one's.
    return tevra::DXGIFactory1Proxy::Create(interfaceId, factory);
}

HRESULT WINAPI CloudCreateDXGIFactory1(REFIID interfaceId, void** factory)
{
    if (!factory) return E_INVALIDARG;
    if (interfaceId != __uuidof(IDXGIFactory) && interfaceId != __uuidof(IDXGIFactory1)) return E_INVALIDARG;
    return tevra::DXGIFactory1Proxy::Create(interfaceId, factory);
}

HRESULT WINAPI CloudDXGID3D10CreateDevice(HMODULE, IDXGIFactory*, IDXGIAdapter*, UINT, const void*, UINT, void** device)
{
    if (device) *device = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"DXGID3D10CreateDevice is not supported.");
    return E_NOTIMPL;
}

HRESULT WINAPI CloudDXGID3D10CreateLayeredDevice(IDXGIAdapter*, UINT, void*, REFIID, void** device)
{
    if (device) *device = nullptr;
    CLOUD_ASSERT_NONTERMINATING(L"DXGID3D10CreateLayeredDevice is not supported.");
    return E_NOTIMPL;
}

HRESULT WINAPI CloudDXGID3D10RegisterLayers(const void*, UINT)
{
    CLOUD_ASSERT_NONTERMINATING(L"DXGID3D10RegisterLayers is not supported.");
    return E_NOTIMPL;
}

SIZE_T WINAPI CloudDXGID3D10GetLayeredDeviceSize(const void*, UINT)
{
    CLOUD_ASSERT_NONTERMINATING(L"DXGID3D10GetLayeredDeviceSize is not supported.");
    return 0;
}

// The depth before the event begins; nothing is recorded.
int WINAPI CloudD3DPERF_BeginEvent(DWORD, LPCWSTR)
{
    return D3DPerfEventDepth.fetch_add(1, std::memory_order_relaxed);
}

// The depth after the event ends.
int WINAPI CloudD3DPERF_EndEvent()
{
    return D3DPerfEventDepth.fetch_sub(1, std::memory_order_relaxed) - 1;
}
}
