// The life of the emulated device and its surfaces: objects that the game holds keep the device alive, what the
// device holds itself does not, and creation and release leave nothing behind. Also surface locks, shader
// constants and a multithreaded device.

#include "D3D9TestDevices.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Rendering/D3D9/Resources/CloudDirect3DSurface9.h"
#include "Support/ReportCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using namespace tests;
using Microsoft::WRL::ComPtr;

// Watches ownership from outside, through the reference count of the parent Direct3D object, which
// References reads by adding a reference and returning what is left after its release. A living
// device holds one reference on that parent, and surfaces in the caller's hands keep the device
// living, so the count falls back only when the last of them goes. Most of the other tests call
// the public interfaces and check results, pointers and pixels. The constants test also casts the
// device to its own class, to read the dirty groups in the state record and to start uploads
// itself.
ULONG References(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// The result code is not passed on: a failed creation shows as an empty pointer, which callers
// must check before use. The depth format is filled in each time but counts only when depth is
// TRUE.
ComPtr<IDirect3DDevice9> MakeDevice(IDirect3D9Ex* direct3D, HWND window, UINT width, UINT height,
                                    DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING, BOOL depth = FALSE)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(width, height);
    parameters.EnableAutoDepthStencil = depth;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    ComPtr<IDirect3DDevice9> device;
    direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, flags, &parameters, &device);
    return device;
}

TEST(D3D9Lifetime, ObjectsReleasedAfterTheDeviceKeepItUntilTheyGo)
{
    TestWindow window(64, 64);
    ComPtr<IDirect3D9Ex> direct3D = EmulatedDirect3D(false);
    // The baseline is taken before the device exists, and the later counts are compared with it.
    ULONG before = References(direct3D.Get());
    ComPtr<IDirect3DDevice9> device = MakeDevice(direct3D.Get(), window.Handle(), 64, 64, 0, TRUE);
    ASSERT_TRUE(device);
    EXPECT_EQ(References(direct3D.Get()), before + 1);
    ComPtr<IDirect3DSurface9> backBuffer, target;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
    ASSERT_EQ(device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr),
              S_OK);
    // Interface private data is legal: it is held without a report and dropped with its surface.
    IUnknown* held = direct3D.Get();
    // With D3DSPD_IUNKNOWN the surface takes its own reference on the object. That object is the
    // parent, so the count rises to before + 2 and its later fall shows when the surface really
    // goes.
    ASSERT_EQ(target->SetPrivateData(IID_IUnknown, held, sizeof(IUnknown*), D3DSPD_IUNKNOWN), D3D_OK);

    // Reset returns the count that is left. Zero is reached although the device lives on, so the
    // hold of a surface does not show in the device's own count.
    EXPECT_EQ(device.Reset(), 0u);
    EXPECT_EQ(References(direct3D.Get()), before + 2);  // the surfaces still hold the device
    ComPtr<IDirect3DDevice9> again;
    // GetDevice hands out the device again after its count had reached zero. Both this and the
    // second release below must leave it alive for the back buffer.
    ASSERT_EQ(target->GetDevice(&again), D3D_OK);
    D3DSURFACE_DESC description;
    EXPECT_EQ(backBuffer->GetDesc(&description), D3D_OK);
    EXPECT_EQ(description.Width, 64u);
    again.Reset();
    // The surface takes its private data with it, which removes one of the two references on the
    // parent.
    target.Reset();
    EXPECT_EQ(References(direct3D.Get()), before + 1);  // the back buffer still holds the device
    backBuffer.Reset();  // the last object: the device goes, and with it its hold on the parent
    EXPECT_EQ(References(direct3D.Get()), before);
}

TEST(D3D9Lifetime, CreationAndReleaseLeaveNoHandles)
{
    TestWindow window(128, 96);
    ComPtr<IDirect3D9Ex> direct3D = EmulatedDirect3D(true);
    // One complete life: a device with a depth surface, a locked surface, a clear and a present,
    // so that a handle kept by one of these steps is counted. The ASSERT inside leaves only the
    // lambda, not the test.
    auto cycle = [&] {
        ComPtr<IDirect3DDevice9> device = MakeDevice(direct3D.Get(), window.Handle(), 128, 96, 0, TRUE);
        ASSERT_TRUE(device);
        ComPtr<IDirect3DSurface9> surface;
        device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr);
        D3DLOCKED_RECT locked;
        surface->LockRect(&locked, nullptr, 0);  // parks its copy in a page-file mapping
        surface->UnlockRect();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    // The first cycle runs before the count is taken, so that handles which are opened once and
    // then kept for the whole process do not look like a leak.
    cycle();
    DWORD before = 0, after = 0;
    GetProcessHandleCount(GetCurrentProcess(), &before);
    for (int i = 0; i < 50; ++i) cycle();
    GetProcessHandleCount(GetCurrentProcess(), &after);
    // One handle lost per cycle would add 50, far above the allowance of 2.
    EXPECT_LE(after, before + 2);  // room for a handle that the system opens once on its own
}

