// Present, Clear, ColorFill and StretchRect of the emulated device against the system's own Direct3D 9, the judge:
// both draw the same scene and the pixels are compared.

#include "D3D9TestDevices.h"

#include "Common/Utility/JsonComplex.h"
#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

namespace {

using namespace tests;
using Microsoft::WRL::ComPtr;

// Pixels are taken at two places: back buffers are read from either device, while PresentCapture
// keeps the frames that the emulated device presents. DevicePair owns the windows and devices of
// both sides, and Both replays one callable on each. Where the system has no counterpart, as with
// a configured swap chain size or the Direct3D 11 context, fixed values are expected instead. A
// capture has to exist before the present it is to record, and emulatedResult is checked before a
// pair is used, because a failed creation leaves no device to call.
constexpr D3DCOLOR Red = 0xFFFF0000;
constexpr D3DCOLOR Green = 0xFF00FF00;
constexpr D3DCOLOR Blue = 0xFF0000FF;
constexpr D3DCOLOR White = 0xFFFFFFFF;
constexpr D3DCOLOR Grey = 0xFF404040;

// One device on each side, on windows of the same client size.
struct DevicePair {
    DevicePair(UINT width, UINT height, D3DPRESENT_PARAMETERS parameters, bool extended = false,
               DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING)
        : emulatedWindow(static_cast<int>(width), static_cast<int>(height)),
          systemWindow(static_cast<int>(width), static_cast<int>(height))
    {
        emulatedObject = EmulatedDirect3D(extended);
        systemObject = SystemDirect3D();
        // Each side gets a copy of its own, because device creation writes the values it chose
        // back into the structure. Tests read those of the emulated side.
        emulatedParameters = parameters;
        D3DPRESENT_PARAMETERS systemParameters = parameters;
        // One pointer serves both branches. After the plain branch it holds an ordinary device, so
        // no Ex method may be called through it.
        IDirect3DDevice9Ex* made = nullptr;
        emulatedResult =
            extended ? emulatedObject->CreateDeviceEx(0, D3DDEVTYPE_HAL, emulatedWindow.Handle(), flags,
                                                      &emulatedParameters, nullptr, &made)
                     : emulatedObject->CreateDevice(0, D3DDEVTYPE_HAL, emulatedWindow.Handle(), flags,
                                                    &emulatedParameters, reinterpret_cast<IDirect3DDevice9**>(&made));
        // Attach takes over the reference that creation returned. Assigning the pointer would add
        // a second one that nobody releases.
        emulated.Attach(made);
        // The system side uses software vertex processing whatever flags says. Its result is not
        // kept, so a failure shows only as an empty system pointer.
        systemObject->CreateDevice(0, D3DDEVTYPE_HAL, systemWindow.Handle(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                   &systemParameters, &system);
    }

    // The same calls on both devices.
    template <typename Draw>
    void Both(Draw draw)
    {
        // The callable runs twice, so it must not carry device objects or changed state over from
        // the first run to the second.
        draw(emulated.Get());
        draw(system.Get());
    }

    Image EmulatedBackBuffer()
    {
        ComPtr<IDirect3DSurface9> surface;
        emulated->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
        return ReadEmulatedSurface(surface.Get());
    }

    Image SystemBackBuffer()
    {
        ComPtr<IDirect3DSurface9> surface;
        system->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
        return ReadSystemSurface(system.Get(), surface.Get());
    }

    // Members go in reverse order: the devices first, then the Direct3D objects, the windows last.
    // Moving the windows down would destroy them under living devices.
    TestWindow emulatedWindow;
    TestWindow systemWindow;
    ComPtr<IDirect3D9Ex> emulatedObject;
    ComPtr<IDirect3D9> systemObject;
    D3DPRESENT_PARAMETERS emulatedParameters{};
    // Stays a failure until creation has delivered its own result.
    HRESULT emulatedResult = E_FAIL;
    ComPtr<IDirect3DDevice9> emulated;
    ComPtr<IDirect3DDevice9> system;
};

TEST(D3D9Present, ZeroParametersTakeTheClientAreaAndPresentTheClearedBackBuffer)
{
    D3DPRESENT_PARAMETERS zero{};
    zero.Windowed = TRUE;
    zero.SwapEffect = D3DSWAPEFFECT_DISCARD;
    for (bool extended : {false, true}) {
        DevicePair pair(1024, 768, zero, extended);
        ASSERT_EQ(pair.emulatedResult, S_OK);
        ASSERT_TRUE(pair.system);
        EXPECT_EQ(pair.emulatedParameters.BackBufferWidth, 1024u);
        EXPECT_EQ(pair.emulatedParameters.BackBufferHeight, 768u);
        // The zeros passed in are replaced: an unknown format becomes X8R8G8B8, a count of 0
        // becomes 1, and a null device window becomes the window given at creation.
        EXPECT_EQ(pair.emulatedParameters.BackBufferFormat, D3DFMT_X8R8G8B8);
        EXPECT_EQ(pair.emulatedParameters.BackBufferCount, 1u);
        EXPECT_EQ(pair.emulatedParameters.hDeviceWindow, pair.emulatedWindow.Handle());

        PresentCapture capture(pair.emulated.Get());
        pair.Both([](IDirect3DDevice9* device) { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0); });
        // The reference is read from a back buffer that is never presented, since
        // D3DSWAPEFFECT_DISCARD leaves the content undefined after a present.
        Image expected = pair.SystemBackBuffer();
        if (extended) {
            ComPtr<IDirect3DDevice9Ex> ex;
            ASSERT_EQ(pair.emulated.As(&ex), S_OK);
            EXPECT_EQ(ex->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), S_OK);
        } else {
            EXPECT_EQ(pair.emulated->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
        }
        // Exactly one frame, so a present that shows nothing or shows twice is caught as well.
        ASSERT_EQ(capture.Frames(), 1);
        EXPECT_EQ(CountDifferences(capture.LastFrame(), expected), 0u) << "extended " << extended;
    }
}

TEST(D3D9Present, ColorFillCoversExactlyItsRectangle)
{
    DevicePair pair(800, 600, WindowedParameters(800, 600));
    ASSERT_EQ(pair.emulatedResult, S_OK);
    struct Case {
        RECT rect;
        // Right and bottom are exclusive: (110 - 10) * (70 - 20) = 5000. The second and last cases
        // reach the edge of the buffer itself.
        size_t pixels;
    } cases[] = {{{10, 20, 110, 70}, 5000}, {{700, 0, 800, 1}, 100}, {{0, 0, 1, 1}, 1}, {{0, 0, 800, 600}, 480000}};
    for (const Case& fill : cases) {
        pair.Both([&](IDirect3DDevice9* device) {
            ComPtr<IDirect3DSurface9> backBuffer;
            device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
            // Clearing first removes the green of the previous case, which would otherwise be
            // counted again.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, Grey, 1.0f, 0);
            EXPECT_EQ(device->ColorFill(backBuffer.Get(), &fill.rect, Green), S_OK);
        });
        Image emulated = pair.EmulatedBackBuffer();
        EXPECT_EQ(CountPixels(emulated, Green), fill.pixels) << fill.rect.left << "," << fill.rect.top;
        // The count alone would accept a rectangle of the right size in the wrong place; the
        // comparison with the system settles the position.
        EXPECT_EQ(CountDifferences(emulated, pair.SystemBackBuffer()), 0u);
    }
    ComPtr<IDirect3DSurface9> backBuffer;
    pair.emulated->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    // The right edge is one pixel past the width of 800. The call is refused and not clipped.
    RECT outside = {700, 0, 801, 1};
    EXPECT_EQ(pair.emulated->ColorFill(backBuffer.Get(), &outside, Green), D3DERR_INVALIDCALL);
    ComPtr<IDirect3DSurface9> plain;
    ASSERT_EQ(pair.emulated->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr),
              S_OK);
    EXPECT_EQ(pair.emulated->ColorFill(plain.Get(), nullptr, Green), D3DERR_INVALIDCALL);
}

