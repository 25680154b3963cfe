// Cube Garden: a small Direct3D 11 game. Crates spin over a floor under a sun, drawn with a texture, lighting and a
// depth buffer. It runs until its window is closed, or for --frames N; --screenshot FILE.bmp keeps the last frame;
// --size WxH sets the window's client area (default 1280x720). The arrow keys or the first pad's left stick move the
// centre crate, Space or the pad's A button lights it up and rings a chime; a chime also rings at the start. F5 saves
// where the crate stands in Documents\My Games\Cube Garden\garden.sav.

#include "Chimes.h"
#include "Controls.h"
#include "SavedGame.h"
#include "Scene.h"

#include <windows.h>

#include <d3d11.h>
#include <d3dcompiler.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

const char ShaderSource[] = R"(
cbuffer Draw : register(b0)
{
    row_major float4x4 world;
    row_major float4x4 viewProjection;
    float4 tint;
    float4 sunDirection;  // towards the sun
    float4 eye;
};

Texture2D crate : register(t0);
SamplerState linearWrap : register(s0);

struct Varyings
{
    float4 position : SV_Position;
    float3 normal : NORMAL;
    float3 world : POSITION;
    float2 uv : TEXCOORD0;
};

Varyings VSMain(float3 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    Varyings output;
    const float4 placed = mul(float4(position, 1), world);
    output.position = mul(placed, viewProjection);
    output.world = placed.xyz;
    output.normal = mul(float4(normal, 0), world).xyz;
    output.uv = uv;
    return output;
}

float4 PSMain(Varyings input) : SV_Target
{
    const float3 n = normalize(input.normal);
    const float3 l = normalize(sunDirection.xyz);
    const float3 v = normalize(eye.xyz - input.world);
    const float diffuse = saturate(dot(n, l));
    const float specular = pow(saturate(dot(n, normalize(l + v))), 32) * 0.35;
    const float fog = saturate((length(eye.xyz - input.world) - 12) / 30);
    const float3 albedo = crate.Sample(linearWrap, input.uv).rgb * tint.rgb;
    const float3 lit = albedo * (0.25 + 0.85 * diffuse) + specular;
    return float4(lerp(lit, float3(0.45, 0.62, 0.82), fog), 1);
}
)";

// The same colour as the fog in PSMain, so that distant parts of the floor fade into the cleared
// background without an edge. Change both together.
constexpr float Sky[4] = {0.45f, 0.62f, 0.82f, 1.0f};

// Copied byte for byte into the shader's Draw buffer, so order and sizes must match it. Two
// matrices of 64 bytes and three vectors of 16 make 176, a multiple of 16 as Direct3D requires of
// a constant buffer. The row_major keyword in the shader lets the matrices go over without
// transposing.
struct DrawConstants {
    garden::Matrix world;
    garden::Matrix viewProjection;
    float tint[4];
    float sunDirection[4];
    float eye[4];
};

struct Options {
    UINT width = 1280;
    UINT height = 720;
    // Negative means no limit; zero draws nothing, as the loop in wmain ends before its first
    // frame.
    long long frames = -1;
    std::wstring screenshot;
};

