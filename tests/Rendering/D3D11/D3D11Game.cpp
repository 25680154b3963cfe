// A stand-in Direct3D 11 game for the device tests: it loads the built library, makes its device through the
// library's exports and runs one scenario, printing what it is answered as "key: value" lines. The records it causes
// are read by the scripted renderer on the other end of the session. At the end it waits for the named event that
// the test sets once the renderer holds what it needs, since nothing at exit waits for the sender.
//
//   D3D11Game SCENARIO EVENT

#include "Common/Utility/MurmurHash3.h"
#include "Support/ChildGame.h"

#include <windows.h>

#include <d3d11.h>
#include <dxgi.h>
#include <dxgi1_2.h>
#include <wrl/client.h>

#include <bit>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using tests::PrintLine;

using Microsoft::WRL::ComPtr;

using CreateDeviceAndSwapChain = HRESULT(WINAPI*)(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT,
                                                  const D3D_FEATURE_LEVEL*, UINT, UINT, const DXGI_SWAP_CHAIN_DESC*,
                                                  IDXGISwapChain**, ID3D11Device**, D3D_FEATURE_LEVEL*,
                                                  ID3D11DeviceContext**);
using CreateDevice = HRESULT(WINAPI*)(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT, const D3D_FEATURE_LEVEL*, UINT,
                                      UINT, ID3D11Device**, D3D_FEATURE_LEVEL*, ID3D11DeviceContext**);
using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);

// Set once in wmain before a scenario starts and not freed later. Export reads it, so an export
// can be looked up only after the library has loaded.
HMODULE Library = nullptr;

// HRESULT is a signed long, while the %08x in the printed lines takes an unsigned value. The cast
// keeps the bits, so E_FAIL prints as 80004005.
unsigned Hr(HRESULT hr)
{
    return static_cast<unsigned>(hr);
}

// Function must be a pointer type as large as what GetProcAddress returns, because bit_cast
// refuses to compile for another size. Callers invoke the result at once, without a test for null,
// so name must be one that the library exports.
template <typename Function>
Function Export(const char* name)
{
    return std::bit_cast<Function>(GetProcAddress(Library, name));
}

// A window whose client area is width x height.
HWND MakeWindow(int width, int height)
{
    // FirstFrame makes several windows, so this registration runs more than once. A later attempt
    // fails because the class already exists, which does no harm: the result is ignored and
    // CreateWindowW finds the class from the first call.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"D3D11Game";
    RegisterClassW(&windowClass);
    // AdjustWindowRect grows the rectangle outwards around the wanted client area, so left and top
    // become negative. The outer size is therefore right - left by bottom - top, not right by
    // bottom.
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowW(L"D3D11Game", L"D3D11Game", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                         frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance, nullptr);
}

// A width or height of 0 is passed on as it is, for the swap chain's creation to resolve. Fields
// not set here stay zero, among them the swap effect, whose zero value is
// DXGI_SWAP_EFFECT_DISCARD.
DXGI_SWAP_CHAIN_DESC SwapChainDesc(HWND window, UINT width, UINT height, UINT buffers)
{
    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferDesc.Width = width;
    desc.BufferDesc.Height = height;
    desc.BufferDesc.RefreshRate = {60, 1};
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = buffers;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    return desc;
}