// Four quadrants, drawn with ColorFill into a render target and stretched into the back buffer.
void DrawQuadrants(IDirect3DDevice9* device, UINT width, UINT height)
{
    ComPtr<IDirect3DSurface9> target;
    // The target has half the size of the back buffer, so the stretch has to double it. For 800 x
    // 600 the target is 400 x 300 and each quadrant 200 x 150. An ASSERT that fails here leaves
    // only this function, and the caller goes on.
    ASSERT_EQ(device->CreateRenderTarget(width / 2, height / 2, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target,
                                         nullptr),
              S_OK);
    ComPtr<IDirect3DSurface9> backBuffer;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    LONG w = static_cast<LONG>(width / 4);
    LONG h = static_cast<LONG>(height / 4);
    RECT quadrants[] = {{0, 0, w, h}, {w, 0, 2 * w, h}, {0, h, w, 2 * h}, {w, h, 2 * w, 2 * h}};
    D3DCOLOR colours[] = {Red, Green, Blue, White};
    for (int i = 0; i < 4; ++i) device->ColorFill(target.Get(), &quadrants[i], colours[i]);
    EXPECT_EQ(device->StretchRect(target.Get(), nullptr, backBuffer.Get(), nullptr, D3DTEXF_POINT), S_OK);
}

TEST(D3D9Present, StretchRectAndAConfiguredSwapChainSizeKeepTheQuadrantsInPlace)
{
    // An empty root drops properties that were set earlier in the process.
    tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>());
    // The size has to be set before the device is made. It is put back to "0x0" straight
    // afterwards, which parses as no size, so that later tests get swap chains without it.
    tevra::SetStringProperty("Cloud.GPU.BackBufferSize", "1920x1080");
    DevicePair pair(800, 600, WindowedParameters(800, 600));
    tevra::SetStringProperty("Cloud.GPU.BackBufferSize", "0x0");
    ASSERT_EQ(pair.emulatedResult, S_OK);
    D3DVIEWPORT9 viewport{};
    pair.emulated->GetViewport(&viewport);
    // The game keeps seeing the 800 it asked for; the configured size applies to the swap chain
    // alone.
    EXPECT_EQ(viewport.Width, 800u);

    pair.Both([](IDirect3DDevice9* device) { DrawQuadrants(device, 800, 600); });
    Image emulated = pair.EmulatedBackBuffer();
    Image system = pair.SystemBackBuffer();
    // Linear filtering may blend the edges between quadrants; their insides must agree.
    for (auto [x, y] : {std::pair{200u, 150u}, {600u, 150u}, {200u, 450u}, {600u, 450u}})
        EXPECT_EQ(emulated.At(x, y) & 0xFFFFFF, system.At(x, y) & 0xFFFFFF) << x << "," << y;

    PresentCapture capture(pair.emulated.Get());
    ASSERT_EQ(pair.emulated->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    const Image& frame = capture.LastFrame();
    ASSERT_EQ(frame.width, 1920u);
    ASSERT_EQ(frame.height, 1080u);
    // The four points are the centres of the quadrants at the new size: 480 is a quarter of 1920
    // and 270 a quarter of 1080. The top byte is masked off because it has no meaning in an X8
    // format.
    EXPECT_EQ(frame.At(480, 270) & 0xFFFFFF, Red & 0xFFFFFF);
    EXPECT_EQ(frame.At(1440, 270) & 0xFFFFFF, Green & 0xFFFFFF);
    EXPECT_EQ(frame.At(480, 810) & 0xFFFFFF, Blue & 0xFFFFFF);
    EXPECT_EQ(frame.At(1440, 810) & 0xFFFFFF, White & 0xFFFFFF);

    // Only the top-left quarter of the back buffer, spread over the whole swap chain.
    RECT quarter = {0, 0, 400, 300};
    ASSERT_EQ(pair.emulated->Present(&quarter, nullptr, nullptr, nullptr), S_OK);
    // The centre of the frame now maps to (200, 150), deep inside red. If the source rectangle
    // were ignored it would map to (400, 300), where all four colours meet.
    EXPECT_EQ(capture.LastFrame().At(960, 540) & 0xFFFFFF, Red & 0xFFFFFF);
}

