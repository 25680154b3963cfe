// d3d11.dll beside a game: the device entry points go to the library, the layer registration that the system's
// dxgi calls by name goes to the system's d3d11.

#include "ForwardingTargets.h"

#include <d3d11.h>

using forwarding::PassThrough;

extern "C" {

HRESULT WINAPI ForwardD3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                                        const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdkVersion,
                                        ID3D11Device** device, D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context)
{
    // The lookup runs on the first call and its result is kept, null included, so a failed lookup
    // is not tried again. Static initialisation makes concurrent first calls wait for that one
    // lookup.
    static const auto function =
        reinterpret_cast<PFN_D3D11_CREATE_DEVICE>(forwarding::QuorvelFunction("CloudD3D11CreateDevice"));
    // On this path the out parameters stay as the caller left them.
    if (!function) return E_FAIL;
    return function(adapter, driverType, software, flags, levels, levelCount, sdkVersion, device, level, context);
}

HRESULT WINAPI ForwardD3D11CreateDeviceAndSwapChain(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software,
                                                    UINT flags, const D3D_FEATURE_LEVEL* levels, UINT levelCount,
                                                    UINT sdkVersion, const DXGI_SWAP_CHAIN_DESC* swapChainDesc,
                                                    IDXGISwapChain** swapChain, ID3D11Device** device,
                                                    D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context)
{
    // GetProcAddress matches the name alone, so the cast holds only while the export keeps exactly
    // this signature, swap chain parameters included.
    static const auto function = reinterpret_cast<PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN>(
        forwarding::QuorvelFunction("CloudD3D11CreateDeviceAndSwapChain"));
    if (!function) return E_FAIL;
    return function(adapter, driverType, software, flags, levels, levelCount, sdkVersion, swapChainDesc, swapChain,
                    device, level, context);
}

// Arguments travel as eight untyped pointer-sized values, so none is interpreted here. On x64 this
// suits integers and pointers; a floating-point argument would arrive in a register that this
// signature does not read.
INT_PTR WINAPI ForwardD3D11CoreRegisterLayers(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e, INT_PTR f,
                                              INT_PTR g, INT_PTR h)
{
    static const auto function =
        reinterpret_cast<PassThrough>(forwarding::SystemFunction(L"d3d11.dll", "D3D11CoreRegisterLayers"));
    // E_FAIL widens to INT_PTR, and its low 32 bits stay 0x80004005 for a caller that reads an
    // HRESULT.
    return function ? function(a, b, c, d, e, f, g, h) : E_FAIL;
}

}  // extern "C"
