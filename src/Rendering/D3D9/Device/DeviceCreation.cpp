// Creation and final release of the device: the real Direct3D 11 device and DXGI swap chain on the focus window,
// the implicit swap chain with the game's back buffer, the automatic depth-stencil surface, the state-object
// caches, the constant buffers and the default state.

#include "Rendering/D3D/Shader/ShaderManager.h"
#include "Rendering/D3D9/Device/BackBufferSize.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSwapChain9.h"
#include "Rendering/D3D9/States/DeviceStateUtilities.h"

#include <new>
#include <utility>

namespace tevra {

namespace {

// Builds a device in one pass and takes it apart in one pass. Create allocates the object and runs
// Initialize, which fills in the game's parameters, makes the real device and swap chain, then the
// implicit chain, depth surface, caches and buffers, and last the state record. Each step uses
// what the earlier ones left in the members, so the order matters. A failing step just returns:
// Create then calls FinalRelease, whose Teardown copes with a device that is only partly built.
// The same Teardown serves a complete device.
constexpr uint32_t IndirectFloatsSize = 4096;
// One group is 32 registers of four 4-byte floats: 32 * 16 = 512 bytes.
constexpr uint32_t FloatGroupSize = 512;
constexpr uint32_t IntegersSize = 256;
constexpr uint32_t BooleansSize = 64;
// This slot stays empty in both binding arrays; its buffer is shaderGlobalsBuffer, which is filled
// and bound separately.
constexpr uint32_t ShaderGlobalsSlot = 3;

// A format that is not listed, such as D3DFMT_R5G6B5, gives DXGI_FORMAT_UNKNOWN, which Initialize
// turns into D3DERR_INVALIDCALL. D3DFMT_UNKNOWN itself does not get this far, because Initialize
// replaces it first.
DXGI_FORMAT SwapChainFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8B8G8R8:
        return DXGI_FORMAT_B8G8R8A8_UNORM;
    case D3DFMT_A8B8G8R8:
        return DXGI_FORMAT_R8G8B8A8_UNORM;
    case D3DFMT_A16B16G16R16:
        return DXGI_FORMAT_R16G16B16A16_UNORM;
    default:
        return DXGI_FORMAT_UNKNOWN;
    }
}

// Makes the buffer without initial data, so its contents are undefined until the first write.
// Whatever out held before is released.
HRESULT MakeBuffer(ID3D11Device* device, UINT size, D3D11_USAGE usage, UINT bind, UINT cpuAccess,
                   Microsoft::WRL::ComPtr<ID3D11Buffer>& out)
{
    D3D11_BUFFER_DESC description{};
    description.ByteWidth = size;
    description.Usage = usage;
    description.BindFlags = bind;
    description.CPUAccessFlags = cpuAccess;
    return device->CreateBuffer(&description, nullptr, out.ReleaseAndGetAddressOf());
}

}  // namespace

CloudDirect3DDevice9::CloudDirect3DDevice9() = default;
// Neither does work of its own: Initialize builds the device, and Teardown has already emptied it
// when the destructor runs.
CloudDirect3DDevice9::~CloudDirect3DDevice9() = default;

// The caller must pass a valid out, which is null after any failure. The parameters are filled in
// as creation proceeds, so they may have changed even when it fails.
HRESULT CloudDirect3DDevice9::Create(const DeviceCreation& creation, D3DPRESENT_PARAMETERS* parameters,
                                     CloudDirect3DDevice9** out)
{
    *out = nullptr;
    if (!parameters) return D3DERR_INVALIDCALL;
    auto* made = new (std::nothrow) CloudDirect3DDevice9();
    if (!made) return E_OUTOFMEMORY;
    HRESULT result = made->Initialize(creation, parameters);
    if (FAILED(result)) {
        // Initialize has left its lock guard by now, so FinalRelease enters the lock afresh.
        made->FinalRelease();
        return result;
    }
    *out = made;
    return result;
}