// Fills options from the command line; what is not named keeps its default. On false, options may
// already be partly changed, and wmain then prints the usage line and exits with 2.
bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        // An option that needs a value but comes last matches no branch below and so ends in the
        // final else as an error.
        const bool hasValue = i + 1 < argc;
        if (argument == L"--frames" && hasValue) {
            options.frames = wcstoll(argv[++i], nullptr, 10);
        } else if (argument == L"--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else if (argument == L"--size" && hasValue) {
            // Both numbers must be read, so "800x600" passes and "800" does not. The upper bound
            // of 8192 is also the largest side of a 2D texture at feature level 10.0, the lowest
            // one that Start accepts.
            if (swscanf(argv[++i], L"%ux%u", &options.width, &options.height) != 2 || options.width == 0 ||
                options.height == 0 || options.width > 8192 || options.height > 8192) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Writes the message to stderr and to the debugger's output. It only reports: the caller decides
// whether to go on, as it does after a failed save, or to stop.
void Fail(const char* what, HRESULT result)
{
    char text[256];
    snprintf(text, sizeof(text), "Cube Garden: %s failed: 0x%08lx\n", what, static_cast<unsigned long>(result));
    fputs(text, stderr);
    OutputDebugStringA(text);
}

// Global because the window procedure has no pointer to the game. Messages are dispatched from
// wmain's own loop, so both sides use these two variables on one thread and need no lock.
Controls TheControls;
// Set by F5 and cleared by the loop in wmain, which does the writing. Several key messages within
// one frame lead to a single save.
bool SaveAsked = false;

// Only records input and starts the shutdown; the work is left to the frame loop. Keys other than
// Escape also go on to DefWindowProcW, which keeps system shortcuts working.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP) TheControls.OnKey(wParam, message == WM_KEYDOWN);
    if (message == WM_KEYDOWN && wParam == VK_F5) SaveAsked = true;
    if (message == WM_DESTROY) {
        // Puts WM_QUIT in the queue, which the message loop in wmain takes as the order to return.
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        // This sends WM_DESTROY to this same procedure before it returns, so Escape and the close
        // button end the game by the same path.
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Owns the Direct3D objects and draws with them. Start must have returned true before any other
// public method is called, since they use the device, context and swap chain unchecked. Within a
// frame the order is DrawFrame, then SaveScreenshot if wanted, then Present. The ComPtr members
// release their objects when the game is destroyed.
class Game {
public:
    bool Start(const Options& options);
    bool DrawFrame(uint64_t frameNumber, const garden::Steering& steering);
    bool SaveScreenshot(const std::wstring& path);
    // The interval of 1 waits for the next vertical blank, which holds the loop to the display's
    // rate. Success codes such as DXGI_STATUS_OCCLUDED count as presented, so a hidden window does
    // not end the game.
    bool Present() { return SUCCEEDED(swapChain->Present(1, 0)); }

private:
    bool CreateShaders();
    bool CreateMeshes();
    bool CreateTexture();
    bool CreateTargets();
    void DrawMesh(const ComPtr<ID3D11Buffer>& vertices, const ComPtr<ID3D11Buffer>& indices, UINT count,
                  const garden::Object& object, const garden::Frame& frame);

    Options options;
    HWND window = nullptr;
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    ComPtr<IDXGISwapChain> swapChain;
    ComPtr<ID3D11RenderTargetView> backBufferView;
    ComPtr<ID3D11DepthStencilView> depthView;
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader;
    ComPtr<ID3D11InputLayout> layout;
    ComPtr<ID3D11Buffer> constants;
    ComPtr<ID3D11Buffer> cubeVertices, cubeIndices, floorVertices, floorIndices;
    // Kept because the meshes in CreateMeshes are gone once the buffers are filled, and
    // DrawIndexed needs the counts.
    UINT cubeIndexCount = 0, floorIndexCount = 0;
    ComPtr<ID3D11ShaderResourceView> crateView;
    ComPtr<ID3D11SamplerState> sampler;
    ComPtr<ID3D11DepthStencilState> depthState;
    ComPtr<ID3D11RasterizerState> rasterizer;
};

// Makes the window, then the device with its swap chain, then everything drawn with them. It stops
// at the first failure, which has by then been reported by the step that failed.
bool Game::Start(const Options& chosen)
{
    options = chosen;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"CubeGardenWindow";
    RegisterClassExW(&windowClass);
    // The size asked for is that of the client area. AdjustWindowRect grows the rectangle by the
    // borders and title bar, which makes left and top negative, so the outer size is the
    // difference of the edges.
    RECT area = {0, 0, static_cast<LONG>(options.width), static_cast<LONG>(options.height)};
    AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW, FALSE);
    window = CreateWindowExW(0, windowClass.lpszClassName, L"Cube Garden", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    if (!window) {
        Fail("CreateWindowExW", HRESULT_FROM_WIN32(GetLastError()));
        return false;
    }
    ShowWindow(window, SW_SHOW);

    DXGI_SWAP_CHAIN_DESC desc = {};
    // Back buffer, depth buffer and viewport all use these same dimensions, and they are set once,
    // for the whole run.
    desc.BufferDesc.Width = options.width;
    desc.BufferDesc.Height = options.height;
    desc.BufferDesc.RefreshRate = {60, 1};
    // SaveScreenshot relies on this format: four bytes a pixel, red first.
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    // With this effect the back buffer's contents are undefined after Present, so each frame is
    // drawn in full and a screenshot has to be taken before presenting.
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    // Tried in order, the better one first. Level 10.0 is enough because the shaders are compiled
    // for the 4_0 profiles.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
    const HRESULT result =
        D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2, D3D11_SDK_VERSION,
                                      &desc, &swapChain, &device, nullptr, &context);
    if (FAILED(result)) {
        Fail("D3D11CreateDeviceAndSwapChain", result);
        return false;
    }
    // The && chain stops at the first helper that fails. All of them need the device made above,
    // and CreateTargets also needs the swap chain.
    return CreateTargets() && CreateShaders() && CreateMeshes() && CreateTexture();
}

// Each step runs only while the result so far is a success, so the first error code is the one
// reported at the end.
bool Game::CreateTargets()
{
    // A local reference is enough: the view made from the texture keeps it alive. The same goes
    // for the depth texture below.
    ComPtr<ID3D11Texture2D> backBuffer;
    HRESULT result = swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer));
    if (SUCCEEDED(result)) result = device->CreateRenderTargetView(backBuffer.Get(), nullptr, &backBufferView);
    D3D11_TEXTURE2D_DESC depthDesc = {};
    // A depth buffer has to match the render target in size and sample count, or the two cannot be
    // bound together.
    depthDesc.Width = options.width;
    depthDesc.Height = options.height;
    depthDesc.MipLevels = depthDesc.ArraySize = 1;
    depthDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    depthDesc.SampleDesc = {1, 0};
    depthDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    ComPtr<ID3D11Texture2D> depth;
    if (SUCCEEDED(result)) result = device->CreateTexture2D(&depthDesc, nullptr, &depth);
    if (SUCCEEDED(result)) result = device->CreateDepthStencilView(depth.Get(), nullptr, &depthView);
    D3D11_DEPTH_STENCIL_DESC depthState = {};
    depthState.DepthEnable = TRUE;
    depthState.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    // Nearer pixels win whatever the drawing order, so the objects need no sorting. It goes with
    // the clear to 1.0, the far end, in DrawFrame.
    depthState.DepthFunc = D3D11_COMPARISON_LESS;
    // The local description hides the member of the same name, hence this->.
    if (SUCCEEDED(result)) result = device->CreateDepthStencilState(&depthState, &this->depthState);
    D3D11_RASTERIZER_DESC raster = {};
    raster.FillMode = D3D11_FILL_SOLID;
    // Both sides of a triangle are drawn, so the winding of the meshes does not matter.
    raster.CullMode = D3D11_CULL_NONE;
    // Has to be set by hand, since the zeroed description would turn clipping against the near and
    // far planes off.
    raster.DepthClipEnable = TRUE;
    if (SUCCEEDED(result)) result = device->CreateRasterizerState(&raster, &rasterizer);
    if (FAILED(result)) Fail("creating the render targets", result);
    return SUCCEEDED(result);
}