// Owns one reference to each object of a MakeDevice call. Members are destroyed in reverse order,
// so the context goes first and the swap chain last. After a failed creation the pointers can be
// null, which is why the scenarios test one of them before going on.
struct Device {
    ComPtr<IDXGISwapChain> swapChain;
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

// Whether the window still has its minimise and maximise boxes, which the game window loses.
bool HasSizeBoxes(HWND window)
{
    // The two styles are tested together, so one remaining box is enough for true; a printed 0
    // means that both are gone.
    return (GetWindowLongPtrW(window, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
}

// The window's client area is 640 x 480 whatever is passed: width and height go only into the swap
// chain's description. Passing 0, 0 thus tests how the library finds the size from the window.
Device MakeDevice(UINT width = 640, UINT height = 480, HWND* window = nullptr)
{
    Device made;
    HWND output = MakeWindow(640, 480);
    // Handed out before the creation, so the caller has its window even when the device could not
    // be made.
    if (window) *window = output;
    DXGI_SWAP_CHAIN_DESC desc = SwapChainDesc(output, width, height, 1);
    // Starts at zero so that the line printed below has a defined level even if the call fails
    // without writing one.
    D3D_FEATURE_LEVEL level{};
    HRESULT hr = Export<CreateDeviceAndSwapChain>("CloudD3D11CreateDeviceAndSwapChain")(
        nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &desc, &made.swapChain,
        &made.device, &level, &made.context);
    PrintLine("create: %08x level=%x", Hr(hr), level);
    return made;
}

// Describes a default-usage texture for shader reading. A mips of 0 asks Direct3D for the full
// chain, so 16 x 8 gives 5 levels: 16, 8, 4, 2, 1. Callers that want a staging texture must also
// clear BindFlags, since a staging resource cannot be bound.
D3D11_TEXTURE2D_DESC Texture2D(UINT width, UINT height, DXGI_FORMAT format, UINT mips = 1, UINT arraySize = 1)
{
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mips;
    desc.ArraySize = arraySize;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    return desc;
}

// Byte i is seed + 7 * i, cut to 8 bits. Pattern(64, 1) starts 1, 8, 15 and ends with 1 + 441 =
// 442, stored as 186. As 7 is odd, 256 bytes in a row all differ, so a byte taken from a nearby
// wrong offset shows; after that the pattern repeats.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// The first frame, then a second swap chain through the factory for a window a little larger than 720p.
void FirstFrame()
{
    // A size of 0 is the window's client size.
    HWND gameWindow = nullptr;
    Device made = MakeDevice(0, 0, &gameWindow);
    if (!made.context) return;
    made.context->Draw(3, 0);
    // In DXGI the test flag asks for the status and shows nothing, so it is the plain Present
    // after it that ends the frame with the draw.
    made.swapChain->Present(0, DXGI_PRESENT_TEST);
    made.swapChain->Present(0, 0);

    ComPtr<IDXGIFactory1> factory;
    Export<CreateFactory>("CloudCreateDXGIFactory1")(IID_PPV_ARGS(&factory));
    HWND secondWindow = MakeWindow(1300, 740);
    // The creation receives this description by a writable pointer, and the size printed below is
    // read from it afterwards. It would still say 0x0 if the call did not fill in the size it
    // chose.
    DXGI_SWAP_CHAIN_DESC desc = SwapChainDesc(secondWindow, 0, 0, 2);
    ComPtr<IDXGISwapChain> second;
    HRESULT hr = factory->CreateSwapChain(made.device.Get(), &desc, &second);
    // Both windows are examined only after the second swap chain exists, so the line shows what
    // either creation did to its window's style.
    PrintLine("size boxes: game window %d, second window %d", HasSizeBoxes(gameWindow), HasSizeBoxes(secondWindow));
    PrintLine("factory swap chain: %08x %ux%u", Hr(hr), desc.BufferDesc.Width, desc.BufferDesc.Height);
    ComPtr<ID3D11Texture2D> back;
    // With two buffers, index 1 is the last valid one.
    second->GetBuffer(1, IID_PPV_ARGS(&back));
    // Zeroed first, so a buffer that could not be had prints as 0x0.
    D3D11_TEXTURE2D_DESC backDesc{};
    if (back) back->GetDesc(&backDesc);
    PrintLine("factory back buffer: %ux%u bind=%x", backDesc.Width, backDesc.Height, backDesc.BindFlags);
    // Index 2 is one past the end. Taking the address of a ComPtr first releases what it holds,
    // here buffer 1, so null=1 tells that the failed call handed nothing out, not that back was
    // empty from the start.
    HRESULT bad = second->GetBuffer(2, IID_PPV_ARGS(&back));
    PrintLine("bad buffer: %08x null=%d", Hr(bad), back == nullptr);
    ComPtr<IDXGISurface> surface;
    // Asks for a back buffer by its DXGI interface instead of the Direct3D one, to compare the
    // size and format it reports with those above.
    second->GetBuffer(0, IID_PPV_ARGS(&surface));
    DXGI_SURFACE_DESC surfaceDesc{};
    if (surface) surface->GetDesc(&surfaceDesc);
    PrintLine("back buffer surface: %ux%u format=%d", surfaceDesc.Width, surfaceDesc.Height, surfaceDesc.Format);
    second->Present(1, 0);
    // Same count and format, the window's size, new handles; the old buffers' handles follow at the next Present.
    HRESULT resized = second->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0);
    // ResizeBuffers does not touch the game's description, which still holds the values from the
    // creation, so it has to be read again from the swap chain.
    second->GetDesc(&desc);
    PrintLine("resized: %08x %ux%u buffers=%u format=%d", Hr(resized), desc.BufferDesc.Width, desc.BufferDesc.Height,
              desc.BufferCount, desc.BufferDesc.Format);
    // Six back buffers, of which the renderer learns four.
    DXGI_SWAP_CHAIN_DESC sixDesc = SwapChainDesc(MakeWindow(320, 200), 320, 200, 6);
    ComPtr<IDXGISwapChain> six;
    factory->CreateSwapChain(made.device.Get(), &sixDesc, &six);
    second->Present(0, 3);
}

// One creation of every kind, whose records the test reads.
void Creations()
{
    Device made = MakeDevice();
    ID3D11Device* device = made.device.Get();
    if (!device) return;
    // Holds a reference to what was created until the scenario returns, so that no release mixes
    // with the creations before the last Present. It is declared after made and so is emptied
    // before the device is let go.
    std::vector<ComPtr<IUnknown>> keep;
    // The creation runs while the arguments are evaluated, before this body. object is a
    // reference, so the body sees the pointer that the call has just written; a copy could still
    // hold the old value.
    auto hold = [&](auto*& object, HRESULT hr, const char* name) {
        PrintLine("%s: %08x", name, Hr(hr));
        keep.emplace_back();
        // Attach takes over the reference that the creation gave, without adding one. Clearing the
        // caller's pointer next lets the same variable serve another creation, as buffer and
        // texture do.
        keep.back().Attach(object);
        object = nullptr;
    };

    std::vector<uint8_t> bufferBytes = Pattern(64, 1);
    D3D11_BUFFER_DESC bufferDesc{64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA bufferData{bufferBytes.data(), 0, 0};
    ID3D11Buffer* buffer = nullptr;
    hold(buffer, device->CreateBuffer(&bufferDesc, &bufferData, &buffer), "buffer with data");
    // The description is the one used before; leaving out the data is the sole difference between
    // the two creations.
    hold(buffer, device->CreateBuffer(&bufferDesc, nullptr, &buffer), "buffer");

    // 3 x 2 pixels in rows 16 bytes apart: the record carries them packed, 12 bytes a row.
    std::vector<uint8_t> padded = Pattern(32, 50);
    D3D11_TEXTURE2D_DESC paddedDesc = Texture2D(3, 2, DXGI_FORMAT_R8G8B8A8_UNORM);
    // Row 1 starts at byte 16, so its first value is 50 + 16 * 7 = 162. Packed, it follows
    // directly on row 0's last byte, 50 + 11 * 7 = 127. A copy that ignored the pitch would put
    // byte 12, which is 134, there.
    D3D11_SUBRESOURCE_DATA paddedData{padded.data(), 16, 0};
    ID3D11Texture2D* texture = nullptr;
    hold(texture, device->CreateTexture2D(&paddedDesc, &paddedData, &texture), "padded texture");

    // A full chain of 9 levels in 2 slices.
    std::vector<uint8_t> level = Pattern(256 * 64 * 4, 9);
    // Direct3D wants one entry for each level of each slice, 9 * 2 = 18, with all levels of slice
    // 0 first. They share one block of 256 * 64 * 4 = 65536 bytes, enough for the largest level,
    // and keep its pitch of 1024 although the smaller levels use less of each row.
    std::vector<D3D11_SUBRESOURCE_DATA> chain(18, D3D11_SUBRESOURCE_DATA{level.data(), 256 * 4, 0});
    // The level count is given as 0, so the number of entries to read must be derived from the
    // size: 256 halves down to 1 in 9 levels.
    D3D11_TEXTURE2D_DESC chainDesc = Texture2D(256, 64, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 2);
    hold(texture, device->CreateTexture2D(&chainDesc, chain.data(), &texture), "chain texture");

    // This format has no pixel size, so the amount of initial data cannot be worked out from the
    // description.
    D3D11_TEXTURE2D_DESC unknownDesc = Texture2D(4, 4, DXGI_FORMAT_UNKNOWN);
    hold(texture, device->CreateTexture2D(&unknownDesc, &paddedData, &texture), "unknown texture");

    // A packed-pair 1D array: the record is sized for both slices at 32 bits a pixel, but the game owns 16.
    std::vector<uint8_t> pairs = Pattern(16, 100);
    // 8 pixels in 2 slices at 32 bits come to 64 bytes, while one slice at this format's 16 bits a
    // pixel is 8 * 2 = 16 bytes, the whole of pairs.
    D3D11_TEXTURE1D_DESC pairDesc{8, 1, 2, DXGI_FORMAT_R8G8_B8G8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE,
                                  0, 0};
    D3D11_SUBRESOURCE_DATA pairData{pairs.data(), 16, 0};
    ID3D11Texture1D* texture1D = nullptr;
    hold(texture1D, device->CreateTexture1D(&pairDesc, &pairData, &texture1D), "texture 1d");

    std::vector<uint8_t> volume = Pattern(64, 30);
    D3D11_TEXTURE3D_DESC volumeDesc{
        4, 4, 1, 3, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // One entry for each level: 4 x 4, 2 x 2 and 1 x 1 pixels of 4 bytes give row pitches of 16, 8
    // and 4 and slice pitches of 64, 16 and 4. All three levels read from the start of volume.
    D3D11_SUBRESOURCE_DATA volumeData[3] = {{volume.data(), 16, 64}, {volume.data(), 8, 16}, {volume.data(), 4, 4}};
    ID3D11Texture3D* texture3D = nullptr;
    hold(texture3D, device->CreateTexture3D(&volumeDesc, volumeData, &texture3D), "texture 3d");

    // Just the DXBC tag and eight counting bytes, not a compiled shader. The vertex shader, the
    // stream-output shader and the input layout are all made from it.
    const uint8_t bytecode[12] = {'D', 'X', 'B', 'C', 1, 2, 3, 4, 5, 6, 7, 8};
    ID3D11VertexShader* vertexShader = nullptr;
    hold(vertexShader, device->CreateVertexShader(bytecode, sizeof(bytecode), nullptr, &vertexShader), "vs");
    // The second entry has no semantic name, which in Direct3D declares a gap, here of 3
    // components. The entries also differ in stream and output slot, so fields put in the wrong
    // place would show.
    D3D11_SO_DECLARATION_ENTRY entries[2] = {{0, "POSITION", 1, 0, 4, 2}, {1, nullptr, 0, 0, 3, 1}};
    const char* longName = "AN_EXCEEDINGLY_LONG_SEMANTIC_NAME_OF_FORTY";
    // Replaces POSITION with a name of 42 characters, so the first entry carries a long string and
    // the second none.
    entries[0].SemanticName = longName;
    // Five strides are one more than the four stream-output buffers that Direct3D 11 has.
    UINT strides[5] = {16, 32, 48, 64, 80};
    ID3D11GeometryShader* geometryShader = nullptr;
    hold(geometryShader,
         device->CreateGeometryShaderWithStreamOutput(bytecode, sizeof(bytecode), entries, 2, strides, 5, 1, nullptr,
                                                      &geometryShader),
         "gs so");
    // The second element starts at byte 12, right after the three 4-byte floats of the first.
    D3D11_INPUT_ELEMENT_DESC elements[2] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ID3D11InputLayout* layout = nullptr;
    hold(layout, device->CreateInputLayout(elements, 2, bytecode, sizeof(bytecode), &layout), "layout");

    ComPtr<ID3D11Texture2D> back;
    made.swapChain->GetBuffer(0, IID_PPV_ARGS(&back));
    ID3D11RenderTargetView* rtv = nullptr;
    // No description is given, so the view has to follow from the back buffer itself. The shader
    // resource view after it is described in full, which covers both ways of asking.
    hold(rtv, device->CreateRenderTargetView(back.Get(), nullptr, &rtv), "rtv");
    D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc{};
    srvDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    srvDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    srvDesc.Texture2D.MipLevels = 1;
    ID3D11ShaderResourceView* srv = nullptr;
    hold(srv, device->CreateShaderResourceView(back.Get(), &srvDesc, &srv), "srv");

    D3D11_BLEND_DESC blendDesc{};
    blendDesc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    ID3D11BlendState* blend = nullptr;
    hold(blend, device->CreateBlendState(&blendDesc, &blend), "blend");
    // The same description a second time. Direct3D may answer with the object it already has;
    // either way the call gives a reference of its own, and hold keeps that one too.
    hold(blend, device->CreateBlendState(&blendDesc, &blend), "blend again");
    ID3D11RasterizerState* rasterizer = nullptr;
    // Asks without a description, unlike the blend states above. hold accepts whatever pointer
    // results, null included.
    hold(rasterizer, device->CreateRasterizerState(nullptr, &rasterizer), "rasterizer");
    D3D11_QUERY_DESC queryDesc{D3D11_QUERY_OCCLUSION, 0};
    ID3D11Query* query = nullptr;
    hold(query, device->CreateQuery(&queryDesc, &query), "query");
    ID3D11ClassLinkage* linkage = nullptr;
    hold(linkage, device->CreateClassLinkage(&linkage), "linkage");
    // Asked without an output, a creation only says that it would succeed.
    PrintLine("probe: %08x", Hr(device->CreateBuffer(&bufferDesc, nullptr, nullptr)));
    made.swapChain->Present(0, 0);
}

// QueryInterface for id: its result, whether it answered the object itself, and the count after giving it back.
template <typename Object>
void Query(const char* name, Object* object, REFIID id)
{
    // A value that is neither null nor a real object. null=1 can then appear only if the callee
    // itself cleared the output.
    void* found = reinterpret_cast<void*>(0x1234);
    HRESULT hr = object->QueryInterface(id, &found);
    // Compares plain addresses, so an interface that lives at another address prints self=0 even
    // though the query succeeded.
    bool self = found == static_cast<void*>(object);
    ULONG left = 0;
    // The reference from the query is given back at once, so left is the count of the object's
    // other holders: 1 for an object with a single owner. It stays 0 when the query failed.
    if (SUCCEEDED(hr) && found) left = static_cast<IUnknown*>(found)->Release();
    PrintLine("qi %s: %08x self=%d null=%d left=%lu", name, Hr(hr), self, found == nullptr, left);
}

// What the game is answered without the renderer: interfaces, descriptions completed from resources, capabilities.
void Answers()
{
    Device made = MakeDevice();
    ID3D11Device* device = made.device.Get();
    if (!device) return;
    Query("device IUnknown", device, __uuidof(IUnknown));
    Query("device ID3D11Debug", device, __uuidof(ID3D11Debug));
    ComPtr<IDXGIDevice> dxgi;
    ComPtr<IDXGIDevice1> dxgi1;
    device->QueryInterface(IID_PPV_ARGS(&dxgi));
    device->QueryInterface(IID_PPV_ARGS(&dxgi1));
    // The first test keeps two failed queries, both null, from passing as the same object.
    PrintLine("dxgi device: same=%d", dxgi && dxgi.Get() == static_cast<IDXGIDevice*>(dxgi1.Get()));

    // A view made without a description covers the whole buffer: 4096 bytes in structures of 16
    // make 256 elements.
    D3D11_BUFFER_DESC structured{
        4096, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 16};
    ComPtr<ID3D11Buffer> buffer;
    device->CreateBuffer(&structured, nullptr, &buffer);
    Query("buffer IUnknown", buffer.Get(), __uuidof(IUnknown));
    Query("buffer ID3D11Resource", buffer.Get(), __uuidof(ID3D11Resource));
    // A buffer is not a texture, so this query asks for an interface of the wrong kind, where the
    // two before ask for ones that a buffer has.
    Query("buffer ID3D11Texture2D", buffer.Get(), __uuidof(ID3D11Texture2D));
    ComPtr<ID3D11UnorderedAccessView> uav;
    device->CreateUnorderedAccessView(buffer.Get(), nullptr, &uav);
    D3D11_UNORDERED_ACCESS_VIEW_DESC uavDesc{};
    uav->GetDesc(&uavDesc);
    PrintLine("uav of buffer: dimension=%d elements=%u", uavDesc.ViewDimension, uavDesc.Buffer.NumElements);

    // Ten levels are more than the 7 that 64 x 64 can halve through, from 64 down to 1, so the
    // view's mip count below tells which number it was completed from.
    D3D11_TEXTURE2D_DESC arrayDesc = Texture2D(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, 10, 6);
    ComPtr<ID3D11Texture2D> array;
    device->CreateTexture2D(&arrayDesc, nullptr, &array);
    ComPtr<ID3D11ShaderResourceView> srv;
    device->CreateShaderResourceView(array.Get(), nullptr, &srv);
    D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc{};
    srv->GetDesc(&srvDesc);
    PrintLine("srv of array: dimension=%d mips=%u,%u slices=%u,%u format=%d", srvDesc.ViewDimension,
              srvDesc.Texture2DArray.MostDetailedMip, srvDesc.Texture2DArray.MipLevels,
              srvDesc.Texture2DArray.FirstArraySlice, srvDesc.Texture2DArray.ArraySize, srvDesc.Format);
    ComPtr<ID3D11Resource> resource;
    srv->GetResource(&resource);
    // Release returns the count after the added reference is gone again, so the pair reads the
    // count and leaves it unchanged. At this point array and resource each hold a reference.
    PrintLine("srv resource: same=%d refs=%lu", resource.Get() == array.Get(), (array->AddRef(), array->Release()));

    D3D11_TEXTURE2D_DESC chainDesc = Texture2D(16, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 0);
    ComPtr<ID3D11Texture2D> chain;
    device->CreateTexture2D(&chainDesc, nullptr, &chain);
    // Written over the request, so the 0 asked for is replaced by the real count: 5 levels for 16
    // x 8.
    chain->GetDesc(&chainDesc);
    // The format stays DXGI_FORMAT_UNKNOWN and the mip count is -1, which in Direct3D mean the
    // resource's own format and all remaining levels. The same struct then receives GetDesc's
    // answer, so the line shows what those two were resolved to.
    D3D11_SHADER_RESOURCE_VIEW_DESC allMips{};
    allMips.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    allMips.Texture2D.MipLevels = UINT(-1);
    ComPtr<ID3D11ShaderResourceView> chainView;
    device->CreateShaderResourceView(chain.Get(), &allMips, &chainView);
    chainView->GetDesc(&allMips);
    PrintLine("chain: mips=%u view mips=%u format=%d", chainDesc.MipLevels, allMips.Texture2D.MipLevels,
              allMips.Format);
    Query("texture IDXGISurface", chain.Get(), __uuidof(IDXGISurface));
    // Both surfaces stay held while they are compared. Had the first been released, the second
    // could have been given its address and looked the same.
    ComPtr<IDXGISurface> first, second;
    chain->QueryInterface(IID_PPV_ARGS(&first));
    chain->QueryInterface(IID_PPV_ARGS(&second));
    DXGI_SURFACE_DESC surface{};
    first->GetDesc(&surface);
    PrintLine("surfaces: differ=%d %ux%u format=%d", first.Get() != second.Get(), surface.Width, surface.Height,
              surface.Format);

    // The 0 asks for the full chain, and the depth counts towards its length: 32 is the largest
    // side, so there are 6 levels. A default render target view of level 0 spans all 32 depth
    // slices.
    D3D11_TEXTURE3D_DESC volumeDesc{
        8, 8, 32, 0, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    ComPtr<ID3D11Texture3D> volume;
    device->CreateTexture3D(&volumeDesc, nullptr, &volume);
    volume->GetDesc(&volumeDesc);
    ComPtr<ID3D11RenderTargetView> rtv;
    device->CreateRenderTargetView(volume.Get(), nullptr, &rtv);
    D3D11_RENDER_TARGET_VIEW_DESC rtvDesc{};
    rtv->GetDesc(&rtvDesc);
    PrintLine("rtv of volume: dimension=%d wslices=%u,%u mips=%u", rtvDesc.ViewDimension, rtvDesc.Texture3D.FirstWSlice,
              rtvDesc.Texture3D.WSize, volumeDesc.MipLevels);
    Query("rtv own", rtv.Get(), __uuidof(ID3D11RenderTargetView));

    D3D11_RESOURCE_DIMENSION types[3] = {};
    buffer->GetType(&types[0]);
    chain->GetType(&types[1]);
    volume->GetType(&types[2]);
    PrintLine("types: %d %d %d", types[0], types[1], types[2]);

    // Passed to both the 32-sample and the 33-sample call and printed after the second, so the
    // line shows the last value written; 99 would mean that neither wrote. 32 is the highest
    // sample count in Direct3D 11, and 33 the first beyond it.
    UINT levels = 99;
    HRESULT at32 = device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 32, &levels);
    UINT levels4 = 0;
    device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 4, &levels4);
    HRESULT at33 = device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 33, &levels);
    PrintLine("quality: %08x %u, 4 samples %u, 33 samples %08x", Hr(at32), levels, levels4, Hr(at33));
    // Starts at 1 so that an answer of 0 can be told from an output left alone.
    UINT support = 1;
    HRESULT past = device->CheckFormatSupport(static_cast<DXGI_FORMAT>(150), &support);
    PrintLine("format past the table: %08x %x", Hr(past), support);
    // The threading answer is two 4-byte BOOLs, but the call offers room for one. 7 is not a value
    // that BOOL normally takes, so a second number other than 7 means that the call wrote past the
    // size it was given.
    UINT threading[2] = {7, 7};
    device->CheckFeatureSupport(D3D11_FEATURE_THREADING, threading, 4);
    PrintLine("threading in 4 bytes: %u %u", threading[0], threading[1]);
    PrintLine("feature level: %x", device->GetFeatureLevel());

    // What could never travel in one command is refused before the game's memory is read.
    uint8_t little[16] = {};
    // At this pitch the 8192 rows would need 8192 * 32768 bytes, 256 MiB, while little has 16. A
    // copy begun before the size check would run far beyond it.
    D3D11_SUBRESOURCE_DATA tooLittle{little, 8192 * 4, 0};
    D3D11_TEXTURE2D_DESC huge = Texture2D(8192, 8192, DXGI_FORMAT_R8G8B8A8_UNORM);
    ComPtr<ID3D11Texture2D> refused;
    HRESULT withData = device->CreateTexture2D(&huge, &tooLittle, &refused);
    // One row is now 2^30 * 4 = 2^32 bytes, which wraps to 0 in 32-bit arithmetic, and the whole
    // image is 2^62. The size check must therefore count in 64 bits. No data is passed this time:
    // a readable staging texture is refused for its size alone.
    huge.Width = huge.Height = 1u << 30;
    huge.Usage = D3D11_USAGE_STAGING;
    huge.BindFlags = 0;
    huge.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    HRESULT shadow = device->CreateTexture2D(&huge, nullptr, &refused);
    // 2^28 bytes is 256 MiB again, this time as a buffer, with the same 16 bytes behind the data
    // pointer.
    D3D11_BUFFER_DESC hugeBuffer{1u << 28, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    ComPtr<ID3D11Buffer> refusedBuffer;
    HRESULT bufferData = device->CreateBuffer(&hugeBuffer, &tooLittle, &refusedBuffer);
    PrintLine("too large: %08x %08x %08x null=%d", Hr(withData), Hr(shadow), Hr(bufferData),
              !refused && !refusedBuffer);
    ComPtr<ID3D11DeviceContext> context;
    device->GetImmediateContext(&context);
    PrintLine("immediate: same=%d", context.Get() == made.context.Get());

    DXGI_SWAP_CHAIN_DESC chainDescription{};
    made.swapChain->GetDesc(&chainDescription);
    // Both outputs start at values opposite to a windowed answer, so FALSE and a null target can
    // only come from the call.
    BOOL fullscreen = TRUE;
    IDXGIOutput* target = reinterpret_cast<IDXGIOutput*>(1);
    made.swapChain->GetFullscreenState(&fullscreen, &target);
    // Switching to fullscreen is tried while the line is being put together. The state was read
    // before that, so the fullscreen value printed is the one from before the attempt.
    PrintLine("swap chain: %ux%u fullscreen=%d target=%p set=%08x", chainDescription.BufferDesc.Width,
              chainDescription.BufferDesc.Height, fullscreen, static_cast<void*>(target),
              Hr(made.swapChain->SetFullscreenState(TRUE, nullptr)));
    made.swapChain->Present(0, 0);
}

// Releases reach the renderer once a frame, at most 512 at a time, except a query's, which goes at once. The device
// and its immediate context die together; a DXGI device and a swap chain keep the device alive.
void Lifetime()
{
    Device made = MakeDevice();
    ID3D11Device* device = made.device.Get();
    if (!device) return;
    D3D11_BUFFER_DESC desc{16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    // 600 releases pass the limit of 512 by 88, so they cannot travel in one batch. The two
    // Presents below give the rest a further frame.
    for (int i = 0; i < 600; ++i) {
        ComPtr<ID3D11Buffer> buffer;
        device->CreateBuffer(&desc, nullptr, &buffer);
    }
    made.swapChain->Present(0, 0);
    made.swapChain->Present(0, 0);

    D3D11_QUERY_DESC queryDesc{D3D11_QUERY_OCCLUSION, 0};
    ComPtr<ID3D11Query> query;
    device->CreateQuery(&queryDesc, &query);
    // Adding and giving back one reference reads the count: kept is 1 if the ComPtr is the sole
    // owner.
    query->AddRef();
    ULONG kept = query->Release();
    // Detach hands over the pointer without releasing it, so this is the final release and its
    // count can be printed. Otherwise the ComPtr would release a second time when it goes out of
    // scope.
    ULONG last = query.Detach()->Release();
    PrintLine("query refs: %lu then %lu", kept, last);
    made.swapChain->Present(0, 0);

    ID3D11Device* second = nullptr;
    ID3D11DeviceContext* context = nullptr;
    HRESULT hr = Export<CreateDevice>("CloudD3D11CreateDevice")(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr,
                                                                0, D3D11_SDK_VERSION, &second, nullptr, &context);
    // Gives up the game's reference to the context while the device lives. From here on context is
    // used only as an address, to check that GetImmediateContext answers the same object.
    ULONG afterContext = context->Release();
    ID3D11DeviceContext* again = nullptr;
    second->GetImmediateContext(&again);
    PrintLine("second device: %08x context release=%lu again=%d", Hr(hr), afterContext, again == context);
    again->Release();
    IDXGIDevice* dxgi = nullptr;
    second->QueryInterface(IID_PPV_ARGS(&dxgi));
    // The DXGI device still holds its reference, so the device must outlive this release. second
    // is then compared but no longer called through; back is the fresh reference obtained through
    // dxgi.
    ULONG afterDevice = second->Release();
    ID3D11Device* back = nullptr;
    hr = dxgi->QueryInterface(IID_PPV_ARGS(&back));
    PrintLine("dxgi keeps device: release=%lu qi=%08x same=%d", afterDevice, Hr(hr), back == second);
    back->Release();
    // back was released just before, so this gives up the game's last hold on the second device,
    // and a count of 0 shows that nothing else keeps it.
    PrintLine("device gone: %lu", dxgi->Release());

    // Remembers the address before the reference is dropped. After both resets the game reaches
    // the device only through the swap chain, and held serves for the comparison alone.
    ID3D11Device* held = made.device.Get();
    made.device.Reset();
    made.context.Reset();
    ComPtr<ID3D11Device> fromSwapChain;
    hr = made.swapChain->GetDevice(IID_PPV_ARGS(&fromSwapChain));
    PrintLine("swap chain keeps device: %08x same=%d", Hr(hr), fromSwapChain.Get() == held);
    // A probe takes the handles of a device and its context, which the next device's record then leaves out.
    D3D_FEATURE_LEVEL level{};
    PrintLine("probe device: %08x",
              Hr(Export<CreateDevice>("CloudD3D11CreateDevice")(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr,
                                                                0, 0, nullptr, &level, nullptr)));
    ComPtr<ID3D11Device> third;
    Export<CreateDevice>("CloudD3D11CreateDevice")(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, 0, &third,
                                                   nullptr, nullptr);
    made.swapChain->Present(0, 0);
    // Differs from the call for third only in the driver type and in the variable that receives
    // the device, so another result is due to the type.
    PrintLine("warp: %08x", Hr(Export<CreateDevice>("CloudD3D11CreateDevice")(
                                nullptr, D3D_DRIVER_TYPE_WARP, nullptr, 0, nullptr, 0, 0, &second, nullptr, nullptr)));
}

// Read-backs of a staging buffer and a staging texture, whose replies the test scripts.
void ReadBack()
{
    Device made = MakeDevice();
    if (!made.device) return;
    D3D11_BUFFER_DESC bufferDesc{64, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    ComPtr<ID3D11Buffer> buffer;
    made.device->CreateBuffer(&bufferDesc, nullptr, &buffer);
    D3D11_TEXTURE2D_DESC textureDesc = Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM);
    // Texture2D describes a bindable default texture. A staging texture that the CPU reads needs
    // all three of these fields changed together.
    textureDesc.Usage = D3D11_USAGE_STAGING;
    textureDesc.BindFlags = 0;
    textureDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> texture;
    made.device->CreateTexture2D(&textureDesc, nullptr, &texture);

    D3D11_MAPPED_SUBRESOURCE mapped{};
    HRESULT hr = made.context->Map(buffer.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    const auto* bytes = static_cast<const uint8_t*>(mapped.pData);
    // The first two and the last two of the 64 bytes, so a reply that is short or shifted shows at
    // one end.
    PrintLine("buffer read: %08x %u %u %u %u", Hr(hr), bytes[0], bytes[1], bytes[62], bytes[63]);
    made.context->Unmap(buffer.Get(), 0);
    hr = made.context->Map(texture.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    bytes = static_cast<const uint8_t*>(mapped.pData);
    // The last byte of the image: row 3 at a pitch of 128, then byte 15 of the 16 that 4 pixels
    // take, offset 399. The index has 128 built in, which is why the pitch is printed beside it;
    // tightly packed rows would be 16 apart.
    PrintLine("texture read: %08x pitch=%u,%u %u %u", Hr(hr), mapped.RowPitch, mapped.DepthPitch, bytes[0],
              bytes[3 * 128 + 15]);
    made.context->Unmap(texture.Get(), 0);
}

// Two textures with 1 MiB of initial data each.
void InitialData()
{
    Device made = MakeDevice();
    if (!made.device) return;
    std::vector<uint8_t> pixels = Pattern(512 * 512 * 4, 5);
    D3D11_TEXTURE2D_DESC desc = Texture2D(512, 512, DXGI_FORMAT_R8G8B8A8_UNORM);
    D3D11_SUBRESOURCE_DATA data{pixels.data(), 512 * 4, 0};
    ComPtr<ID3D11Texture2D> first, second;
    made.device->CreateTexture2D(&desc, &data, &first);
    // Turns the first byte from 5 into 4, so the second upload differs from the first by one bit.
    // The array can be reused because Direct3D takes initial data during the creation call.
    pixels[0] ^= 1;
    made.device->CreateTexture2D(&desc, &data, &second);
    made.swapChain->Present(0, 0);
}

// Two threads that make, bind and release buffers and queries each frame while the main thread presents: with a small
// table, handles must come back in time and never twice.
void Threads()
{
    Device made = MakeDevice();
    if (!made.device) return;
    constexpr int Frames = 60;
    std::mutex lock;  // guards the context, as a game's own lock would, and the counts
    std::condition_variable changed;
    // done counts the rounds finished by both workers and frame the frames presented. Neither is
    // reset, so each side waits for a number that follows from its own round.
    int frame = 0, done = 0;
    auto work = [&]() {
        D3D11_BUFFER_DESC desc{16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
        D3D11_QUERY_DESC queryDesc{D3D11_QUERY_OCCLUSION, 0};
        for (int round = 0; round < Frames; ++round) {
            {
                // The inner block ends before done is raised, so this round's releases come before
                // the Present that follows. Within it held is declared last and unlocks first,
                // which lets the objects be released without the lock.
                ComPtr<ID3D11Buffer> buffers[8];
                ID3D11Buffer* raw[8] = {};
                for (int i = 0; i < 8; ++i) {
                    made.device->CreateBuffer(&desc, nullptr, &buffers[i]);
                    raw[i] = buffers[i].Get();
                }
                ComPtr<ID3D11Query> query;
                made.device->CreateQuery(&queryDesc, &query);
                std::unique_lock<std::mutex> held(lock);
                made.context->VSSetConstantBuffers(0, 8, raw);
                made.context->Begin(query.Get());
                made.context->End(query.Get());
                // Unbinds the buffers again. If they stayed bound, the context could keep them in
                // use and the releases at the end of this block would not be their last.
                made.context->ClearState();
            }
            std::unique_lock<std::mutex> held(lock);
            ++done;
            changed.notify_all();
            // The condition is tested again at each wake-up, since the other worker's notification
            // wakes this thread too. In round 0 it goes on once frame is 1, after the first
            // Present.
            changed.wait(held, [&] { return frame > round; });
        }
    };
    std::thread first(work), second(work);
    for (int round = 0; round < Frames; ++round) {
        {
            std::unique_lock<std::mutex> held(lock);
            // Equality is enough because no worker can start another round before frame rises: in
            // round 0 done stops at 2, in round 1 at 4.
            changed.wait(held, [&] { return done == 2 * (round + 1); });
        }
        // The lock is free here, but both workers are waiting for frame to rise, so none of them
        // uses the context during the Present. Raising frame before presenting would break that.
        made.swapChain->Present(0, 0);
        std::unique_lock<std::mutex> held(lock);
        ++frame;
        changed.notify_all();
    }
    // Both threads use this function's locals by reference, so they must end before it returns.
    first.join();
    second.join();
    PrintLine("threads: done");
}

// Presents until the test has what it needs, and says how long the first 30 frames took.
void Frames(HANDLE stop)
{
    Device made = MakeDevice();
    if (!made.swapChain) return;
    LARGE_INTEGER frequency{}, start{}, now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // A timeout of 0 only looks at the event. The event is made with manual reset, so seeing it
    // set here does not use it up and the wait in wmain returns at once. The limit of 3000 frames
    // ends the loop if it is never set.
    for (int frame = 0; frame < 3000 && WaitForSingleObject(stop, 0) == WAIT_TIMEOUT; ++frame) {
        made.swapChain->Present(0, 0);
        // Frames count from 0, so 29 is the thirtieth. If the event is set earlier, the line is
        // not printed.
        if (frame == 29) {
            QueryPerformanceCounter(&now);
            // Multiplying before dividing keeps the milliseconds: 5,000,000 ticks at 10 MHz give
            // 500, while dividing first would give 0.
            PrintLine("30 frames: %lld ms", (now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart);
        }
    }
}

// Whether the first device export opened the texture-compression storage, named after this program's path.
void Storage()
{
    // Must come before the mapping is looked for, since it is this call to a device export that is
    // expected to create it. made stays alive through the check.
    Device made = MakeDevice();
    char program[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    wchar_t name[64];
    // length leaves out the terminating zero, so just the characters of the path are hashed, in
    // their ANSI form and with seed 0. The check finds the mapping only if the library builds its
    // name from the same bytes.
    std::swprintf(name, 64, L"CloudSharedStorageSHM_%x", tevra::MurmurHash3_x86_32(program, length, 0));
    // Opens an existing mapping and creates none, so a handle proves that the storage was already
    // there.
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
    PrintLine("storage: %d", mapping != nullptr);
    if (mapping) CloseHandle(mapping);
    if (made.swapChain) made.swapChain->Present(0, 0);
}

// The calls that the library reports (each ends a game without a debugger): continued here, each must still give a
// clean failure and a null output.
void Reports()
{
    Device made = MakeDevice();
    ID3D11Device* device = made.device.Get();
    if (!device) return;
    // The outputs in this scenario start at 1 rather than null, so null=1 in a line shows that the
    // failing call cleared them itself.
    void* object = reinterpret_cast<void*>(1);
    D3D11_QUERY_DESC predicateDesc{D3D11_QUERY_OCCLUSION_PREDICATE, 0};
    ID3D11Predicate* predicate = reinterpret_cast<ID3D11Predicate*>(1);
    HRESULT hr = device->CreatePredicate(&predicateDesc, &predicate);
    PrintLine("predicate: %08x null=%d", Hr(hr), predicate == nullptr);
    D3D11_COUNTER_DESC counterDesc{D3D11_COUNTER_DEVICE_DEPENDENT_0, 0};
    ID3D11Counter* counter = reinterpret_cast<ID3D11Counter*>(1);
    hr = device->CreateCounter(&counterDesc, &counter);
    PrintLine("counter: %08x null=%d", Hr(hr), counter == nullptr);
    HRESULT shared = device->OpenSharedResource(nullptr, __uuidof(ID3D11Texture2D), &object);
    PrintLine("shared: %08x null=%d", Hr(shared), object == nullptr);
    UINT flags = device->GetCreationFlags();
    hr = device->SetExceptionMode(0);
    PrintLine("device flags: %u exception mode: %08x %u", flags, Hr(hr), device->GetExceptionMode());
    // OpenSharedResource may have cleared it, so it has to be set again for the next check to mean
    // anything.
    object = reinterpret_cast<void*>(1);
    hr = device->QueryInterface(__uuidof(IDXGIObject), &object);
    PrintLine("device other interface: %08x null=%d", Hr(hr), object == nullptr);

    D3D11_BUFFER_DESC stagingDesc{16, D3D11_USAGE_STAGING, 0, 0, 0, 0};
    ComPtr<ID3D11Buffer> buffer;
    hr = device->CreateBuffer(&stagingDesc, nullptr, &buffer);
    PrintLine("staging without access: %08x made=%d", Hr(hr), buffer != nullptr);
    buffer->SetEvictionPriority(DXGI_RESOURCE_PRIORITY_HIGH);
    object = reinterpret_cast<void*>(1);
    HRESULT other = buffer->QueryInterface(__uuidof(ID3D11Texture1D), &object);
    // Read after the failed query, this should still be the priority set above. The back buffer's
    // priority further down was never set by the game, so that line shows the value a texture
    // starts with.
    UINT priority = buffer->GetEvictionPriority();
    PrintLine("buffer: priority=%u other=%08x null=%d", priority, Hr(other), object == nullptr);
    ComPtr<ID3D11Texture2D> back;
    made.swapChain->GetBuffer(0, IID_PPV_ARGS(&back));
    PrintLine("texture priority: %u", back->GetEvictionPriority());

    // Direct3D 11 allows 32 input elements, so 33 is the first count beyond the limit.
    D3D11_INPUT_ELEMENT_DESC elements[33] = {};
    for (D3D11_INPUT_ELEMENT_DESC& element : elements)
        element = {"TEXCOORD", 0, DXGI_FORMAT_R32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    const uint8_t bytecode[4] = {'D', 'X', 'B', 'C'};
    ComPtr<ID3D11InputLayout> layout;
    PrintLine("33 elements: %08x", Hr(device->CreateInputLayout(elements, 33, bytecode, 4, &layout)));
    // A depth view needs a texture, and this one is asked of the staging buffer without a
    // description.
    ComPtr<ID3D11DepthStencilView> depthOnBuffer;
    PrintLine("depth view of a buffer: %08x",
              Hr(device->CreateDepthStencilView(buffer.Get(), nullptr, &depthOnBuffer)));

    D3D11_BLEND_DESC blendDesc{};
    ComPtr<ID3D11BlendState> blend;
    device->CreateBlendState(&blendDesc, &blend);
    D3D11_BLEND_DESC gotBlend{};
    // A mark that GetDesc would overwrite: the state was made from a zeroed description, so a 7
    // afterwards means the struct was left alone. The 9 in gotQuery's MiscFlags works the same
    // way.
    gotBlend.AlphaToCoverageEnable = 7;
    blend->GetDesc(&gotBlend);
    D3D11_QUERY_DESC queryDesc{D3D11_QUERY_EVENT, 0};
    ComPtr<ID3D11Query> query;
    device->CreateQuery(&queryDesc, &query);
    D3D11_QUERY_DESC gotQuery{D3D11_QUERY_TIMESTAMP, 9};
    query->GetDesc(&gotQuery);
    UINT dataSize = query->GetDataSize();
    PrintLine("descriptions: blend kept=%d, query kept=%d size=%u", gotBlend.AlphaToCoverageEnable == 7,
              gotQuery.MiscFlags == 9, dataSize);
    ComPtr<ID3D11ClassLinkage> linkage;
    device->CreateClassLinkage(&linkage);
    ID3D11ClassInstance* instance = reinterpret_cast<ID3D11ClassInstance*>(1);
    HRESULT got = linkage->GetClassInstance("name", 0, &instance);
    // Saved before instance is set back to 1 for the second call; the line below needs the outcome
    // of both.
    bool gotNull = instance == nullptr;
    instance = reinterpret_cast<ID3D11ClassInstance*>(1);
    HRESULT created = linkage->CreateClassInstance("name", 0, 0, 0, 0, &instance);
    PrintLine("class instances: %08x null=%d, %08x null=%d", Hr(got), gotNull, Hr(created), instance == nullptr);
    made.swapChain->Present(0, 0);
}

// What ordinary programs call and must be answered without a report: every object's device, interfaces asked of
// the swap chain and the factory export, and the reference counts of a new device and its context.
void LegalCalls()
{
    Device made = MakeDevice();
    ID3D11Device* device = made.device.Get();
    if (!device) return;
    // Each object answers the device that made it, with a reference of its own.
    auto answers = [&](ID3D11DeviceChild* child) {
        // A creation that failed leaves null and so prints as 0 instead of ending the program.
        if (!child) return false;
        ID3D11Device* owner = nullptr;
        child->GetDevice(&owner);
        if (owner != device) return false;
        // Counts with owner's reference and one more, then undoes the extra one. Say the device
        // stands at 2 with owner: before is 3. Once owner is released the count is 1, and the
        // AddRef below returns 2, which is before - 1. Another result means that GetDevice did not
        // add exactly one reference.
        ULONG before = device->AddRef();
        device->Release();
        owner->Release();
        return device->AddRef() == before - 1 && device->Release() > 0;
    };
    D3D11_BUFFER_DESC bufferDesc{64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    ComPtr<ID3D11Buffer> buffer;
    device->CreateBuffer(&bufferDesc, nullptr, &buffer);
    ComPtr<ID3D11Texture2D> texture;
    D3D11_TEXTURE2D_DESC textureDesc = Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM);
    textureDesc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    device->CreateTexture2D(&textureDesc, nullptr, &texture);
    ComPtr<ID3D11ShaderResourceView> view;
    device->CreateShaderResourceView(texture.Get(), nullptr, &view);
    ComPtr<ID3D11Texture2D> back;
    made.swapChain->GetBuffer(0, IID_PPV_ARGS(&back));
    D3D11_SAMPLER_DESC samplerDesc{};
    // Zero is not a valid address mode, so these three must be set even in an otherwise empty
    // description.
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    ComPtr<ID3D11SamplerState> sampler;
    device->CreateSamplerState(&samplerDesc, &sampler);
    const uint8_t bytecode[4] = {'D', 'X', 'B', 'C'};
    ComPtr<ID3D11PixelShader> shader;
    device->CreatePixelShader(bytecode, sizeof(bytecode), nullptr, &shader);
    D3D11_QUERY_DESC queryDesc{D3D11_QUERY_OCCLUSION, 0};
    ComPtr<ID3D11Query> query;
    device->CreateQuery(&queryDesc, &query);
    ComPtr<ID3D11ClassLinkage> linkage;
    device->CreateClassLinkage(&linkage);
    ComPtr<ID3D11DeviceContext> deferred;
    device->CreateDeferredContext(0, &deferred);
    ComPtr<ID3D11CommandList> list;
    // Needs the deferred context; without one list stays null and its answer is 0.
    if (deferred) deferred->FinishCommandList(FALSE, &list);
    // C++ leaves the order of these calls open. That does not matter, because an answer of 1
    // leaves the device's count as it found it. The buffer is asked a second time to show that the
    // first question changed nothing.
    PrintLine("devices: buffer=%d texture=%d view=%d back buffer=%d sampler=%d shader=%d query=%d linkage=%d "
              "deferred=%d list=%d twice=%d",
              answers(buffer.Get()), answers(texture.Get()), answers(view.Get()), answers(back.Get()),
              answers(sampler.Get()), answers(shader.Get()), answers(query.Get()), answers(linkage.Get()),
              answers(deferred.Get()), answers(list.Get()), answers(buffer.Get()));

    // The swap chain hands a back buffer out only as an interface that it has.
    const struct {
        const char* name;
        IID id;
    } asked[] = {{"IDXGISurface1", __uuidof(IDXGISurface1)},
                 {"IDXGIResource", __uuidof(IDXGIResource)},
                 {"ID3D11Resource", __uuidof(ID3D11Resource)},
                 {"IUnknown", __uuidof(IUnknown)}};
    for (const auto& id : asked) {
        void* object = reinterpret_cast<void*>(1);
        HRESULT hr = made.swapChain->GetBuffer(0, id.id, &object);
        PrintLine("back buffer as %s: %08x null=%d", id.name, Hr(hr), object == nullptr);
        // A successful call gave a reference, which has to be returned here since no ComPtr holds
        // it.
        if (object) static_cast<IUnknown*>(object)->Release();
    }
    const struct {
        const char* name;
        IID id;
    } factories[] = {{"IDXGIFactory2", __uuidof(IDXGIFactory2)},
                     {"IDXGIFactory", __uuidof(IDXGIFactory)},
                     {"ID3D11Device", __uuidof(ID3D11Device)}};
    // The last entry is no factory interface, so the export has to turn it down, while the first
    // two ask for a newer and for the oldest factory.
    for (const auto& id : factories) {
        void* factory = reinterpret_cast<void*>(1);
        HRESULT hr = Export<CreateFactory>("CloudCreateDXGIFactory")(id.id, &factory);
        PrintLine("factory as %s: %08x null=%d", id.name, Hr(hr), factory == nullptr);
        if (factory) static_cast<IUnknown*>(factory)->Release();
    }
    ComPtr<IDXGIDevice> dxgi;
    device->QueryInterface(IID_PPV_ARGS(&dxgi));
    void* parent = reinterpret_cast<void*>(1);
    // In DXGI a device's parent is its adapter, so a factory is the wrong interface to ask for.
    HRESULT hr = dxgi->GetParent(__uuidof(IDXGIFactory), &parent);
    PrintLine("dxgi device parent as a factory: %08x null=%d", Hr(hr), parent == nullptr);

    // A new device and its context count their references apart, and each keeps the other.
    ID3D11Device* second = nullptr;
    ID3D11DeviceContext* context = nullptr;
    Export<CreateDevice>("CloudD3D11CreateDevice")(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                   D3D11_SDK_VERSION, &second, nullptr, &context);
    // Device first, then context. Counts kept apart return 2 and 2 here, then 1 and 1 from the
    // releases, if each starts at one. With a single shared count the context's number would be
    // one above the device's.
    ULONG deviceAdded = second->AddRef(), contextAdded = context->AddRef();
    ULONG deviceLeft = second->Release(), contextLeft = context->Release();
    // Gives up the game's own reference to the device. The context still holds it, so GetDevice
    // below can hand it out again, and second is used just as an address to compare with.
    ULONG deviceGone = second->Release();
    ID3D11Device* kept = nullptr;
    context->GetDevice(&kept);
    ULONG keptCount = kept->Release();
    PrintLine("counts: device %lu %lu context %lu %lu; device released %lu, kept by context=%d %lu", deviceAdded,
              deviceLeft, contextAdded, contextLeft, deviceGone, kept == second, keptCount);
    // The last reference the game has to this pair, so both can go before the final Present.
    context->Release();
    made.swapChain->Present(0, 0);
}

}  // namespace

// Returns 2 without both arguments and 3 if the library does not load. After that it returns 0
// however the scenario went, so success or failure has to be read from the printed lines.
int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return 2;
    Library = LoadLibraryW(L"Quorvel.dll");
    if (!Library) return 3;
    std::wstring scenario = argv[1];
    // A name that matches none of these runs no scenario, and the program still prints done and
    // waits.
    if (scenario == L"first-frame") FirstFrame();
    if (scenario == L"creations") Creations();
    if (scenario == L"answers") Answers();
    if (scenario == L"lifetime") Lifetime();
    if (scenario == L"read-back") ReadBack();
    if (scenario == L"initial-data") InitialData();
    if (scenario == L"threads") Threads();
    if (scenario == L"storage") Storage();
    if (scenario == L"reports") Reports();
    if (scenario == L"legal-calls") LegalCalls();
    // If the test has already created an event of this name, this opens that one. Manual reset
    // matters because Frames and the final wait both look at the same event. It has to exist
    // before Frames is called.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, argv[2]);
    if (scenario == L"frames") Frames(event);
    PrintLine("done");
    // Gives up after 20 seconds, so a test that never sets the event cannot keep the process alive
    // for good. done is printed before the wait, so the test can read all the lines while the
    // process is still running.
    WaitForSingleObject(event, 20000);
    return 0;
}
