/*
 * Implements the Direct3D 9 object that a game creates first: it describes the adapter and makes
 * devices. Most questions are answered from the fixed tables, whatever adapter or device type is
 * asked for, while a few go to the system's own Direct3D object. Create builds the object and
 * loads that system object before handing anything out. The system object may be absent without
 * Create failing, so each method that forwards to it tests for it first. Lifetime follows the COM
 * reference count, and the last Release deletes the object.
 */
#include "Rendering/D3D9/Direct3D/CloudDirect3D9.h"

#include "Common/Utility/DebugPrint.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Direct3D/AdapterTables.h"

#include <new>

namespace tevra {

namespace {

using Direct3DCreate9Function = IDirect3D9*(WINAPI*)(UINT);
using Direct3DCreate9ExFunction = HRESULT(WINAPI*)(UINT, IDirect3D9Ex**);

constexpr HRESULT UnfinishedEnumeration = S_FALSE;

// Another adapter or device type is a legal question: it is noted and answered as for the one adapter.
void NoteAdapter(UINT adapter, const char* method)
{
    // Only prints: the caller carries on with its answer, and nothing is refused here.
    if (adapter != 0) DebugPrint("Direct3D 9: %s for adapter %u answers for adapter 0.\n", method, adapter);
}

void NoteAdapterAndType(UINT adapter, D3DDEVTYPE type, const char* method)
{
    NoteAdapter(adapter, method);
    if (type != D3DDEVTYPE_HAL) DebugPrint("Direct3D 9: %s for device type %d answers for HAL.\n", method, type);
}

// Puts the first character in the lowest byte, as Direct3D 9 does for its format codes: 'I', 'N',
// 'T', 'Z' gives 0x5A544E49.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(a) | (static_cast<uint32_t>(b) << 8) | (static_cast<uint32_t>(c) << 16) |
           (static_cast<uint32_t>(d) << 24);
}

}  // namespace

// Needs a non-null out pointer, which stays null on every failure.
HRESULT CloudDirect3D9::Create(UINT sdkVersion, bool extended, CloudDirect3D9** out)
{
    *out = nullptr;
    auto* made = new (std::nothrow) CloudDirect3D9(extended);
    if (!made) return E_OUTOFMEMORY;
    HRESULT result = made->LoadSystemObject(sdkVersion);
    if (FAILED(result)) {
        // Going through Release runs the destructor, which also unloads a library that
        // LoadSystemObject had already loaded.
        made->Release();
        return result;
    }
    *out = made;
    return S_OK;
}

CloudDirect3D9::~CloudDirect3D9()
{
    // Both references must go before the library is unloaded, because the code behind their
    // Release lives in it.
    systemEx.Reset();
    system.Reset();
    if (systemLibrary) FreeLibrary(systemLibrary);
}