// Compiles both entry points, then makes the shaders, the input layout that feeds them and the
// constant buffer. A compile error prints the compiler's own text before the general message.
bool Game::CreateShaders()
{
    ComPtr<ID3DBlob> vertexCode, pixelCode, errors;
    // The length leaves out the string's closing zero.
    HRESULT result = D3DCompile(ShaderSource, sizeof(ShaderSource) - 1, "garden.hlsl", nullptr, nullptr, "VSMain",
                                "vs_4_0", 0, 0, &vertexCode, &errors);
    if (SUCCEEDED(result))
        result = D3DCompile(ShaderSource, sizeof(ShaderSource) - 1, "garden.hlsl", nullptr, nullptr, "PSMain", "ps_4_0",
                            0, 0, &pixelCode, &errors);
    if (FAILED(result)) {
        // The blob stays null when the compiler has nothing to say, so it is tested before use.
        if (errors) fprintf(stderr, "%s\n", static_cast<const char*>(errors->GetBufferPointer()));
        Fail("D3DCompile", result);
        return false;
    }
    // Byte offsets into garden::Vertex: the position at 0, the normal after three floats at 12,
    // the texture coordinates after six at 24. A change to that struct must be repeated here. The
    // names are the semantics of VSMain's parameters.
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    result =
        device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr, &vertexShader);
    if (SUCCEEDED(result))
        result =
            device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr, &pixelShader);
    // Takes the vertex shader's bytecode because the layout is checked against that shader's input
    // signature.
    if (SUCCEEDED(result))
        result = device->CreateInputLayout(elements, 3, vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                           &layout);
    D3D11_BUFFER_DESC constantDesc = {};
    constantDesc.ByteWidth = sizeof(DrawConstants);
    // Dynamic with CPU write access, as DrawMesh maps and rewrites this buffer for each object.
    constantDesc.Usage = D3D11_USAGE_DYNAMIC;
    constantDesc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    constantDesc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (SUCCEEDED(result)) result = device->CreateBuffer(&constantDesc, nullptr, &constants);
    if (FAILED(result)) Fail("creating the shaders", result);
    return SUCCEEDED(result);
}

