// A small Direct3D 9 game for real-process tests: it reaches the emulation through the library's exports, with the
// forwarding d3d11.dll of its folder under the library, and checks what it sees. Exit code 0 means all held; each
// failed check writes its line to the debugger and makes the exit code 1.
//   D3D9TestGame.exe <library path> first-picture [ex]
//   D3D9TestGame.exe <library path> legal-calls

#include <windows.h>

#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Microsoft::WRL::ComPtr;

// Counts over the whole process and is not reset; both scenarios turn any nonzero value into exit
// code 1.
int failures = 0;

// A failed check does not stop the scenario, so one run can report several. snprintf cuts a long
// text to fit the buffer and still ends it with a zero.
void Check(bool condition, const char* what)
{
    if (condition) return;
    ++failures;
    char line[256];
    std::snprintf(line, sizeof(line), "check failed: %s\n", what);
    OutputDebugStringA(line);
}

// Width and height are those of the client area, not of the outer window. FirstPicture depends on
// this, because its back buffer takes its size from the client area. The window is created without
// WS_VISIBLE and is not shown.
HWND MakeWindow(int width, int height)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"D3D9TestGame";
    RegisterClassW(&windowClass);
    RECT frame = {0, 0, width, height};
    // Grows the rectangle outwards by the borders and the title bar. Left and top become negative,
    // so the outer size has to be taken as right minus left and bottom minus top.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowExW(0, L"D3D9TestGame", L"D3D9 test game", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

using Create9 = IDirect3D9*(WINAPI*)(UINT);
using Create9Ex = HRESULT(WINAPI*)(UINT, IDirect3D9Ex**);
using CapturedFrame = int (*)(uint32_t*, uint32_t, uint32_t*, uint32_t*);

// Both entry points stay null when the module does not load, and one stays null when its export is
// absent; wmain tests both before a scenario may call them. The module is not freed, so the
// pointers hold until the process ends.
struct Library {
    HMODULE module = nullptr;
    Create9 create = nullptr;
    Create9Ex createEx = nullptr;
};

Library LoadLibraryUnderTest(const wchar_t* path)
{
    Library library;
    library.module = LoadLibraryW(path);
    if (!library.module) return library;
    library.create =
        reinterpret_cast<Create9>(reinterpret_cast<void*>(GetProcAddress(library.module, "CloudDirect3DCreate9")));
    library.createEx =
        reinterpret_cast<Create9Ex>(reinterpret_cast<void*>(GetProcAddress(library.module, "CloudDirect3DCreate9Ex")));
    return library;
}

// What the forwarding d3d11.dll copied from the last Present.
std::vector<uint32_t> LastFrame(uint32_t& width, uint32_t& height)
{
    // By full path: the forwarder has loaded the system's d3d11.dll beside itself under the same name.
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // Keeps the last backslash: C:\t\D3D9TestGame.exe becomes C:\t\, ready for the file name to be
    // appended.
    folder.resize(folder.find_last_of(L'\\') + 1);
    // GetModuleHandleW only finds a module that is already loaded. A null result therefore means
    // that the library under test did not bring the forwarder in, and loading it here would hide
    // that.
    HMODULE forwarder = GetModuleHandleW((folder + L"d3d11.dll").c_str());
    auto captured = reinterpret_cast<CapturedFrame>(
        reinterpret_cast<void*>(forwarder ? GetProcAddress(forwarder, "HarnessCapturedFrame") : nullptr));
    // Width and height keep what the caller put in them on this path. FirstPicture starts them at
    // zero, so its size check fails rather than reading stray values.
    if (!captured) {
        OutputDebugStringA("the forwarding d3d11.dll is not loaded\n");
        return {};
    }
    // Asks twice: the first call has no buffer and only learns the size, the second fills a vector
    // of that size. With no frame captured both sizes are 0, the vector is empty and nothing is
    // copied.
    if (captured(nullptr, 0, &width, &height) == 0) OutputDebugStringA("the forwarding d3d11.dll saw no Present\n");
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    captured(pixels.data(), static_cast<uint32_t>(pixels.size()), &width, &height);
    return pixels;
}

