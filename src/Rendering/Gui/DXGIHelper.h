#pragma once
// The replay side's DXGI factory and Direct3D 11 devices, always from the system folder's libraries (never the
// game's own forwarding copies, which would hand out proxies), and the colour formats' sRGB partners.

#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

namespace tevra {

using Microsoft::WRL::ComPtr;

// Failures are non-terminating reports; the results are then empty.
ComPtr<IDXGIFactory1> CreateDxgiFactory();
ComPtr<IDXGIAdapter1> GetFirstAdapter(IDXGIFactory1* factory);
bool CreateDeviceOnAdapter(IDXGIAdapter1* adapter, ComPtr<ID3D11Device>& device, ComPtr<ID3D11DeviceContext>& context);
// Factory, adapter 0, device and immediate context, for the replay.
bool CreateReplayDevice(ComPtr<ID3D11Device>& device, ComPtr<ID3D11DeviceContext>& context);

// The sRGB format of a colour format, the format itself when it is one, else DXGI_FORMAT_UNKNOWN.
// B8G8R8A8_TYPELESS is reported as invalid first.
DXGI_FORMAT ToSrgbFormat(DXGI_FORMAT format);

}  // namespace tevra