// Uploads one cube, shared by all the crates, and one floor. The crates differ only in the
// constants that DrawMesh sets.
bool Game::CreateMeshes()
{
    // Makes a vertex and an index buffer from a mesh, reusing one description for both. Immutable
    // buffers must get their contents at creation, so a mesh must not be empty: a buffer of zero
    // bytes is refused.
    auto upload = [&](const garden::Mesh& mesh, ComPtr<ID3D11Buffer>& vertices, ComPtr<ID3D11Buffer>& indices) {
        D3D11_BUFFER_DESC desc = {};
        desc.Usage = D3D11_USAGE_IMMUTABLE;
        desc.ByteWidth = static_cast<UINT>(mesh.vertices.size() * sizeof(garden::Vertex));
        desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
        D3D11_SUBRESOURCE_DATA data = {mesh.vertices.data(), 0, 0};
        HRESULT result = device->CreateBuffer(&desc, &data, &vertices);
        // The indices are 16 bits wide, which DrawMesh repeats as DXGI_FORMAT_R16_UINT.
        desc.ByteWidth = static_cast<UINT>(mesh.indices.size() * sizeof(uint16_t));
        desc.BindFlags = D3D11_BIND_INDEX_BUFFER;
        data.pSysMem = mesh.indices.data();
        if (SUCCEEDED(result)) result = device->CreateBuffer(&desc, &data, &indices);
        return result;
    };
    const garden::Mesh cube = garden::MakeCube();
    // The floor reaches 14 units each way from the origin, 28 across, and the texture repeats 7
    // times over it, so one tile covers 4 units.
    const garden::Mesh floor = garden::MakeFloor(14, 7);
    cubeIndexCount = static_cast<UINT>(cube.indices.size());
    floorIndexCount = static_cast<UINT>(floor.indices.size());
    HRESULT result = upload(cube, cubeVertices, cubeIndices);
    if (SUCCEEDED(result)) result = upload(floor, floorVertices, floorIndices);
    if (FAILED(result)) Fail("creating the meshes", result);
    return SUCCEEDED(result);
}

// Uploads the crate picture with its whole mip chain and makes the sampler; the floor is drawn
// with the same texture.
bool Game::CreateTexture()
{
    uint32_t size = 0;
    const std::vector<std::vector<uint32_t>> levels = garden::MakeCrateTexture(size);
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = desc.Height = size;
    // A side of 256 gives 9 levels, from 256 down to 1.
    desc.MipLevels = static_cast<UINT>(levels.size());
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.Usage = D3D11_USAGE_IMMUTABLE;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    std::vector<D3D11_SUBRESOURCE_DATA> data;
    data.reserve(levels.size());
    // One entry per mip level, largest first, with its row length in bytes: level 3 is 256 >> 3 =
    // 32 texels wide, so 128 bytes. The entries point into levels, which must therefore live until
    // the texture has been created.
    for (size_t i = 0; i < levels.size(); ++i) data.push_back({levels[i].data(), (size >> i) * 4, 0});
    ComPtr<ID3D11Texture2D> texture;
    HRESULT result = device->CreateTexture2D(&desc, data.data(), &texture);
    if (SUCCEEDED(result)) result = device->CreateShaderResourceView(texture.Get(), nullptr, &crateView);
    D3D11_SAMPLER_DESC samplerDesc = {};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    // Wrapping is what repeats the picture on the floor, whose coordinates run up to 7; clamping
    // would smear the edge texels over most of it.
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    samplerDesc.MaxAnisotropy = 1;
    samplerDesc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    // The zeroed description would limit sampling to the largest level and leave the smaller mips
    // unused.
    samplerDesc.MaxLOD = D3D11_FLOAT32_MAX;
    if (SUCCEEDED(result)) result = device->CreateSamplerState(&samplerDesc, &sampler);
    if (FAILED(result)) Fail("creating the texture", result);
    return SUCCEEDED(result);
}

