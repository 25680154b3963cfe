// A stand-in game for the DXGI tests: it loads a library (the built one, or the system's dxgi.dll to compare), makes
// a factory through the named export, walks adapters, outputs and modes, and prints every answer as "key: value".
//
//   DxgiClient LIBRARY EXPORT SCENARIO
//
// Scenarios: "walk" makes no call that the library may report; "reports" makes the calls that it reports, one each;
// "markers" counts the D3DPERF event depth.

#include "Support/ChildGame.h"

#include <windows.h>

#include <dxgi1_2.h>

#include <d3d11.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using tests::PrintLine;

using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);

std::string Narrow(const wchar_t* text)
{
    // One byte is held back from the call and the buffer starts zeroed, so the text stays
    // terminated even when 255 bytes are not enough.
    char narrow[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof(narrow) - 1, nullptr, nullptr);
    return narrow;
}

unsigned Hr(HRESULT hr)
{
    return static_cast<unsigned>(hr);
}

// QueryInterface for id: its result, whether it answered the object itself, and the count after giving it back.
template <typename Object>
void Query(const char* name, Object* object, REFIID id)
{
    // An address that is neither null nor an object's, so the output can tell apart three
    // outcomes: replaced by an object, set to null, and left untouched.
    void* sentinel = reinterpret_cast<void*>(0x1234);
    void* found = sentinel;
    HRESULT hr = object->QueryInterface(id, &found);
    ULONG left = 0;
    // Release answers the count that remains, so left shows the references held apart from this
    // query's own; it stays 0 when the query fails.
    if (SUCCEEDED(hr) && found) left = static_cast<IUnknown*>(found)->Release();
    PrintLine("qi %s: %08x self=%d untouched=%d left=%lu", name, Hr(hr), found == static_cast<void*>(object),
              found == sentinel, left);
}

void PrintModes(const char* name, IDXGIOutput* output, DXGI_FORMAT format, UINT capacity)
{
    DXGI_MODE_DESC modes[100] = {};
    // Goes in as the room in the array and comes out as the call sets it; capacity must stay
    // within the 100 entries above.
    UINT count = capacity;
    HRESULT hr = output->GetDisplayModeList(format, 0, &count, modes);
    std::string sizes;
    // The sizes come from the array rather than from count, up to the first entry still zero. So a
    // call that refuses for want of room still shows which entries it wrote.
    for (UINT i = 0; i < capacity && i < 100 && modes[i].Width; ++i) {
        sizes += " " + std::to_string(modes[i].Width) + "x" + std::to_string(modes[i].Height);
    }
    PrintLine("modes %s: %08x count=%u%s", name, Hr(hr), count, sizes.c_str());
}