TEST(D3D9Present, AMultisampledBackBufferIsResolvedBeforeItIsPresented)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(320, 240);
    parameters.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    parameters.MultiSampleQuality = 3;  // announced, but never asked of the real device
    DevicePair pair(320, 240, parameters);
    ASSERT_EQ(pair.emulatedResult, S_OK);
    PresentCapture capture(pair.emulated.Get());
    pair.emulated->Clear(0, nullptr, D3DCLEAR_TARGET, Blue, 1.0f, 0);
    ComPtr<IDirect3DSurface9> backBuffer;
    pair.emulated->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    // The border at 160 falls between two pixels, so all samples of a pixel agree and resolving
    // leaves no mixed colours. The two counts together cover the whole 320 x 240 frame.
    RECT left = {0, 0, 160, 240};
    pair.emulated->ColorFill(backBuffer.Get(), &left, Red);
    ASSERT_EQ(pair.emulated->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(CountPixels(capture.LastFrame(), Red), 160u * 240u);
    EXPECT_EQ(CountPixels(capture.LastFrame(), Blue), 160u * 240u);

    // A multisampled StretchRect source is resolved the same way.
    ComPtr<IDirect3DSurface9> samples, plain;
    ASSERT_EQ(pair.emulated->CreateRenderTarget(64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, FALSE, &samples,
                                                nullptr),
              S_OK);
    ASSERT_EQ(
        pair.emulated->CreateRenderTarget(64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &plain, nullptr),
        S_OK);
    pair.emulated->ColorFill(samples.Get(), nullptr, Green);
    EXPECT_EQ(pair.emulated->StretchRect(samples.Get(), nullptr, plain.Get(), nullptr, D3DTEXF_NONE), S_OK);
    // The pixels are read from the plain target because a multisampled surface cannot be locked.
    EXPECT_EQ(CountPixels(ReadEmulatedSurface(plain.Get()), Green), 64u * 64u);
}