// Draws one object with the state DrawFrame has bound; only the constants and the two mesh buffers
// change from call to call. If the constant buffer cannot be mapped, the object is left out of
// this frame.
void Game::DrawMesh(const ComPtr<ID3D11Buffer>& vertices, const ComPtr<ID3D11Buffer>& indices, UINT count,
                    const garden::Object& object, const garden::Frame& frame)
{
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Discarding hands out fresh memory, so draws already queued keep the values they were given
    // although the same buffer is rewritten.
    if (FAILED(context->Map(constants.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return;
    // The order follows DrawConstants. The sun's direction need not have length 1, as the pixel
    // shader normalises it.
    DrawConstants values = {object.world,
                            frame.viewProjection,
                            {object.tint[0], object.tint[1], object.tint[2], object.tint[3]},
                            {0.45f, 0.8f, -0.35f, 0},
                            {frame.eye.x, frame.eye.y, frame.eye.z, 1}};
    std::memcpy(mapped.pData, &values, sizeof(values));
    context->Unmap(constants.Get(), 0);
    // The stride is 32 bytes: eight floats a vertex.
    const UINT stride = sizeof(garden::Vertex), offset = 0;
    ID3D11Buffer* vertexBuffer = vertices.Get();
    context->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
    context->IASetIndexBuffer(indices.Get(), DXGI_FORMAT_R16_UINT, 0);
    context->DrawIndexed(count, 0, 0);
}

// Composes the scene for this frame number and draws it into the back buffer, binding all the
// state it needs anew. Nothing is shown until Present.
bool Game::DrawFrame(uint64_t frameNumber, const garden::Steering& steering)
{
    const garden::Frame frame = garden::ComposeFrame(
        frameNumber, static_cast<float>(options.width) / static_cast<float>(options.height), steering);
    ID3D11RenderTargetView* target = backBufferView.Get();
    context->OMSetRenderTargets(1, &target, depthView.Get());
    // The last two values map depth to the full range from 0 to 1, which the projection produces.
    const D3D11_VIEWPORT viewport = {0, 0, static_cast<float>(options.width), static_cast<float>(options.height), 0, 1};
    context->RSSetViewports(1, &viewport);
    context->ClearRenderTargetView(backBufferView.Get(), Sky);
    // 1.0 is the far end of the range. Without this clear the last frame's depths would hide parts
    // of the new picture.
    context->ClearDepthStencilView(depthView.Get(), D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    context->OMSetDepthStencilState(depthState.Get(), 0);
    context->RSSetState(rasterizer.Get());
    context->IASetInputLayout(layout.Get());
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(vertexShader.Get(), nullptr, 0);
    context->PSSetShader(pixelShader.Get(), nullptr, 0);
    ID3D11Buffer* constantBuffer = constants.Get();
    // Both stages read the Draw buffer: the vertex shader the matrices, the pixel shader the tint,
    // the sun and the eye.
    context->VSSetConstantBuffers(0, 1, &constantBuffer);
    context->PSSetConstantBuffers(0, 1, &constantBuffer);
    ID3D11ShaderResourceView* view = crateView.Get();
    context->PSSetShaderResources(0, 1, &view);
    ID3D11SamplerState* samplerState = sampler.Get();
    context->PSSetSamplers(0, 1, &samplerState);

    // ComposeFrame puts the floor first, and every object after it is a crate. Only this order
    // tells which mesh an object gets.
    DrawMesh(floorVertices, floorIndices, floorIndexCount, frame.objects[0], frame);
    for (size_t i = 1; i < frame.objects.size(); ++i)
        DrawMesh(cubeVertices, cubeIndices, cubeIndexCount, frame.objects[i], frame);
    return true;
}

// Copies the back buffer to memory the CPU can read and writes it as an uncompressed 32-bit BMP.
// Call it after DrawFrame and before Present. It returns false on any failure and leaves the
// reporting to the caller.
bool Game::SaveScreenshot(const std::wstring& path)
{
    ComPtr<ID3D11Texture2D> backBuffer;
    if (FAILED(swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer)))) return false;
    D3D11_TEXTURE2D_DESC desc = {};
    backBuffer->GetDesc(&desc);
    // A render target cannot be mapped, so the picture goes through a staging texture. Its size
    // and format stay those of the back buffer, as CopyResource requires; bind and misc flags are
    // cleared because a staging texture may not be bound.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &staging))) return false;
    context->CopyResource(staging.Get(), backBuffer.Get());
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Mapping for reading waits until the GPU has finished the drawing and the copy.
    if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return false;
    std::vector<uint8_t> pixels(static_cast<size_t>(desc.Width) * desc.Height * 4);
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows in the mapped texture lie RowPitch bytes apart, which may be more than width * 4,
        // while the rows in pixels are packed without gaps.
        const auto* row = static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch;
        for (UINT x = 0; x < desc.Width; ++x) {
            uint8_t* out = &pixels[(static_cast<size_t>(y) * desc.Width + x) * 4];
            // The texture stores red, green, blue, and a BMP stores blue, green, red, so the outer
            // two change places.
            out[0] = row[x * 4 + 2];
            out[1] = row[x * 4 + 1];
            out[2] = row[x * 4];
            out[3] = 255;
        }
    }
    context->Unmap(staging.Get(), 0);
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = static_cast<LONG>(desc.Width);
    // A negative height marks the rows as running from top to bottom, the order in which they were
    // copied.
    info.biHeight = -static_cast<LONG>(desc.Height);
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers directly: 14 + 40 = 54 bytes.
    header.bfOffBits = sizeof(header) + sizeof(info);
    // At 1280 x 720 this is 54 + 3686400 = 3686454 bytes. Even 8192 x 8192 needs only about 268
    // million, well within 32 bits.
    header.bfSize = static_cast<DWORD>(header.bfOffBits + pixels.size());
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    const bool ok = fwrite(&header, sizeof(header), 1, file) == 1 && fwrite(&info, sizeof(info), 1, file) == 1 &&
                    fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Its result counts too, since buffered data may only reach the disk here.
    return fclose(file) == 0 && ok;
}

}  // namespace