void Walk(CreateFactory create)
{
    IDXGIFactory1* factory = nullptr;
    HRESULT hr = create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory));
    PrintLine("factory: %08x", Hr(hr));
    if (!factory) return;
    Query("factory IUnknown", factory, __uuidof(IUnknown));
    Query("factory IDXGIObject", factory, __uuidof(IDXGIObject));
    Query("factory IDXGIFactory", factory, __uuidof(IDXGIFactory));
    Query("factory IDXGIFactory1", factory, __uuidof(IDXGIFactory1));

    IDXGIAdapter1* adapter = nullptr;
    IDXGIAdapter1* second = nullptr;
    // Starts non-null, so null=1 proves that the call itself cleared the pointer.
    IDXGIAdapter* past = reinterpret_cast<IDXGIAdapter*>(0x1234);
    PrintLine("enum adapters 0: %08x", Hr(factory->EnumAdapters1(0, &adapter)));
    hr = factory->EnumAdapters(1, &past);
    PrintLine("enum adapters 1: %08x null=%d", Hr(hr), past == nullptr);
    // Index 0 once more, to see whether repeated enumeration hands out one object or a new one
    // each time.
    factory->EnumAdapters1(0, &second);
    PrintLine("adapters differ: %d", adapter != second);
    if (second) second->Release();
    if (!adapter) return;
    Query("adapter IUnknown", adapter, __uuidof(IUnknown));
    Query("adapter IDXGIAdapter", adapter, __uuidof(IDXGIAdapter));
    Query("adapter IDXGIAdapter1", adapter, __uuidof(IDXGIAdapter1));

    DXGI_ADAPTER_DESC1 desc = {};
    hr = adapter->GetDesc1(&desc);
    PrintLine(
        "adapter desc1: %08x '%s' vendor=%x device=%x subsys=%x revision=%x dedicated=%llu shared=%llu luid=%lu/%ld "
        "flags=%u",
        Hr(hr), Narrow(desc.Description).c_str(), desc.VendorId, desc.DeviceId, desc.SubSysId, desc.Revision,
        static_cast<unsigned long long>(desc.DedicatedVideoMemory),
        static_cast<unsigned long long>(desc.SharedSystemMemory), desc.AdapterLuid.LowPart, desc.AdapterLuid.HighPart,
        desc.Flags);
    IDXGIFactory* parent = nullptr;
    hr = adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&parent));
    PrintLine("adapter parent: %08x", Hr(hr));
    // GetParent hands over a reference; kept, it would raise the factory count printed at the end.
    if (parent) parent->Release();

    IDXGIOutput* output = nullptr;
    IDXGIOutput* pastOutput = reinterpret_cast<IDXGIOutput*>(0x1234);
    PrintLine("enum outputs 0: %08x", Hr(adapter->EnumOutputs(0, &output)));
    hr = adapter->EnumOutputs(1, &pastOutput);
    PrintLine("enum outputs 1: %08x null=%d", Hr(hr), pastOutput == nullptr);
    if (output) {
        DXGI_OUTPUT_DESC outputDesc = {};
        hr = output->GetDesc(&outputDesc);
        const RECT& r = outputDesc.DesktopCoordinates;
        PrintLine("output desc: %08x '%s' desktop=%ld,%ld,%ld,%ld attached=%d rotation=%d", Hr(hr),
                  Narrow(outputDesc.DeviceName).c_str(), r.left, r.top, r.right, r.bottom, outputDesc.AttachedToDesktop,
                  outputDesc.Rotation);
        UINT count = 0;
        // With no array the call only counts modes; with one, count is its capacity on entry.
        hr = output->GetDisplayModeList(DXGI_FORMAT_B8G8R8A8_UNORM, 0, &count, nullptr);
        PrintLine("mode count bgra: %08x nonzero=%d", Hr(hr), count > 0);
        PrintLine("mode count bgra is: %u", count);
        // Cleared before the next call, so that one which leaves count alone prints 0 and not the
        // previous answer.
        count = 0;
        output->GetDisplayModeList(DXGI_FORMAT_UNKNOWN, 0, &count, nullptr);
        PrintLine("mode count any: %u", count);
        count = 0;
        output->GetDisplayModeList(DXGI_FORMAT_R32_FLOAT, 0, &count, nullptr);
        PrintLine("mode count r32: %u", count);
        PrintModes("bgra 12", output, DXGI_FORMAT_B8G8R8A8_UNORM, 12);
        PrintModes("bgra 5", output, DXGI_FORMAT_B8G8R8A8_UNORM, 5);
        PrintModes("bgra 20", output, DXGI_FORMAT_B8G8R8A8_UNORM, 20);
        PrintModes("r32 20", output, DXGI_FORMAT_R32_FLOAT, 20);
        // Zeroed, so if fewer than 84 modes are written the last entry prints as 0x0.
        DXGI_MODE_DESC all[84] = {};
        count = 84;
        hr = output->GetDisplayModeList(DXGI_FORMAT_UNKNOWN, 0, &count, all);
        PrintLine("modes any 84: %08x count=%u first=%ux%u/%d last=%ux%u/%d rate=%u/%u scanline=%d scaling=%d", Hr(hr),
                  count, all[0].Width, all[0].Height, all[0].Format, all[83].Width, all[83].Height, all[83].Format,
                  all[83].RefreshRate.Numerator, all[83].RefreshRate.Denominator, all[83].ScanlineOrdering,
                  all[83].Scaling);
        // The scanline order and scaling left out are zero, which DXGI takes as unspecified. The
        // format is given because no device is passed below, and without one
        // FindClosestMatchingMode needs a known format.
        DXGI_MODE_DESC wanted = {1300, 740, {75, 1}, DXGI_FORMAT_R8G8B8A8_UNORM};
        DXGI_MODE_DESC closest = {};
        hr = output->FindClosestMatchingMode(&wanted, &closest, nullptr);
        PrintLine("closest: %08x %ux%u rate=%u", Hr(hr), closest.Width, closest.Height, closest.RefreshRate.Numerator);
        IDXGIAdapter* outputParent = nullptr;
        hr = output->GetParent(__uuidof(IDXGIAdapter), reinterpret_cast<void**>(&outputParent));
        PrintLine("output parent: %08x", Hr(hr));
        if (outputParent) outputParent->Release();
        // An object held by output alone would print 2 1 0. The second Release gives up the
        // reference from EnumOutputs, so output must not be used after it.
        ULONG added = output->AddRef();
        ULONG once = output->Release();
        ULONG twice = output->Release();
        PrintLine("output refs: %lu %lu %lu", added, once, twice);
    }
    // The queries, second and outputParent have given theirs back by now, so a number above 0
    // points to a reference held elsewhere.
    PrintLine("adapter release: %lu", adapter->Release());
    PrintLine("factory release: %lu", factory->Release());

    void* sentinel = reinterpret_cast<void*>(0x1234);
    void* other = sentinel;
    // Asked only after the first factory is released, with the sentinel again to show whether a
    // refused request writes to the pointer.
    hr = create(__uuidof(IDXGIFactory2), &other);
    PrintLine("factory for IDXGIFactory2: %08x untouched=%d", Hr(hr), other == sentinel);
    if (hr == S_OK && other) static_cast<IUnknown*>(other)->Release();
}