// The internal draws change the context and must put back what the game's next draw relies on.
TEST(D3D9Present, InternalDrawsLeaveTheContextAsTheyFoundIt)
{
    DevicePair pair(256, 256, WindowedParameters(256, 256));
    ASSERT_EQ(pair.emulatedResult, S_OK);
    auto* device = static_cast<tevra::CloudDirect3DDevice9*>(pair.emulated.Get());
    ID3D11DeviceContext* context = device->Context();
    // Direct3D 11 returns the same object for equal sampler descriptions. The pointer comparison
    // below therefore only means something if these values differ from those of the internal
    // draws.
    D3D11_SAMPLER_DESC samplerDescription{};
    samplerDescription.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    samplerDescription.AddressU = samplerDescription.AddressV = samplerDescription.AddressW =
        D3D11_TEXTURE_ADDRESS_MIRROR;
    samplerDescription.MaxLOD = 3.0f;
    ID3D11SamplerState* sampler = nullptr;
    ASSERT_EQ(device->SamplerStates().Get(&samplerDescription, &sampler), S_OK);
    ID3D11SamplerState* samplers[4] = {sampler, sampler, sampler, sampler};
    // The samplers, and the viewport below, are set on the context itself and not through the
    // Direct3D 9 device, so the device has no record from which it could restore them. It has to
    // read them back from the context.
    context->PSSetSamplers(0, 4, samplers);
    ID3D11Buffer* constants[2] = {nullptr, nullptr};
    context->PSGetConstantBuffers(3, 1, &constants[0]);  // the shader globals at b3
    D3D11_VIEWPORT viewport = {5, 6, 70, 80, 0, 1};
    context->RSSetViewports(1, &viewport);
    ComPtr<ID3D11RenderTargetView> targetBefore;
    context->OMGetRenderTargets(1, &targetBefore, nullptr);

    ComPtr<IDirect3DSurface9> backBuffer;
    pair.emulated->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    ComPtr<IDirect3DSurface9> target;
    pair.emulated->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr);
    // The fill, the stretch and the present run one after another without a check in between, so
    // state lost by one of the three shows at the end.
    pair.emulated->ColorFill(target.Get(), nullptr, Red);
    RECT part = {0, 0, 32, 32};
    pair.emulated->StretchRect(target.Get(), &part, backBuffer.Get(), nullptr, D3DTEXF_LINEAR);
    pair.emulated->Present(&part, nullptr, nullptr, nullptr);

    ID3D11SamplerState* after[4] = {};
    context->PSGetSamplers(0, 4, after);
    // Each getter call adds a reference, which is given back here, as it is for the two constant
    // buffers below.
    for (ID3D11SamplerState*& each : after) {
        EXPECT_EQ(each, sampler);
        if (each) each->Release();
    }
    context->PSGetConstantBuffers(3, 1, &constants[1]);
    EXPECT_EQ(constants[1], constants[0]);
    for (ID3D11Buffer* buffer : constants)
        if (buffer) buffer->Release();
    // On input this is the room in the array, on output the number of viewports bound, so it has
    // to be 1 before the call.
    UINT count = 1;
    D3D11_VIEWPORT viewportAfter{};
    context->RSGetViewports(&count, &viewportAfter);
    EXPECT_EQ(viewportAfter.TopLeftX, 5.0f);
    EXPECT_EQ(viewportAfter.Width, 70.0f);
    ComPtr<ID3D11RenderTargetView> targetAfter;
    context->OMGetRenderTargets(1, &targetAfter, nullptr);
    EXPECT_EQ(targetAfter.Get(), targetBefore.Get());
}