// Every parked copy holds a page-file mapping: many of them must neither run out of handles nor lose data.
TEST(D3D9Lifetime, TenThousandParkedSurfacesKeepTheirBytes)
{
    TestWindow window(64, 64);
    ComPtr<IDirect3D9Ex> direct3D = EmulatedDirect3D(false);
    ComPtr<IDirect3DDevice9> device = MakeDevice(direct3D.Get(), window.Handle(), 64, 64);
    ASSERT_TRUE(device);
    // The vector keeps every surface alive until the end, so all the copies exist at the same
    // time.
    std::vector<ComPtr<IDirect3DSurface9>> surfaces(10000);
    for (size_t i = 0; i < surfaces.size(); ++i) {
        ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surfaces[i], nullptr),
                  S_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(surfaces[i]->LockRect(&locked, nullptr, 0), D3D_OK);
        // Rows hold four pixels of 4 bytes, so index 5 is the second pixel of the second row. The
        // number of the surface serves as its content, which makes a mix-up between two surfaces
        // visible.
        static_cast<uint32_t*>(locked.pBits)[5] = static_cast<uint32_t>(i);
        ASSERT_EQ(surfaces[i]->UnlockRect(), D3D_OK);
    }
    // Steps of 97 check 104 surfaces, spread from the first to number 9991.
    for (size_t i = 0; i < surfaces.size(); i += 97) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(surfaces[i]->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[5], static_cast<uint32_t>(i));
        surfaces[i]->UnlockRect();
    }
}