// Runs the game: messages, input, a save if asked for, then drawing and presenting, once a frame.
// It returns 0 when the frames are done or the window is closed, 1 when starting, presenting or
// the screenshot fails, and 2 for bad arguments.
int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        fputs("usage: CubeGarden [--frames N] [--screenshot FILE.bmp] [--size WxH]\n", stderr);
        return 2;
    }
    Game game;
    if (!game.Start(options)) return 1;
    Chimes chimes;
    chimes.Start();
    chimes.Ring(523.25f);
    garden::Steering steering;
    // The test for a negative count comes first, because the cast would turn -1 into a huge
    // number.
    for (uint64_t frame = 0; options.frames < 0 || frame < static_cast<uint64_t>(options.frames); ++frame) {
        MSG message;
        // Empties the queue without waiting, so that the game goes on drawing when no messages
        // arrive.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Leaves at once, so a window closed before the last frame gives no screenshot.
            if (message.message == WM_QUIT) return 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Comes after the messages, so that keys pressed since the last frame already steer this
        // one.
        if (TheControls.Update(steering.x, steering.z, steering.lit)) chimes.Ring(783.99f);
        if (SaveAsked) {
            SaveAsked = false;
            char text[96];
            snprintf(text, sizeof(text), "crate %.2f %.2f%s\n", steering.x, steering.z, steering.lit ? " lit" : "");
            // A failed save is reported and the game goes on; only drawing output is treated as
            // fatal.
            if (!WriteSavedGame(L"Cube Garden", L"garden.sav", text)) Fail("saving the garden", E_FAIL);
        }
        game.DrawFrame(frame, steering);
        // With --frames 60 this is frame 59, as counting starts at 0. Without a limit there is no
        // last frame.
        const bool last = options.frames >= 0 && frame + 1 == static_cast<uint64_t>(options.frames);
        if (last && !options.screenshot.empty() && !game.SaveScreenshot(options.screenshot)) {
            Fail("saving the screenshot", E_FAIL);
            return 1;
        }
        if (!game.Present()) {
            Fail("Present", E_FAIL);
            return 1;
        }
    }
    return 0;
}