// Draws two colours, presents once and counts the pixels of each in the captured copy. The plain
// and the Ex path differ in creation and in the present call but must give the same picture.
// Returns 2 without a Direct3D object, 3 without a device, 1 after a failed check.
int FirstPicture(const Library& library, bool extended)
{
    HWND window = MakeWindow(1024, 768);
    ComPtr<IDirect3D9Ex> direct3D;
    if (extended) {
        Check(library.createEx(D3D_SDK_VERSION, nullptr) == E_POINTER, "a null out pointer is E_POINTER");
        Check(library.createEx(D3D_SDK_VERSION, &direct3D) == S_OK, "CloudDirect3DCreate9Ex");
    } else {
        // Attach takes over the reference that the create call returned; an assignment would add a
        // second one and leak the object. The cast holds only while the object behind the plain
        // pointer really implements IDirect3D9Ex.
        direct3D.Attach(static_cast<IDirect3D9Ex*>(library.create(D3D_SDK_VERSION)));
    }
    if (!direct3D) return 2;
    // Back buffer width, height, format and count stay zero, which leaves them to the device
    // creation. It must write its choices back into this structure, where the checks after
    // creation read them.
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    ComPtr<IDirect3DDevice9> device;
    HRESULT result = E_FAIL;
    if (extended) {
        ComPtr<IDirect3DDevice9Ex> made;
        result = direct3D->CreateDeviceEx(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                          nullptr, &made);
        device = made;
    } else {
        result = direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                        &device);
        ComPtr<IDirect3DDevice9Ex> ex;
        // Testing device first turns a failed creation into a failed check instead of a call
        // through null; the function then returns 3.
        Check(device && device.As(&ex) == E_NOTIMPL, "a plain device does not answer IDirect3DDevice9Ex");
    }
    if (FAILED(result)) return 3;
    Check(parameters.BackBufferWidth == 1024 && parameters.BackBufferHeight == 768, "back buffer of the client size");
    Check(parameters.BackBufferFormat == D3DFMT_X8R8G8B8 && parameters.BackBufferCount == 1, "format and count");
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    ComPtr<IDirect3DSurface9> backBuffer;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    // Right and bottom are exclusive, so the rectangle covers 100 x 50 = 5000 pixels, the count
    // expected for red below.
    RECT corner = {0, 0, 100, 50};
    device->ColorFill(backBuffer.Get(), &corner, 0xFFFF0000);
    if (extended) {
        ComPtr<IDirect3DDevice9Ex> ex;
        Check(device.As(&ex) == S_OK, "an Ex device answers IDirect3DDevice9Ex");
        if (ex) Check(ex->PresentEx(nullptr, nullptr, nullptr, nullptr, 0) == S_OK, "PresentEx");
    } else {
        Check(device->Present(nullptr, nullptr, nullptr, nullptr) == S_OK, "Present");
    }
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> frame = LastFrame(width, height);
    Check(width == 1024 && height == 768, "the presented frame has the swap chain's size");
    // A frame of another size has already failed the check above, and counting its pixels would
    // add only misleading failures.
    if (frame.size() == 1024u * 768u) {
        size_t red = 0, blue = 0;
        for (uint32_t pixel : frame) {
            // The mask drops the top byte, which an X8R8G8B8 back buffer leaves undefined. The
            // rest is compared as it lies in memory, with blue in the lowest byte, so a copy with
            // red and blue swapped would fail.
            if ((pixel & 0xFFFFFF) == 0xFF0000) ++red;
            if ((pixel & 0xFFFFFF) == 0x336699) ++blue;
        }
        Check(red == 5000, "the filled corner");
        // 786432 - 5000 = 781432. Together the two counts cover the whole frame, so a single pixel
        // of a third colour fails one of them.
        Check(blue == 1024u * 768u - 5000, "the cleared rest");
    }
    return failures ? 1 : 0;
}

