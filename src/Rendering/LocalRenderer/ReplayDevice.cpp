#include "Rendering/LocalRenderer/ReplayDevice.h"

#include "Common/Utility/CloudAssert.h"

#include <dxgi.h>

#include <string>

namespace tevra::local {

namespace {

// The system folder's library of that name, loaded once for the life of the process.
HMODULE LoadSystemLibrary(const char* name)
{
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::string path = std::string(folder, length) + "\\" + name;
    return LoadLibraryA(path.c_str());
}

template <typename Function>
Function SystemFunction(const char* library, const char* name)
{
    HMODULE module = LoadSystemLibrary(library);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

bool CreateReplayDevice(Microsoft::WRL::ComPtr<ID3D11Device>& device,
                        Microsoft::WRL::ComPtr<ID3D11DeviceContext>& immediateContext)
{
    using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);
    auto createFactory = SystemFunction<CreateFactory>("dxgi.dll", "CreateDXGIFactory1");
    Microsoft::WRL::ComPtr<IDXGIFactory1> factory;
    HRESULT result = createFactory ? createFactory(IID_PPV_ARGS(&factory)) : E_FAIL;
    if (FAILED(result) || !factory) {
        CLOUD_ASSERT_NONTERMINATING(L"");
        return false;
    }
    Microsoft::WRL::ComPtr<IDXGIAdapter1> adapter;
    result = factory->EnumAdapters1(0, &adapter);
    if (result == DXGI_ERROR_NOT_FOUND || !adapter) {
        CLOUD_ASSERT_NONTERMINATING(L"EnumAdapters1 failed: 0x%08x with gpu %d", static_cast<unsigned>(result), 0);
        return false;
    }
    auto createDevice = SystemFunction<PFN_D3D11_CREATE_DEVICE>("d3d11.dll", "D3D11CreateDevice");
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_9_3};
    result = createDevice
                 ? createDevice(adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                levels, ARRAYSIZE(levels), D3D11_SDK_VERSION, &device, nullptr, &immediateContext)
                 : E_FAIL;
    if (FAILED(result) || !device || !immediateContext) {
        CLOUD_ASSERT_NONTERMINATING(L"D3D11CreateDevice failed: 0x%08x", static_cast<unsigned>(result));
        device.Reset();
        immediateContext.Reset();
        return false;
    }
    return true;
}

}  // namespace tevra::local