// Runs once, on a new object, with parameters that Create has checked for null.
HRESULT CloudDirect3DDevice9::Initialize(const DeviceCreation& creation, D3DPRESENT_PARAMETERS* parameters)
{
    creationParameters = {creation.adapter, creation.deviceType, creation.focusWindow, creation.behaviorFlags};
    extended = creation.extended;
    autoDepthStencil = parameters->EnableAutoDepthStencil == TRUE;
    // Enabled before the guard below takes the lock, so that the rest of creation already runs
    // under it.
    if (creation.behaviorFlags & D3DCREATE_MULTITHREADED) lock.Enable();
    parent = creation.parent;
    DeviceLockGuard guard(lock);

    // A windowed game may name no focus window and only a device window.
    HWND window = creation.focusWindow ? creation.focusWindow : parameters->hDeviceWindow;
    if (!window || !IsWindow(window)) return D3DERR_INVALIDCALL;
    RECT client{};
    GetClientRect(window, &client);
    UINT clientWidth = static_cast<UINT>(client.right - client.left);
    UINT clientHeight = static_cast<UINT>(client.bottom - client.top);
    // Zeros are replaced in the game's own structure, so it can read back what it got: a width of
    // 0 on a 1280 pixel wide client area becomes 1280. If the client area is empty too, the test
    // further down refuses the call.
    if (parameters->BackBufferWidth == 0) parameters->BackBufferWidth = clientWidth;
    if (parameters->BackBufferHeight == 0) parameters->BackBufferHeight = clientHeight;
    if (parameters->BackBufferFormat == D3DFMT_UNKNOWN) parameters->BackBufferFormat = D3DFMT_X8R8G8B8;
    if (parameters->BackBufferCount == 0) parameters->BackBufferCount = 1;
    parameters->hDeviceWindow = window;
    if (parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0) return D3DERR_INVALIDCALL;
    // A sample count of 0 marks a type that cannot be used, and it is refused before any Direct3D
    // object exists.
    if (SampleCountOf(parameters->MultiSampleType) == 0) return D3DERR_INVALIDCALL;

    BackBufferSize configured = ConfiguredBackBufferSize();
    DXGI_SWAP_CHAIN_DESC chain{};
    // The real chain follows the configured size or else the window, not the game's back buffer.
    // With a 1280x720 client area, an 800x600 back buffer and nothing configured, the chain is
    // 1280x720 while the game's surfaces and viewport stay 800x600. Width and height fall back
    // separately.
    chain.BufferDesc.Width = configured.width ? configured.width : clientWidth;
    chain.BufferDesc.Height = configured.height ? configured.height : clientHeight;
    chain.BufferDesc.RefreshRate = {parameters->FullScreen_RefreshRateInHz, 1};
    chain.BufferDesc.Format = SwapChainFormat(parameters->BackBufferFormat);
    // The game's back buffer is resolved before the blit, so the real swap chain never needs samples.
    chain.SampleDesc = {1, 0};
    chain.BufferUsage = DXGI_USAGE_SHADER_INPUT | DXGI_USAGE_RENDER_TARGET_OUTPUT;
    if (parameters->SwapEffect == D3DSWAPEFFECT_DISCARD) chain.BufferUsage |= DXGI_USAGE_DISCARD_ON_PRESENT;
    chain.BufferCount = parameters->BackBufferCount;
    chain.OutputWindow = window;
    // The real chain starts windowed whatever the game asked for; its Windowed field is not read
    // here.
    chain.Windowed = TRUE;
    chain.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    chain.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    // Direct3D 11 would refuse these too, but a proxied device accepts anything: refuse them here alike.
    if (chain.BufferDesc.Format == DXGI_FORMAT_UNKNOWN || chain.BufferDesc.Width == 0 || chain.BufferDesc.Height == 0)
        return D3DERR_INVALIDCALL;

    Microsoft::WRL::ComPtr<IDXGISwapChain> dxgiChain;
    // Only this level is asked for, so hardware without it fails creation and does not get a lower
    // one.
    const D3D_FEATURE_LEVEL wanted = D3D_FEATURE_LEVEL_11_0;
    HRESULT result = D3D11CreateDeviceAndSwapChain(
        nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, &wanted, 1, D3D11_SDK_VERSION,
        &chain, dxgiChain.GetAddressOf(), device.GetAddressOf(), &featureLevel, context.GetAddressOf());
    if (FAILED(result)) return result;
    // A success code alone is not enough, since the code below uses all three pointers without
    // further tests.
    if (!device || !context || !dxgiChain) return E_FAIL;

    CloudDirect3DSwapChain9* implicit = nullptr;
    result = CloudDirect3DSwapChain9::Create(this, *parameters, &implicit);
    if (FAILED(result)) return result;
    // Adopted before the next call that can fail, so that Teardown finds the chain and releases
    // it.
    swapChains[0].Adopt(implicit);
    swapChainCount = 1;
    result = implicit->AttachDxgiSwapChain(dxgiChain.Get());
    if (FAILED(result)) return result;

    if (autoDepthStencil) {
        D3DSURFACE_DESC depth{};
        depth.Format = D3DFMT_D24S8;
        depth.Type = D3DRTYPE_SURFACE;
        depth.Usage = D3DUSAGE_DEPTHSTENCIL;
        depth.Pool = D3DPOOL_DEFAULT;
        // Samples and size repeat those of the back buffer, because Direct3D 11 needs a render
        // target and depth view bound together to match in both.
        depth.MultiSampleType = parameters->MultiSampleType;
        depth.MultiSampleQuality = parameters->MultiSampleQuality;
        depth.Width = parameters->BackBufferWidth;
        depth.Height = parameters->BackBufferHeight;
        CloudDirect3DSurface9* surface = nullptr;
        result = CloudDirect3DSurface9::CreateFromDesc(this, implicit, static_cast<IDirect3DSwapChain9*>(implicit),
                                                       depth, &surface);
        if (FAILED(result)) return result;
        autoDepthStencilSurface.Adopt(surface);
    }

    CloudDirect3DSurface9* backBuffer = implicit->BackBuffer(0);
    ID3D11RenderTargetView* target = backBuffer ? backBuffer->RenderTargetView() : nullptr;
    // Bound directly on the context; the same two surfaces are entered in the state record below,
    // and the two must agree.
    context->OMSetRenderTargets(1, &target,
                                autoDepthStencilSurface ? autoDepthStencilSurface->DepthStencilView() : nullptr);

    // The manager and the caches are built from the plain device pointer, so Teardown drops them
    // before the device.
    shaderManager = std::make_unique<ShaderManager>(device.Get());
    blendStates = std::make_unique<BlendStateCache>(device.Get());
    depthStencilStates = std::make_unique<DepthStencilStateCache>(device.Get());
    rasterizerStates = std::make_unique<RasterizerStateCache>(device.Get());
    samplerStates = std::make_unique<SamplerStateCache>(device.Get());

    result = CreateBuffers();
    if (FAILED(result)) return result;

    // The defaults come first; the lines after it replace those that depend on the surfaces and
    // the back buffer size.
    SetDefaultDeviceState(state);
    state.renderTargets[0].Set(backBuffer);
    state.depthStencilSurface.Set(autoDepthStencilSurface.Get());
    state.viewport = {
        0.0f, 0.0f, static_cast<float>(parameters->BackBufferWidth), static_cast<float>(parameters->BackBufferHeight),
        0.0f, 1.0f};
    state.depthStencil.DepthEnable = parameters->EnableAutoDepthStencil ? TRUE : FALSE;
    // A game that never sets a viewport or a scissor rectangle draws into the whole target.
    context->RSSetViewports(1, &state.viewport);
    state.scissorRect = {0, 0, static_cast<LONG>(parameters->BackBufferWidth),
                         static_cast<LONG>(parameters->BackBufferHeight)};
    return S_OK;
}