// Calls that are legal for a game: none may make a report, which would end the game.
int LegalCalls(const Library& library)
{
    HWND window = MakeWindow(320, 240);
    ComPtr<IDirect3D9Ex> direct3D;
    if (library.createEx(D3D_SDK_VERSION, &direct3D) != S_OK) return 2;
    D3DADAPTER_IDENTIFIER9 identifier{};
    Check(direct3D->GetAdapterIdentifier(1, 0, &identifier) == S_OK, "another adapter is answered");
    D3DDISPLAYMODE mode{};
    // Mode indexes start at 0, so asking for 12 expects a list of at most twelve modes for this
    // format.
    Check(direct3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 12, &mode) == D3DERR_INVALIDCALL, "past the last mode");
    D3DCAPS9 caps{};
    Check(direct3D->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps) == S_OK, "another device type is answered");
    Check(direct3D->RegisterSoftwareDevice(nullptr) == E_NOTIMPL, "no software device");
    D3DDISPLAYMODEFILTER filter = {sizeof(filter), D3DFMT_X8R8G8B8, D3DSCANLINEORDERING_PROGRESSIVE};
    // The results of this and the next three queries are not checked; what counts is that they
    // return without a report, which the parent test counts.
    direct3D->GetAdapterModeCountEx(0, &filter);
    // The Ex structures carry their own size in the first member, which the caller fills in before
    // the call; the other members start at zero.
    D3DDISPLAYMODEEX modeEx = {sizeof(modeEx)};
    direct3D->EnumAdapterModesEx(0, &filter, 0, &modeEx);
    D3DDISPLAYROTATION rotation{};
    direct3D->GetAdapterDisplayModeEx(0, &modeEx, &rotation);
    LUID luid{};
    direct3D->GetAdapterLUID(0, &luid);

    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;  // and no focus window
    ComPtr<IDirect3DDevice9> device;
    if (FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MULTITHREADED, &parameters, &device)))
        return 3;
    ComPtr<IDirect3DSurface9> surface;
    device->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr);
    if (!surface) return 4;
    IUnknown* object = direct3D.Get();
    const GUID first = {1, 2, 3, {4}}, second = {5, 6, 7, {8}};
    // With D3DSPD_IUNKNOWN the pointer itself is the data, so object is passed and not its
    // address, and the size must be that of a pointer. The surface holds a reference to the object
    // for as long as the entry exists.
    Check(surface->SetPrivateData(first, object, sizeof(IUnknown*), D3DSPD_IUNKNOWN) == D3D_OK, "interface data");
    uint32_t value = 7;
    // Without the flag the argument is the address of bytes to copy, hence &value here.
    Check(surface->SetPrivateData(second, &value, sizeof(value), 0) == D3D_OK, "plain data");
    // The second entry stays attached, so the surface is later released while it still owns
    // private data.
    Check(surface->FreePrivateData(first) == D3D_OK, "freeing the first of two entries");
    device->SetFVF(0);
    device.Reset();  // the surface outlives the device
    D3DLOCKED_RECT locked{};
    Check(surface->LockRect(&locked, nullptr, 0) == D3D_OK, "a surface released after its device still locks");
    surface->UnlockRect();
    surface.Reset();
    return failures ? 1 : 0;
}

}  // namespace

// 100 means too few arguments, 101 a library or export that was not found, 102 an unknown
// scenario. They lie apart from the scenarios' own codes 0 to 4, so the exit code alone tells how
// far the run came.
int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return 100;
    Library library = LoadLibraryUnderTest(argv[1]);
    if (!library.create || !library.createEx) return 101;
    std::wstring scenario = argv[2];
    if (scenario == L"first-picture") return FirstPicture(library, argc > 3 && std::wstring(argv[3]) == L"ex");
    if (scenario == L"legal-calls") return LegalCalls(library);
    return 102;
}
