// dxgi.dll beside a game: the factories come from the library; the device entry points that the system's d3d11
// calls by name go to the system's dxgi.

#include "ForwardingTargets.h"

#include <dxgi.h>

using forwarding::PassThrough;

namespace {

using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);

}  // namespace

extern "C" {

HRESULT WINAPI ForwardCreateDXGIFactory(REFIID riid, void** factory)
{
    static const auto function = reinterpret_cast<CreateFactory>(forwarding::QuorvelFunction("CloudCreateDXGIFactory"));
    return function ? function(riid, factory) : E_FAIL;
}

HRESULT WINAPI ForwardCreateDXGIFactory1(REFIID riid, void** factory)
{
    static const auto function =
        reinterpret_cast<CreateFactory>(forwarding::QuorvelFunction("CloudCreateDXGIFactory1"));
    return function ? function(riid, factory) : E_FAIL;
}

INT_PTR WINAPI ForwardDXGID3D10CreateDevice(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e, INT_PTR f, INT_PTR g,
                                            INT_PTR h)
{
    static const auto function =
        reinterpret_cast<PassThrough>(forwarding::SystemFunction(L"dxgi.dll", "DXGID3D10CreateDevice"));
    return function ? function(a, b, c, d, e, f, g, h) : E_FAIL;
}

INT_PTR WINAPI ForwardDXGID3D10RegisterLayers(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d, INT_PTR e, INT_PTR f,
                                              INT_PTR g, INT_PTR h)
{
    static const auto function =
        reinterpret_cast<PassThrough>(forwarding::SystemFunction(L"dxgi.dll", "DXGID3D10RegisterLayers"));
    return function ? function(a, b, c, d, e, f, g, h) : E_FAIL;
}

}  // extern "C"