// Needs the device and the context. A failure part way leaves the finished buffers in the members
// for Teardown.
HRESULT CloudDirect3DDevice9::CreateBuffers()
{
    auto make = [this](uint32_t size, uint32_t mask, uint32_t slot) {
        return ConstantBufferBinding::Create(device.Get(), context.Get(), size, mask, slot);
    };
    vertexConstantBuffers[4] = make(IndirectFloatsSize, StageMaskVertex, 4);
    for (uint32_t group = 0; group < 8; ++group)
        vertexConstantBuffers[5 + group] = make(FloatGroupSize, StageMaskVertex, 5 + group);
    vertexConstantBuffers[1] = make(IntegersSize, StageMaskVertex, 1);
    vertexConstantBuffers[2] = make(BooleansSize, StageMaskVertex, 2);
    // One buffer serves slot 0 of both stages: its mask names both, and the pixel array shares the
    // same binding. The register slots are made separately because each stage has its own
    // registers.
    vertexConstantBuffers[0] = make(FixedFunctionConstantsSize, StageMaskVertex | StageMaskPixel, 0);
    pixelConstantBuffers[0] = vertexConstantBuffers[0];
    pixelConstantBuffers[4] = make(IndirectFloatsSize, StageMaskPixel, 4);
    for (uint32_t group = 0; group < 8; ++group)
        pixelConstantBuffers[5 + group] = make(FloatGroupSize, StageMaskPixel, 5 + group);
    pixelConstantBuffers[1] = make(IntegersSize, StageMaskPixel, 1);
    pixelConstantBuffers[2] = make(BooleansSize, StageMaskPixel, 2);
    // The bindings are checked together here, so any slot left empty, apart from the globals slot,
    // fails the creation.
    for (uint32_t slot = 0; slot < ConstantBufferSlots; ++slot) {
        if (slot == ShaderGlobalsSlot) continue;
        if (!vertexConstantBuffers[slot] || !pixelConstantBuffers[slot]) return E_OUTOFMEMORY;
    }

    ID3D11Device* d3d11 = device.Get();
    HRESULT result = MakeBuffer(d3d11, sizeof(ShaderGlobalsConvert), D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0,
                                shaderGlobalsBuffer);
    // Each step runs only if the one before it succeeded, so result keeps the first error.
    if (SUCCEEDED(result))
        result =
            MakeBuffer(d3d11, ColorFillBufferSize, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, colorFillBuffer);
    if (SUCCEEDED(result))
        result = MakeBuffer(d3d11, UserPointerBufferSize, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0,
                            userPointerVertexBuffer);
    if (SUCCEEDED(result))
        result = MakeBuffer(d3d11, UserPointerBufferSize, D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0,
                            userPointerIndexBuffer);
    // The one dynamic buffer here, which the CPU may map for writing; the others have default
    // usage.
    if (SUCCEEDED(result))
        result = MakeBuffer(d3d11, PresentBufferSize, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER,
                            D3D11_CPU_ACCESS_WRITE, presentBuffer);
    if (FAILED(result)) return result;
    ID3D11Buffer* globals = shaderGlobalsBuffer.Get();
    // Bound once for both stages; later refills change only the contents.
    context->VSSetConstantBuffers(ShaderGlobalsSlot, 1, &globals);
    context->PSSetConstantBuffers(ShaderGlobalsSlot, 1, &globals);
    return S_OK;
}

