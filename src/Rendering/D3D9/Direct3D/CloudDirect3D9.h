/*
 * Stands in for the root object of Direct3D 9, through which a program asks about adapters and
 * creates devices. An object comes from Create alone, since the constructor is private, and it
 * lives as long as its reference count. Plain and extended objects share this one class and are
 * told apart by a flag fixed at construction. Behind the emulation sit counted pointers to the
 * system's interfaces and the handle of their library; the pointers can be null, so code that
 * forwards a question has to check them first.
 */
#pragma once
// The emulated IDirect3D9Ex: exactly one adapter with a fixed identity, modes, capabilities and format answers,
// and the factory of emulated devices. Four adapter questions go to the system's own Direct3D 9 object.

#include <windows.h>

#include <d3d9.h>
#include <wrl/client.h>

#include <atomic>

namespace tevra {

// The interface has no virtual destructor and this class keeps its own private, so an object can
// only be deleted from inside, as a CloudDirect3D9.
class CloudDirect3D9 final : public IDirect3D9Ex {
public:
    // A new object with one reference, or the failure of the system library's own creation.
    static HRESULT Create(UINT sdkVersion, bool extended, CloudDirect3D9** out);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* initialize) override;
    UINT STDMETHODCALLTYPE GetAdapterCount() override;
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* out) override;
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                              D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                                D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                                         BOOL windowed, D3DMULTISAMPLE_TYPE multiSample,
                                                         DWORD* qualityLevels) override;
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                     D3DFORMAT renderTargetFormat,
                                                     D3DFORMAT depthStencilFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT sourceFormat,
                                                          D3DFORMAT targetFormat) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT adapter) override;
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                           D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** out) override;
    UINT STDMETHODCALLTYPE GetAdapterModeCountEx(UINT adapter, const D3DDISPLAYMODEFILTER* filter) override;
    HRESULT STDMETHODCALLTYPE EnumAdapterModesEx(UINT adapter, const D3DDISPLAYMODEFILTER* filter, UINT mode,
                                                 D3DDISPLAYMODEEX* out) override;
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayModeEx(UINT adapter, D3DDISPLAYMODEEX* mode,
                                                      D3DDISPLAYROTATION* rotation) override;
    HRESULT STDMETHODCALLTYPE CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                             D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullScreenMode,
                                             IDirect3DDevice9Ex** out) override;
    HRESULT STDMETHODCALLTYPE GetAdapterLUID(UINT adapter, LUID* luid) override;

private:
    // Stores the flag and nothing else: the count already stands at 1, and the system pointers
    // stay null until LoadSystemObject has run.
    explicit CloudDirect3D9(bool extended) : extended(extended) {}
    ~CloudDirect3D9();
    // A copy would duplicate the reference count and the library handle, both of which belong to
    // one object.
    CloudDirect3D9(const CloudDirect3D9&) = delete;
    CloudDirect3D9& operator=(const CloudDirect3D9&) = delete;

    HRESULT LoadSystemObject(UINT sdkVersion);
    // Takes what CreateDevice and CreateDeviceEx have in common, with a flag in place of the two
    // interface types. It has no parameter for the full-screen mode, so that argument of
    // CreateDeviceEx does not reach it.
    HRESULT BuildDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                        D3DPRESENT_PARAMETERS* parameters, bool extendedDevice, IDirect3DDevice9Ex** out);

    // Devices on different threads change the count under different locks.
    std::atomic<ULONG> references{1};
    // The class implements IDirect3D9Ex either way, so this flag and not the type records which
    // kind was asked for.
    bool extended;
    Microsoft::WRL::ComPtr<IDirect3D9> system;      // null when the system library or its function is missing
    Microsoft::WRL::ComPtr<IDirect3D9Ex> systemEx;  // for an extended object
    // A plain handle that nothing frees by itself. The ComPtr members release their objects only
    // after the destructor's body has ended, so a body that frees the library has to reset them
    // first.
    HMODULE systemLibrary = nullptr;
};

}  // namespace tevra