// One reported call after another: each result is printed, the test counts the reports.
void Reports(CreateFactory create, HMODULE library)
{
    IDXGIFactory1* factory = nullptr;
    create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory));
    Query("factory IDXGIFactory2", factory, __uuidof(IDXGIFactory2));
    // Fixed text rather than a count: it marks the point up to which no report is expected.
    PrintLine("reported so far: 0");
    Query("factory ID3D11Device", factory, __uuidof(ID3D11Device));
    IDXGIAdapter1* adapter = nullptr;
    factory->EnumAdapters1(0, &adapter);
    Query("adapter IDXGIOutput", adapter, __uuidof(IDXGIOutput));
    void* parent = reinterpret_cast<void*>(0x1234);
    HRESULT hr = adapter->GetParent(__uuidof(IDXGIFactory1), &parent);
    PrintLine("adapter parent IDXGIFactory1: %08x null=%d", Hr(hr), parent == nullptr);
    // Restored because the call before may have cleared it, and null=1 would then prove nothing.
    parent = reinterpret_cast<void*>(0x1234);
    hr = factory->GetParent(__uuidof(IUnknown), &parent);
    PrintLine("factory parent: %08x null=%d", Hr(hr), parent == nullptr);
    IDXGIOutput* output = nullptr;
    adapter->EnumOutputs(0, &output);
    Query("output IDXGIAdapter", output, __uuidof(IDXGIAdapter));
    PrintLine("wait for vblank: %08x", Hr(output->WaitForVBlank()));
    // The parameter list has to match the export exactly: in a 32-bit build a WINAPI function pops
    // its own arguments, so a wrong count would unbalance the stack.
    auto createDevice =
        reinterpret_cast<HRESULT(WINAPI*)(HMODULE, IDXGIFactory*, IDXGIAdapter*, UINT, const void*, UINT, void**)>(
            reinterpret_cast<void*>(GetProcAddress(library, "CloudDXGID3D10CreateDevice")));
    void* device = reinterpret_cast<void*>(0x1234);
    hr = createDevice(nullptr, nullptr, nullptr, 0, nullptr, 0, &device);
    PrintLine("d3d10 device: %08x null=%d", Hr(hr), device == nullptr);
    auto layeredSize = reinterpret_cast<SIZE_T(WINAPI*)(const void*, UINT)>(
        reinterpret_cast<void*>(GetProcAddress(library, "CloudDXGID3D10GetLayeredDeviceSize")));
    // SIZE_T has 32 bits in a 32-bit build, so the cast makes the argument fit %llu in both.
    PrintLine("layered size: %llu", static_cast<unsigned long long>(layeredSize(nullptr, 0)));
    output->Release();
    adapter->Release();
    factory->Release();
}

void Markers(HMODULE library)
{
    auto begin = reinterpret_cast<int(WINAPI*)(DWORD, LPCWSTR)>(
        reinterpret_cast<void*>(GetProcAddress(library, "CloudD3DPERF_BeginEvent")));
    auto end =
        reinterpret_cast<int(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(library, "CloudD3DPERF_EndEvent")));
    // Separate statements fix the order. As arguments of PrintLine the four calls could run in any
    // order, and the depths would mean nothing.
    int first = begin(0, L"outer");
    int second = begin(0, L"inner");
    int third = end();
    int fourth = end();
    PrintLine("markers: %d %d %d %d", first, second, third, fourth);
}

}  // namespace

// Exit codes name the step that failed: 2 for missing arguments, 3 for the library, 4 for the
// export. 0 says only that the run reached its end; results are in the printed lines, and an
// unknown scenario prints just the last one.
int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) return 2;
    HMODULE library = LoadLibraryW(argv[1]);
    if (!library) return 3;
    std::string exportName = Narrow(argv[2]);
    auto create = reinterpret_cast<CreateFactory>(reinterpret_cast<void*>(GetProcAddress(library, exportName.c_str())));
    if (!create) return 4;
    std::wstring scenario = argv[3];
    if (scenario == L"walk") Walk(create);
    if (scenario == L"reports") Reports(create, library);
    if (scenario == L"markers") Markers(library);
    // Comes last, so its absence tells that a scenario broke off midway.
    PrintLine("done");
    return 0;
}