TEST(D3D9Lifetime, SurfaceLocksStayInsideTheirCopy)
{
    TestWindow window(64, 64);
    ComPtr<IDirect3D9Ex> direct3D = EmulatedDirect3D(false);
    ComPtr<IDirect3DDevice9> device = MakeDevice(direct3D.Get(), window.Handle(), 64, 64);
    ASSERT_TRUE(device);
    ComPtr<IDirect3DSurface9> plain, blocks, samples, depth;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(256, 256, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), S_OK);
    D3DLOCKED_RECT whole{}, part{};
    ASSERT_EQ(plain->LockRect(&whole, nullptr, 0), D3D_OK);
    // 256 pixels of 4 bytes make 1024 bytes, with no padding.
    EXPECT_EQ(whole.Pitch, 1024);
    ASSERT_EQ(plain->UnlockRect(), D3D_OK);
    RECT rect = {16, 8, 32, 16};
    ASSERT_EQ(plain->LockRect(&part, &rect, 0), D3D_OK);
    ASSERT_EQ(plain->LockRect(&whole, nullptr, D3DLOCK_READONLY), D3D_OK);  // nested
    // The offset is top times pitch plus left times pixel size: 8 * 1024 + 16 * 4 = 8256. It only
    // comes out if both locks point into the same copy.
    EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits), 8 * 1024 + 64);
    // Locks are counted: two locks take two unlocks, and the third unlock is refused.
    EXPECT_EQ(plain->UnlockRect(), D3D_OK);
    EXPECT_EQ(plain->UnlockRect(), D3D_OK);
    EXPECT_EQ(plain->UnlockRect(), D3DERR_INVALIDCALL);  // nothing is locked
    // The right edge is one pixel past the width of 256.
    RECT outside = {250, 0, 257, 1};
    EXPECT_EQ(plain->LockRect(&part, &outside, 0), D3DERR_INVALIDCALL);
    RECT inverted = {20, 0, 10, 1};
    EXPECT_EQ(plain->LockRect(&part, &inverted, 0), D3DERR_INVALIDCALL);
    {
        tests::ReportCounter reports;
        // A null output is answered with an error and exactly one report, which the counter in
        // this scope picks up.
        EXPECT_EQ(plain->LockRect(nullptr, nullptr, 0), D3DERR_INVALIDCALL);
        EXPECT_EQ(reports.Take(), 1);
    }

    ASSERT_EQ(device->CreateOffscreenPlainSurface(5, 5, D3DFMT_DXT1, D3DPOOL_DEFAULT, &blocks, nullptr), S_OK);
    // Pixel (4, 4) starts block (1, 1). One row of blocks is 16 bytes and one block 8, which gives
    // the offset of 24 expected below. The rectangle ends at 5, not on a block border, and is
    // accepted because that is the edge of the surface.
    RECT block = {4, 4, 5, 5};
    ASSERT_EQ(blocks->LockRect(&whole, nullptr, 0), D3D_OK);
    ASSERT_EQ(blocks->LockRect(&part, &block, 0), D3D_OK);
    EXPECT_EQ(whole.Pitch, 16);
    EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits), 24);
    blocks->UnlockRect();
    blocks->UnlockRect();

    ASSERT_EQ(device->CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, TRUE, &samples, nullptr),
              S_OK);
    // The surface was created with the lockable argument TRUE, but its samples still rule out a
    // lock.
    EXPECT_EQ(samples->LockRect(&whole, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateDepthStencilSurface(32, 32, D3DFMT_D24X4S4, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
              S_OK);
    ComPtr<IDirect3DDevice9Ex> ex;
    // This device comes from a factory made without the extended interface, so it does not give
    // one out, and the pointer must stay empty. The code is E_NOTIMPL, not the E_NOINTERFACE that
    // COM callers may expect.
    EXPECT_EQ(device.As(&ex), E_NOTIMPL);
    EXPECT_FALSE(ex);

    EXPECT_EQ(plain->GetType(), D3DRTYPE_SURFACE);
    HDC dc = nullptr;
    EXPECT_EQ(plain->GetDC(&dc), E_NOTIMPL);
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(plain->QueryInterface(IID_PPV_ARGS(&texture)), E_NOTIMPL);
    ComPtr<IDirect3DDevice9> container;
    // A surface that stands alone has the device as its container.
    EXPECT_EQ(plain->GetContainer(IID_PPV_ARGS(&container)), S_OK);
    EXPECT_EQ(container.Get(), device.Get());
}

TEST(D3D9Lifetime, DepthSurfacesOfEveryFactoryAreMade)
{
    TestWindow window(64, 64);
    ComPtr<IDirect3D9Ex> direct3D = EmulatedDirect3D(true);
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(64, 64);
    ComPtr<IDirect3DDevice9Ex> device;
    // CreateDeviceEx is used because the Ex creation calls below exist only on the extended
    // interface.
    ASSERT_EQ(direct3D->CreateDeviceEx(0, D3DDEVTYPE_HAL, window.Handle(), 0, &parameters, nullptr, &device), S_OK);
    for (D3DFORMAT format :
         {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D24FS8, D3DFMT_D32, D3DFMT_D32F_LOCKABLE}) {
        // Both pointers live for one round, so the surfaces of one format are gone before the next
        // format is tried.
        ComPtr<IDirect3DSurface9> plain, ex;
        EXPECT_EQ(device->CreateDepthStencilSurface(32, 32, format, D3DMULTISAMPLE_NONE, 0, FALSE, &plain, nullptr),
                  S_OK)
            << format;
        EXPECT_EQ(device->CreateDepthStencilSurfaceEx(32, 32, format, D3DMULTISAMPLE_NONE, 0, FALSE, &ex, nullptr, 0),
                  S_OK)
            << format;
    }
    for (D3DFORMAT format : {D3DFMT_L8, D3DFMT_A2R10G10B10, D3DFMT_A2B10G10R10}) {
        ComPtr<IDirect3DSurface9> target;
        EXPECT_EQ(device->CreateRenderTargetEx(32, 32, format, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr,
                                               D3DUSAGE_DYNAMIC),
                  S_OK)
            << format;
    }
    ComPtr<IDirect3DSurface9> none;
    // A palette format is refused as a render target, and the output pointer must stay empty. A
    // width of zero gets the same answer below.
    EXPECT_EQ(device->CreateRenderTarget(32, 32, D3DFMT_P8, D3DMULTISAMPLE_NONE, 0, FALSE, &none, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_FALSE(none);
    EXPECT_EQ(device->CreateRenderTarget(0, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &none, nullptr),
              D3DERR_INVALIDCALL);
}

TEST(D3D9Lifetime, ShaderConstantsMarkTheirGroupsAndStayInTheStore)
{
    TestWindow window(64, 64);
    ComPtr<IDirect3D9Ex> direct3D = EmulatedDirect3D(false);
    ComPtr<IDirect3DDevice9> device = MakeDevice(direct3D.Get(), window.Handle(), 64, 64);
    ASSERT_TRUE(device);
    // The cast holds because the device was made by the emulated factory. On a system device it
    // would be invalid.
    auto* emulated = static_cast<tevra::CloudDirect3DDevice9*>(device.Get());
    tevra::DeviceStateRecord& state = emulated->State();
    float data[8 * 4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // Cleared by hand, so that the bits read below come from the next call alone.
    state.vertexConstants.floatDirtyGroups = 0;
    // One bit stands for 32 registers. Registers 30 to 33 cross from group 0 into group 1, which
    // sets bits 0 and 1, or 0x3.
    ASSERT_EQ(device->SetVertexShaderConstantF(30, data, 4), D3D_OK);
    EXPECT_EQ(state.vertexConstants.floatDirtyGroups, 0x3u);
    emulated->UploadShaderConstants(true, false, false, false);
    EXPECT_EQ(state.vertexConstants.floatDirtyGroups, 0u);
    // Registers 250 to 255 lie in the last group, 250 / 32 = 7, so bit 7 is set, or 0x80.
    ASSERT_EQ(device->SetVertexShaderConstantF(250, data, 6), D3D_OK);
    EXPECT_EQ(state.vertexConstants.floatDirtyGroups, 0x80u);
    emulated->UploadShaderConstants(false, false, false, false);
    EXPECT_EQ(state.vertexConstants.floatDirtyGroups, 0x80u);  // only a stage with a shader uploads
    emulated->UploadShaderConstants(true, true, false, false);
    EXPECT_EQ(state.vertexConstants.floatDirtyGroups, 0x80u);  // indirect addressing leaves the groups pending

    state.pixelConstants.floatDirtyGroups = 0;
    // A count of zero succeeds and marks nothing.
    EXPECT_EQ(device->SetPixelShaderConstantF(0, data, 0), D3D_OK);
    EXPECT_EQ(state.pixelConstants.floatDirtyGroups, 0u);
    // 220 + 8 = 228 runs past the 224 float registers of a pixel shader. The whole call is
    // refused, unlike the vertex store below, which cuts off the excess.
    EXPECT_EQ(device->SetPixelShaderConstantF(220, data, 8), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);
    int integers[4] = {1, 2, 3, 4};
    // Register 15 is the last of 16, so two registers from there are refused while one is
    // accepted.
    EXPECT_EQ(device->SetPixelShaderConstantI(15, integers, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantI(15, integers, 1), D3D_OK);
    EXPECT_TRUE(state.pixelConstants.integerDirty);
    BOOL booleans[2] = {TRUE, FALSE};
    EXPECT_EQ(device->SetVertexShaderConstantB(16, booleans, 1), D3DERR_INVALIDCALL);

    // The caps announce 8192 vertex float registers and the store keeps 256: what lies past the store is cut off (a
    // getter reads zeros there), what lies past the announced registers is refused, and nothing beyond the store is
    // touched, whether a state block records or not.
    struct Case {
        // For start 250 and count 10, registers 250 to 255 are kept and four are dropped. Start
        // 0xFFFFFFFF with count 2 would wrap to 1 in 32 bits, so a check on the plain sum would
        // let it pass.
        UINT start, count;
        HRESULT result;
        UINT kept;  // registers from start that land in the store
    } cases[] = {{0, 1, D3D_OK, 1},
                 {255, 1, D3D_OK, 1},
                 {250, 10, D3D_OK, 6},
                 {256, 1, D3D_OK, 0},
                 {276, 2, D3D_OK, 0},
                 {4000, 64, D3D_OK, 0},
                 {8191, 1, D3D_OK, 0},
                 {8191, 2, D3DERR_INVALIDCALL, 0},
                 {8192, 1, D3DERR_INVALIDCALL, 0},
                 {0xFFFFFFFF, 2, D3DERR_INVALIDCALL, 0}};
    // 64 registers are the largest count in the table, so both buffers fit every accepted case.
    std::vector<float> values(64 * 4), read(64 * 4);
    for (bool recording : {false, true}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message()
                         << "start " << test.start << " count " << test.count << (recording ? " recorded" : ""));
            float zeros[tevra::VertexFloatRegisters][4] = {};
            // The whole store is cleared for each case, so that values from an earlier case cannot
            // satisfy the checks.
            ASSERT_EQ(device->SetVertexShaderConstantF(0, &zeros[0][0], tevra::VertexFloatRegisters), D3D_OK);
            // The values start at 1, so none of them can be taken for the zeros that are read past
            // the store.
            for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i + 1);
            const int integers[4] = {7, 7, 7, 7};
            // Register 0 of the integers serves as a guard. It is set before recording begins, so
            // that it reaches the state at once and does not become part of the block.
            ASSERT_EQ(device->SetVertexShaderConstantI(0, integers, 1), D3D_OK);
            ComPtr<IDirect3DStateBlock9> block;
            if (recording) {
                ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
            }
            // The range check applies during recording too: a bad range is refused by this call
            // and not first when the block is applied.
            EXPECT_EQ(device->SetVertexShaderConstantF(test.start, values.data(), test.count), test.result);
            if (recording) {
                ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
                // While recording, the values go to the block. Only after Apply may the getter
                // below be expected to read the same as in the direct case.
                ASSERT_EQ(block->Apply(), D3D_OK);
            }
            // The registers after the store (the integer ones, the pixel shader slot) are untouched.
            EXPECT_EQ(state.vertexConstants.integers[0][0], 7);
            // No pixel shader was ever set, so a pointer other than null would mean that a write
            // ran into this slot.
            ComPtr<IDirect3DPixelShader9> pixel;
            EXPECT_EQ(device->GetPixelShader(&pixel), D3D_OK);
            EXPECT_FALSE(pixel);

            // -1 is neither a written value nor the zero read past the store, so an untouched
            // buffer can be recognised.
            std::fill(read.begin(), read.end(), -1.0f);
            EXPECT_EQ(device->GetVertexShaderConstantF(test.start, read.data(), test.count), test.result);
            for (UINT r = 0; test.result == D3D_OK && r < test.count; ++r) {
                // Register r of the range starts at values[r * 4], which holds r * 4 + 1: for r =
                // 2 that is 9. From kept onwards a zero is expected.
                float expected = r < test.kept ? values[r * 4] : 0.0f;
                EXPECT_EQ(read[r * 4], expected) << "register " << test.start + r;
            }
            if (test.result != D3D_OK) {
                EXPECT_EQ(read[0], -1.0f);  // nothing written
            }
        }
    }
}

TEST(D3D9Lifetime, AMultithreadedDeviceTakesFourThreads)
{
    TestWindow window(200, 200);
    ComPtr<IDirect3D9Ex> direct3D = EmulatedDirect3D(false);
    // D3DCREATE_MULTITHREADED is what permits calls from several threads. Without it, Direct3D 9
    // leaves the locking to the caller.
    ComPtr<IDirect3DDevice9> device = MakeDevice(direct3D.Get(), window.Handle(), 200, 200, D3DCREATE_MULTITHREADED);
    ASSERT_TRUE(device);
    ComPtr<IDirect3DSurface9> backBuffer;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const D3DCOLOR colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The other
        // captures are references, which hold because the threads are joined before those objects
        // go.
        threads.emplace_back([&, t] {
            // Numbers 0 to 3 give the corners (0,0), (100,0), (0,100) and (100,100), so the four
            // squares meet without overlapping and the order of the threads does not matter.
            LONG x = (t % 2) * 100, y = (t / 2) * 100;
            for (int i = 0; i < 50; ++i) {
                ComPtr<IDirect3DSurface9> own;
                // Fetching and dropping the same back buffer in all threads puts its reference
                // count under contention, and the scratch surface does the same for creation and
                // release.
                device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &own);
                RECT rect = {x, y, x + 100, y + 100};
                device->ColorFill(own.Get(), &rect, colours[t]);
                ComPtr<IDirect3DSurface9> scratch;
                device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &scratch, nullptr);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    Image picture = ReadEmulatedSurface(backBuffer.Get());
    // Four squares of 100 x 100 pixels fill the 200 x 200 buffer exactly, so a lost or misplaced
    // fill lowers one of the counts.
    for (D3DCOLOR colour : colours) EXPECT_EQ(CountPixels(picture, colour), 10000u);
}

}  // namespace