// Everything the device keeps goes here, also what a failed creation had made: the surfaces and swap chain that
// only the device held, any state block still recording, the declarations, the buffers and the real device.
void CloudDirect3DDevice9::Teardown()
{
    {
        // The swap empties the record first, and its old references are dropped as this block
        // ends. Whatever that release sets off finds an empty state, with the real device still in
        // place.
        DeviceStateRecord empty;
        std::swap(state, empty);
    }
    recordingStateBlock.Reset();
    autoDepthStencilSurface.Reset();
    for (InternalRef<CloudDirect3DSwapChain9>& chain : swapChains) chain.Reset();
    swapChainCount = 0;
    fvfDeclarations.clear();
    for (InternalRef<CloudDirect3DPixelShader9>& stage : fixedPixelStages) stage.Reset();
    for (auto& slot : vertexConstantBuffers) slot.reset();
    // The shared slot 0 binding goes only here, when the second array lets go of it.
    for (auto& slot : pixelConstantBuffers) slot.reset();
    shaderGlobalsBuffer.Reset();
    colorFillBuffer.Reset();
    presentBuffer.Reset();
    userPointerVertexBuffer.Reset();
    userPointerIndexBuffer.Reset();
    resolveView.Reset();
    resolveTexture.Reset();
    shaderManager.reset();
    blendStates.reset();
    depthStencilStates.reset();
    rasterizerStates.reset();
    samplerStates.reset();
    // The context is null when creation failed before Direct3D 11 was reached. ClearState drops
    // the context's hold on bound views and buffers, and Flush lets Direct3D 11 carry out
    // destruction that it would otherwise put off.
    if (context) {
        context->ClearState();
        context->Flush();
    }
    context.Reset();
    device.Reset();
    parent.Reset();
}

// The lock is a member, so it must be left before the delete; a scoped guard would touch it
// afterwards. Nobody may use the device once this returns.
void CloudDirect3DDevice9::FinalRelease()
{
    lock.Enter();
    Teardown();
    lock.Leave();
    delete this;
}

}  // namespace tevra