// A game's draw after ColorFill, StretchRect and Present, with no state set again, draws as on the system.
TEST(D3D9Present, TheNextDrawAfterInternalDrawsIsUnchanged)
{
    DevicePair pair(320, 240, WindowedParameters(320, 240));
    ASSERT_EQ(pair.emulatedResult, S_OK);
    // The layout has to match the FVF below: four floats for the transformed position, then the
    // colour, 20 bytes without padding. Its size is also the stride given to the draw.
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    const Vertex triangle[3] = {
        {40.0f, 30.0f, 0.5f, 1.0f, Red}, {280.0f, 60.0f, 0.5f, 1.0f, Green}, {60.0f, 210.0f, 0.5f, 0.5f, Blue}};
    pair.Both([&](IDirect3DDevice9* device) {
        ComPtr<IDirect3DSurface9> second, backBuffer;
        device->CreateRenderTarget(320, 240, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &second, nullptr);
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
        // The surface stays bound as target 1 while StretchRect reads from it. Direct3D 11 does
        // not let a resource be read and bound for output at once, so the internal draw has to
        // unbind it and put it back.
        device->SetRenderTarget(1, second.Get());
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, Grey, 1.0f, 0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex));
        RECT corner = {0, 0, 32, 32};
        device->ColorFill(second.Get(), &corner, White);
        RECT into = {288, 208, 320, 240};
        device->StretchRect(second.Get(), &corner, backBuffer.Get(), &into, D3DTEXF_LINEAR);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // This clear wipes everything drawn so far, so the images compared below show the second
        // triangle alone.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, Grey, 1.0f, 0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex));
    });
    Image emulated = pair.EmulatedBackBuffer();
    Image system = pair.SystemBackBuffer();
    // The corners span an area of (240 * 180 - 20 * 30) / 2 = 21300 pixels, so 20000 leaves room
    // for edges. Without this check, two empty pictures would agree too.
    EXPECT_GT(emulated.pixels.size() - CountPixels(emulated, Grey), 20000u);  // the triangle is there
    // Edges may round differently; the picture must agree elsewhere.
    EXPECT_LT(CountDifferences(emulated, system, 8), 400u);
}