// The system's own library, by full path, so that a forwarding d3d9 beside the game is not loaded again.
HRESULT CloudDirect3D9::LoadSystemObject(UINT sdkVersion)
{
    wchar_t path[MAX_PATH];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    constexpr wchar_t name[] = L"\\d3d9.dll";
    // On success the length leaves out the terminator, while std::size(name) includes it: 19
    // characters of directory and 10 of name need 29. A buffer that is too small yields a length
    // above MAX_PATH and also ends here. The result is still S_OK, as the tables work without the
    // system object.
    if (length == 0 || length + std::size(name) > MAX_PATH) return S_OK;
    for (size_t i = 0; i < std::size(name); ++i) path[length + i] = name[i];
    systemLibrary = LoadLibraryW(path);
    if (!systemLibrary) return S_OK;
    if (extended) {
        auto create = reinterpret_cast<Direct3DCreate9ExFunction>(
            reinterpret_cast<void*>(GetProcAddress(systemLibrary, "Direct3DCreate9Ex")));
        // A missing export is tolerated like a missing library, but an export that fails makes
        // Create fail.
        if (!create) return S_OK;
        HRESULT result = create(sdkVersion, systemEx.GetAddressOf());
        if (FAILED(result)) return result;
        // IDirect3D9Ex derives from IDirect3D9, so one object serves both members, and code that
        // needs only the base interface can use system in either mode.
        system = systemEx;
        return S_OK;
    }
    auto create = reinterpret_cast<Direct3DCreate9Function>(
        reinterpret_cast<void*>(GetProcAddress(systemLibrary, "Direct3DCreate9")));
    if (!create) return S_OK;
    // Attach takes over the reference that the function returns; an assignment would add a second
    // one, and the object would never be freed.
    system.Attach(create(sdkVersion));
    return system ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3D9::QueryInterface(REFIID interfaceId, void** out)
{
    if (!out) return E_POINTER;
    // The extended interface is granted only to an object created as extended, although the class
    // implements it in both cases.
    if (interfaceId == __uuidof(IUnknown) || interfaceId == __uuidof(IDirect3D9) ||
        (extended && interfaceId == __uuidof(IDirect3D9Ex))) {
        AddRef();
        *out = static_cast<IDirect3D9Ex*>(this);
        return S_OK;
    }
    return E_NOTIMPL;
}

ULONG CloudDirect3D9::AddRef()
{
    // Relaxed order is enough, because a caller that adds a reference already holds one and
    // nothing is published here.
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG CloudDirect3D9::Release()
{
    // The ordering lets the thread that drops the last reference see the other threads' earlier
    // writes before it deletes. The count is kept in a local because no member may be read after
    // the delete.
    ULONG left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT CloudDirect3D9::RegisterSoftwareDevice(void*)
{
    DebugPrint("Direct3D 9: RegisterSoftwareDevice is not supported.\n");
    return E_NOTIMPL;
}

UINT CloudDirect3D9::GetAdapterCount()
{
    return 1;
}

HRESULT CloudDirect3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* out)
{
    NoteAdapter(adapter, "GetAdapterIdentifier");
    if (!out) return D3DERR_INVALIDCALL;
    *out = AdapterIdentifier();
    return S_OK;
}

// A format without modes gives 0 rather than an error. D3DFMT_X8R8G8B8 gives 11.
UINT CloudDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    NoteAdapter(adapter, "GetAdapterModeCount");
    UINT count = 0;
    for (const D3DDISPLAYMODE& mode : DisplayModes())
        if (mode.Format == format) ++count;
    return count;
}

HRESULT CloudDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* out)
{
    NoteAdapter(adapter, "EnumAdapterModes");
    if (!out) return D3DERR_INVALIDCALL;
    UINT seen = 0;
    for (const D3DDISPLAYMODE& mode : DisplayModes()) {
        if (mode.Format != format) continue;
        // The index counts only modes of the requested format. For D3DFMT_R5G6B5 and index 1, the
        // eleven 32-bit modes are skipped, 640 by 480 is number 0 and 800 by 600 is returned.
        if (seen++ == index) {
            *out = mode;
            return S_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT CloudDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out)
{
    NoteAdapter(adapter, "GetAdapterDisplayMode");
    if (!out) return D3DERR_INVALIDCALL;
    *out = CurrentDisplayMode();
    return S_OK;
}

HRESULT CloudDirect3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                        D3DFORMAT backBufferFormat, BOOL windowed)
{
    NoteAdapterAndType(adapter, type, "CheckDeviceType");
    uint32_t adapterIndex = AdapterFormatIndex(adapterFormat);
    uint32_t backBufferIndex = FormatIndex(backBufferFormat);
    // Also keeps the shift below within the positions of Formats.
    if (adapterIndex >= AdapterFormatCount || backBufferIndex >= FormatCount) return D3DERR_NOTAVAILABLE;
    uint64_t mask = BackBufferSupport(adapterIndex, windowed != 0);
    // For a D3DFMT_X8R8G8B8 adapter and a D3DFMT_R5G6B5 back buffer, the windowed mask 0x801E has
    // bit 3 set and the answer is yes; the full-screen mask 6 does not, so it is refused.
    return (mask >> backBufferIndex) & 1 ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CloudDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                          D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    NoteAdapterAndType(adapter, type, "CheckDeviceFormat");
    uint32_t code = static_cast<uint32_t>(checkFormat);
    // Tested before the tables, which don't list these codes and would refuse them. S_FALSE passes
    // a SUCCEEDED test but is not equal to D3D_OK.
    if (code == FourCC('I', 'N', 'T', 'Z') || code == FourCC('A', 'T', 'O', 'C') || code == FourCC('N', 'U', 'L', 'L'))
        return S_FALSE;
    uint32_t adapterIndex = AdapterFormatIndex(adapterFormat);
    uint32_t formatIndex = FormatIndex(checkFormat);
    uint32_t typeIndex = ResourceTypeIndex(resourceType);
    if (adapterIndex >= AdapterFormatCount || formatIndex >= FormatCount || typeIndex >= ResourceTypeCount)
        return D3DERR_NOTAVAILABLE;
    uint16_t mask = FormatSupport(formatIndex, typeIndex);
    // Without flags the loop below would have nothing to test and would accept every known format,
    // so bit 0 decides.
    if (usage == 0) return (mask & 1) ? S_OK : D3DERR_NOTAVAILABLE;
    // Takes the usage apart one flag at a time, and every flag must be supported. Render target
    // with dynamic on a D3DFMT_D24S8 surface fails at the first flag, since 0x152D lacks bit 1. A
    // flag that the tables don't know maps to bit 13, which no mask has.
    for (uint32_t bit = 0; bit < 32; ++bit) {
        DWORD flag = usage & (DWORD{1} << bit);
        if (!flag) continue;
        if (!((mask >> UsageBit(flag)) & 1)) return D3DERR_NOTAVAILABLE;
    }
    return S_OK;
}

HRESULT CloudDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL,
                                                   D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels)
{
    NoteAdapterAndType(adapter, type, "CheckDeviceMultiSampleType");
    uint32_t formatIndex = FormatIndex(surfaceFormat);
    if (formatIndex >= FormatCount) return D3DERR_NOTAVAILABLE;
    uint32_t levels = MultisampleQualityLevels(formatIndex, multiSample);
    if (levels == 0xFFFF) {
        // The output is filled on refusal too, with 1 in place of the internal marker.
        if (qualityLevels) *qualityLevels = 1;
        return D3DERR_NOTAVAILABLE;
    }
    if (qualityLevels) *qualityLevels = levels;
    return S_OK;
}

