#include "Rendering/Gui/DXGIHelper.h"

#include "Common/Utility/CloudAssert.h"

#include <windows.h>

#include <bit>
#include <string>

namespace tevra {

namespace {

// A library of the system folder, loaded once and kept for the life of the process.
HMODULE LoadSystemLibrary(const char* name)
{
    char directory[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    if (length == 0 || length > MAX_PATH) return nullptr;
    std::string path(directory, length);
    path += name;
    if (path.size() > MAX_PATH) return nullptr;
    return LoadLibraryA(path.c_str());
}

template <typename Function>
Function SystemFunction(const char* library, const char* name)
{
    HMODULE module = LoadSystemLibrary(library);
    return module ? std::bit_cast<Function>(GetProcAddress(module, name)) : nullptr;
}

struct SrgbPair {
    DXGI_FORMAT srgb;
    DXGI_FORMAT partner;
};

constexpr SrgbPair SrgbPairs[] = {
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, DXGI_FORMAT_R8G8B8A8_TYPELESS},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, DXGI_FORMAT_R8G8B8A8_UNORM},
    {DXGI_FORMAT_BC1_UNORM_SRGB, DXGI_FORMAT_BC1_UNORM},
    {DXGI_FORMAT_BC2_UNORM_SRGB, DXGI_FORMAT_BC2_UNORM},
    {DXGI_FORMAT_BC3_UNORM_SRGB, DXGI_FORMAT_BC3_UNORM},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, DXGI_FORMAT_B8G8R8A8_TYPELESS},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, DXGI_FORMAT_B8G8R8A8_UNORM},
    {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, DXGI_FORMAT_B8G8R8X8_UNORM},
    {DXGI_FORMAT_BC7_UNORM_SRGB, DXGI_FORMAT_BC7_UNORM},
};

}  // namespace

ComPtr<IDXGIFactory1> CreateDxgiFactory()
{
    using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);
    static const auto create = SystemFunction<CreateFactory>("\\dxgi.dll", "CreateDXGIFactory1");
    ComPtr<IDXGIFactory1> factory;
    const HRESULT result = create ? create(IID_PPV_ARGS(&factory)) : E_NOINTERFACE;
    if (FAILED(result)) {
        CLOUD_ASSERT_NONTERMINATING(nullptr);
        factory.Reset();
    }
    return factory;
}

ComPtr<IDXGIAdapter1> GetFirstAdapter(IDXGIFactory1* factory)
{
    ComPtr<IDXGIAdapter1> adapter;
    if (!factory) return adapter;
    const HRESULT result = factory->EnumAdapters1(0, &adapter);
    if (result == DXGI_ERROR_NOT_FOUND) {
        CLOUD_ASSERT_NONTERMINATING(L"EnumAdapters1 failed: 0x%08x with gpu %d", static_cast<unsigned>(result), 0);
        adapter.Reset();
    }
    return adapter;
}

bool CreateDeviceOnAdapter(IDXGIAdapter1* adapter, ComPtr<ID3D11Device>& device, ComPtr<ID3D11DeviceContext>& context)
{
    static const auto create = SystemFunction<PFN_D3D11_CREATE_DEVICE>("\\d3d11.dll", "D3D11CreateDevice");
    constexpr D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_9_3};
    // An adapter given needs the unknown driver type.
    const HRESULT result =
        create ? create(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels,
                        static_cast<UINT>(std::size(levels)), D3D11_SDK_VERSION, &device, nullptr, &context)
               : E_NOINTERFACE;
    if (FAILED(result) || !device || !context) {
        CLOUD_ASSERT_NONTERMINATING(L"D3D11CreateDevice failed: 0x%08x", static_cast<unsigned>(result));
        device.Reset();
        context.Reset();
        return false;
    }
    return true;
}

bool CreateReplayDevice(ComPtr<ID3D11Device>& device, ComPtr<ID3D11DeviceContext>& context)
{
    ComPtr<IDXGIFactory1> factory = CreateDxgiFactory();
    ComPtr<IDXGIAdapter1> adapter = GetFirstAdapter(factory.Get());
    return adapter && CreateDeviceOnAdapter(adapter.Get(), device, context);
}

DXGI_FORMAT ToSrgbFormat(DXGI_FORMAT format)
{
    if (format == DXGI_FORMAT_B8G8R8A8_TYPELESS) CLOUD_ASSERT_NONTERMINATING(L"Renderer_Color_Format_Invalid");
    for (const SrgbPair& pair : SrgbPairs) {
        if (format == pair.srgb) return format;
        if (format == pair.partner) return pair.srgb;
    }
    return DXGI_FORMAT_UNKNOWN;
}

}  // namespace tevra