TEST(D3D9Present, ClearTouchesOnlyWhatItsFlagsName)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(64, 64);
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;  // always made as D24S8
    DevicePair pair(64, 64, parameters);
    ASSERT_EQ(pair.emulatedResult, S_OK);
    // The surface belongs to the device, and this plain pointer takes no reference, so it is good
    // only while the pair lives.
    IDirect3DSurface9* depth =
        static_cast<tevra::CloudDirect3DDevice9*>(pair.emulated.Get())->autoDepthStencilSurface.Get();
    ASSERT_TRUE(depth);
    D3DSURFACE_DESC description;
    depth->GetDesc(&description);
    EXPECT_EQ(description.Format, D3DFMT_D24S8);
    ComPtr<IDirect3DSwapChain9> container;
    // The automatic depth surface names the swap chain as its container, unlike a surface created
    // on its own.
    EXPECT_EQ(depth->GetContainer(IID_PPV_ARGS(&container)), S_OK);

    D3DRECT rect = {0, 0, 8, 8};
    // The rectangle covers 8 x 8 pixels, but the count at the end expects red in all 64 x 64.
    pair.emulated->Clear(1, &rect, D3DCLEAR_TARGET, Red, 1.0f, 0);  // rectangles are not used
    // Blue is passed without D3DCLEAR_TARGET, so the colour must be ignored and red must stay.
    pair.emulated->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, Blue, 0.5f, 7);
    EXPECT_EQ(CountPixels(pair.EmulatedBackBuffer(), Red), 64u * 64u);
}

TEST(D3D9Present, SwapChainAnswersForItsBackBuffersAndMode)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(800, 600, D3DFMT_A8R8G8B8);
    parameters.FullScreen_RefreshRateInHz = 60;
    DevicePair pair(800, 600, parameters);
    ASSERT_EQ(pair.emulatedResult, S_OK);
    ComPtr<IDirect3DSwapChain9> chain;
    ASSERT_EQ(pair.emulated->GetSwapChain(0, &chain), S_OK);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(chain->GetDisplayMode(&mode), S_OK);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.RefreshRate, 60u);
    // The back buffer was asked for with alpha, but the display mode is reported as X8R8G8B8.
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    ComPtr<IDirect3DSurface9> second;
    // There is one back buffer, so index 1 is already out of range. The same holds for swap chain
    // 1 below.
    EXPECT_EQ(chain->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &second), D3DERR_INVALIDCALL);
    EXPECT_EQ(pair.emulated->GetDisplayMode(1, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(pair.emulated->GetNumberOfSwapChains(), 1u);
    // InVBlank starts as TRUE, so reading FALSE afterwards proves that the call wrote it.
    D3DRASTER_STATUS raster{TRUE, 5};
    EXPECT_EQ(chain->GetRasterStatus(&raster), D3D_OK);
    EXPECT_FALSE(raster.InVBlank);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), S_OK);
}

TEST(D3D9Present, UnsupportedBackBufferFormatsMakeNoDevice)
{
    TestWindow window(64, 64);
    ComPtr<IDirect3D9Ex> direct3D = EmulatedDirect3D(false);
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(64, 64, D3DFMT_R5G6B5);
    ComPtr<IDirect3DDevice9> device;
    // The failure code is left open; what counts is that creation does not succeed and that the
    // pointer stays empty.
    EXPECT_NE(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window.Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              S_OK);
    EXPECT_FALSE(device);
}

}  // namespace