HRESULT CloudDirect3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                               D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    NoteAdapterAndType(adapter, type, "CheckDepthStencilMatch");
    // The tables hold no pairs of render target and depth formats, so this question goes to the
    // system, with the caller's own adapter and type.
    if (!system) return D3DERR_NOTAVAILABLE;
    return system->CheckDepthStencilMatch(adapter, type, adapterFormat, renderTargetFormat, depthStencilFormat);
}

HRESULT CloudDirect3D9::CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT sourceFormat,
                                                    D3DFORMAT targetFormat)
{
    NoteAdapterAndType(adapter, type, "CheckDeviceFormatConversion");
    uint32_t source = FormatIndex(sourceFormat);
    uint32_t target = FormatIndex(targetFormat);
    if (source >= FormatCount || target >= FormatCount) return D3DERR_NOTAVAILABLE;
    // The direction matters: D3DFMT_YUY2 to D3DFMT_X8R8G8B8 is accepted, the reverse is not. A
    // format always converts to itself.
    return (ConversionTargets(source) >> target) & 1 ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CloudDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    NoteAdapterAndType(adapter, type, "GetDeviceCaps");
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = DeviceCaps();
    return S_OK;
}

HMONITOR CloudDirect3D9::GetAdapterMonitor(UINT adapter)
{
    NoteAdapter(adapter, "GetAdapterMonitor");
    return MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTOPRIMARY);
}

// Shared end of CreateDevice and CreateDeviceEx, which differ here only in the extended flag. Both
// test out before calling, as it is written without a check. The creation record carries this
// object along with the game's arguments.
HRESULT CloudDirect3D9::BuildDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                    D3DPRESENT_PARAMETERS* parameters, bool extendedDevice, IDirect3DDevice9Ex** out)
{
    *out = nullptr;
    CloudDirect3DDevice9* device = nullptr;
    DeviceCreation creation{this, adapter, type, focusWindow, behaviorFlags, extendedDevice};
    HRESULT result = CloudDirect3DDevice9::Create(creation, parameters, &device);
    if (SUCCEEDED(result)) *out = device;
    return result;
}

HRESULT CloudDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                     D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** out)
{
    NoteAdapterAndType(adapter, type, "CreateDevice");
    if (!out) return D3DERR_INVALIDCALL;
    // A separate variable of the extended type is needed, because a pointer to a base interface
    // pointer can't stand in for one to the derived type. It is copied out on failure too, so the
    // game then gets null.
    IDirect3DDevice9Ex* device = nullptr;
    HRESULT result = BuildDevice(adapter, type, focusWindow, behaviorFlags, parameters, false, &device);
    *out = device;
    return result;
}

UINT CloudDirect3D9::GetAdapterModeCountEx(UINT adapter, const D3DDISPLAYMODEFILTER*)
{
    DebugPrint("Direct3D 9: GetAdapterModeCountEx for adapter %u answers 1.\n", adapter);
    return 1;
}

HRESULT CloudDirect3D9::EnumAdapterModesEx(UINT adapter, const D3DDISPLAYMODEFILTER* filter, UINT mode,
                                           D3DDISPLAYMODEEX* out)
{
    DebugPrint("Direct3D 9: EnumAdapterModesEx goes to the system.\n");
    // Set only for an extended object whose system library and export were found; otherwise there
    // is nothing to ask.
    if (!systemEx) return D3DERR_NOTAVAILABLE;
    return systemEx->EnumAdapterModesEx(adapter, filter, mode, out);
}

HRESULT CloudDirect3D9::GetAdapterDisplayModeEx(UINT adapter, D3DDISPLAYMODEEX* mode, D3DDISPLAYROTATION* rotation)
{
    DebugPrint("Direct3D 9: GetAdapterDisplayModeEx goes to the system.\n");
    if (!systemEx) return D3DERR_NOTAVAILABLE;
    return systemEx->GetAdapterDisplayModeEx(adapter, mode, rotation);
}

// The full-screen display mode is accepted but not used; the device is built from the presentation
// parameters alone.
HRESULT CloudDirect3D9::CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                       D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX*, IDirect3DDevice9Ex** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    return BuildDevice(adapter, type, focusWindow, behaviorFlags, parameters, true, out);
}

HRESULT CloudDirect3D9::GetAdapterLUID(UINT adapter, LUID* luid)
{
    DebugPrint("Direct3D 9: GetAdapterLUID goes to the system.\n");
    // The identifier comes from the system's adapter and not from the fixed tables, so without the
    // system object there is no answer.
    if (!systemEx) return D3DERR_NOTAVAILABLE;
    return systemEx->GetAdapterLUID(adapter, luid);
}

}  // namespace tevra
