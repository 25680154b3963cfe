// What the emulated device answers and keeps: render-state read-backs, the checks of the object slots, buffer and
// volume locks, declarations, state blocks and queries.

#include "SceneDevices.h"

#include "Rendering/D3D9/Device/CloudDirect3DDevice9.h"
#include "Support/ReportCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using Microsoft::WRL::ComPtr;
using tests::Judge;
using tests::SceneDevice;

namespace {

// Drives Direct3D 9 devices through their public calls and checks return codes, getters, reference
// counts and drawn pixels. Tests on this fixture get a fresh emulated device from the member, and
// SetUp ends a test early when there is none, so the bodies may use the device freely. Several
// plain tests build a SceneDevice per Judge instead and hold the system's device and the emulation
// to one sequence of calls. Where a value has to reach a draw, the test reads a pixel of the
// picture back. Steps within a test build on one another, so their order matters.
class EmulatedDeviceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device); }
    SceneDevice device{Judge::Emulation};
};

// Render states carry floats as raw 32-bit patterns, so 0.5f must travel as 0x3F000000. A plain
// conversion to DWORD would turn it into 0.
DWORD Bits(float value)
{
    return std::bit_cast<DWORD>(value);
}

// The rows run in order on one device, and a state that appears twice is simply overwritten by its
// later row.
TEST_F(EmulatedDeviceTest, RenderStatesReadBackWhatTheTablesKeep)
{
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD set;
        // What the getter must return. It differs from the value set where the device converts its
        // input, so a read-back is not proof of what was passed in.
        DWORD expected;
    };
    // Enumerated values without a match read back as 0 or as a neighbour, as SRCCOLOR does for
    // alpha. Colour-write masks keep their low four bits, so 0x1F gives 0xF. The depth-bias rows
    // fit a count of 1/16777216 steps: -1e-9 is about -0.017 steps and gives 0, while 1e30 is held
    // at the top. There 2147483647.0f rounds to 2^31, so the expected float is 128. On/off states
    // differ: alpha test takes 7 as 1, two-sided stencil takes 2 as 0.
    const Case cases[] = {
        {D3DRS_SRCBLEND, D3DBLEND_BOTHSRCALPHA, 0},
        {D3DRS_SRCBLENDALPHA, D3DBLEND_SRCCOLOR, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR2, D3DBLEND_INVSRCCOLOR2},
        {D3DRS_BLENDFACTOR, 0x80FF4000, 0x80FF4000},
        {D3DRS_BLENDFACTOR, 0x01FEFD03, 0x01FEFD03},
        {D3DRS_DEPTHBIAS, Bits(0.5f), Bits(0.5f)},
        {D3DRS_DEPTHBIAS, Bits(-1e-9f), Bits(0.0f)},
        {D3DRS_DEPTHBIAS, Bits(1e30f), Bits(2147483647.0f / 16777216.0f)},
        {D3DRS_ZENABLE, D3DZB_USEW, 1},
        {D3DRS_STENCILMASK, 0x1234, 0x1234},
        {D3DRS_TWOSIDEDSTENCILMODE, 2, 0},
        {D3DRS_COLORWRITEENABLE, 0x1F, 0xF},
        {D3DRS_FILLMODE, D3DFILL_WIREFRAME, D3DFILL_WIREFRAME},
        {D3DRS_FILLMODE, D3DFILL_POINT, 0},
        {D3DRS_ALPHATESTENABLE, 7, 1},
        {D3DRS_FOGSTART, Bits(0.25f), Bits(0.25f)},
        {D3DRS_WRAP12, 5, 5},
        {D3DRS_CULLMODE, D3DCULL_CW, D3DCULL_CW},
    };
    for (const Case& c : cases) {
        // The setter answers D3D_OK even on rows whose value is converted; a conversion is not a
        // refusal.
        EXPECT_EQ(device->SetRenderState(c.state, c.set), D3D_OK) << c.state;
        // No row expects this pattern, so a getter that returned D3D_OK without writing would fail
        // the comparison.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetRenderState(c.state, &value), D3D_OK);
        EXPECT_EQ(value, c.expected) << "state " << c.state;
    }
    // Numbers that are no state change nothing; values past a state's table are refused and not kept.
    DWORD value = 0x1234;
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(10), 1), D3D_OK);
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(5000), 1), D3D_OK);
    // For a number that is no state the getter reports success and leaves the caller's variable
    // alone, which is why the 0x1234 set above is still there.
    EXPECT_EQ(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(5000), &value), D3D_OK);
    EXPECT_EQ(value, 0x1234u);
    // A known value goes in first, so that the refused 9 can be seen not to have replaced it. The
    // comparison functions run from 1 to 8, which makes 9 the first number past them.
    EXPECT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
    EXPECT_EQ(device->SetRenderState(D3DRS_ZFUNC, 9), D3DERR_INVALIDCALL);
    device->GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCMP_LESS));
    // A null destination has its own answer, E_POINTER, unlike the D3DERR_INVALIDCALL given for a
    // bad value.
    EXPECT_EQ(device->GetRenderState(D3DRS_ZFUNC, nullptr), E_POINTER);
}

// Probes the setters at the edges of their index ranges, then follows how SetFVF and
// SetVertexDeclaration share the declaration slot.
TEST_F(EmulatedDeviceTest, ObjectSlotsCheckTheirArguments)
{
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a number that is no transform
    EXPECT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(34), &identity), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
    // MultiplyTransform puts the given matrix first: v x m.
    D3DMATRIX v = identity;
    v._41 = 1.0f;  // translate x by 1
    D3DMATRIX m = identity;
    m._11 = 2.0f;  // scale x by 2
    device->SetTransform(D3DTS_VIEW, &v);
    device->MultiplyTransform(D3DTS_VIEW, &m);
    D3DMATRIX product{};
    // The matrix is read back through the getter, since MultiplyTransform hands out no product of
    // its own.
    device->GetTransform(D3DTS_VIEW, &product);
    // This element tells the order of the factors. With m on the left, row 4 of m is (0, 0, 0, 1)
    // and picks the 1 out of v; with v on the left the scale would act on the translation and give
    // 2. The _11 below is 2 either way.
    EXPECT_FLOAT_EQ(product._41, 1.0f);
    EXPECT_FLOAT_EQ(product._11, 2.0f);

    float plane[4] = {1, 2, 3, 4};
    // Planes are numbered 0 to 7. A higher index answers E_INVALIDARG, not the D3DERR_INVALIDCALL
    // of most other checks here.
    EXPECT_EQ(device->SetClipPlane(8, plane), E_INVALIDARG);
    EXPECT_EQ(device->SetClipPlane(7, plane), D3D_OK);
    // An all-zero light has a Type that is none of the light types, and the device still takes it.
    // Index 12 shows that light numbers may pass the eight that fixed-function hardware commonly
    // lights with at once.
    D3DLIGHT9 light{};
    EXPECT_EQ(device->SetLight(12, &light), D3D_OK);
    EXPECT_EQ(device->LightEnable(12, TRUE), D3D_OK);

    // Target 0 cannot be emptied; higher slots may be, and reading an empty one is
    // D3DERR_NOTFOUND.
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    // Starts as a non-null junk address, so the null seen after the call proves that the getter
    // clears its output even when it fails. The junk must not be dereferenced or released.
    IDirect3DSurface9* empty = reinterpret_cast<IDirect3DSurface9*>(1);
    EXPECT_EQ(device->GetRenderTarget(2, &empty), D3DERR_NOTFOUND);
    EXPECT_EQ(empty, nullptr);
    // The vertex-texture samplers and the displacement-map sampler have no slot here, so even a
    // null texture is refused for them. Streams end at 15.
    EXPECT_EQ(device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTexture(D3DDMAPSAMPLER, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetStreamSource(16, nullptr, 0, 0), D3DERR_INVALIDCALL);
    // ShowCursor returns the visibility from before the call. The cursor starts hidden, so hiding
    // it and then showing it both answer FALSE, and the second TRUE is the first call to find it
    // visible.
    EXPECT_FALSE(device->ShowCursor(FALSE));
    EXPECT_FALSE(device->ShowCursor(TRUE));
    EXPECT_TRUE(device->ShowCursor(TRUE));

    // One declaration per FVF code; the code outlives a later declaration, and 0 keeps the declaration.
    ComPtr<IDirect3DVertexDeclaration9> first;
    ComPtr<IDirect3DVertexDeclaration9> second;
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->GetVertexDeclaration(&first);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->GetVertexDeclaration(&second);
    // Comparing addresses is sound because `first` still holds its reference, so the second
    // declaration cannot be a new object at a reused address.
    EXPECT_EQ(first.Get(), second.Get());
    const D3DVERTEXELEMENT9 other[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END()};
    ComPtr<IDirect3DVertexDeclaration9> declaration;
    ASSERT_EQ(device->CreateVertexDeclaration(other, &declaration), D3D_OK);
    // Replaces the declaration that SetFVF chose but leaves the stored code as it was, which the
    // GetFVF below shows.
    device->SetVertexDeclaration(declaration.Get());
    DWORD fvf = 0;
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    // A code of 0 is a successful call without effect on the declaration slot, so the one set by
    // hand must still be current.
    EXPECT_EQ(device->SetFVF(0), D3D_OK);
    ComPtr<IDirect3DVertexDeclaration9> kept;
    device->GetVertexDeclaration(&kept);
    EXPECT_EQ(kept.Get(), declaration.Get());
    // Texture sizes above 16 bits belong to the code.
    EXPECT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)), D3D_OK);
    // The count field has room for 9, but a vertex has at most eight sets of texture coordinates,
    // so the code is refused.
    EXPECT_EQ(device->SetFVF(D3DFVF_XYZ | (9 << D3DFVF_TEXCOUNT_SHIFT)), D3DERR_INVALIDCALL);
}

// The limit counts the end marker: 30 elements plus D3DDECL_END make 31 entries and pass, one
// element more makes 32 and fails.
TEST_F(EmulatedDeviceTest, DeclarationsHoldThirtyOneEntriesAtMost)
{
    std::vector<D3DVERTEXELEMENT9> elements;
    // Room for the 32 entries of the overlong case, so the later insert needs no reallocation.
    elements.reserve(32);
    for (BYTE i = 0; i < 30; ++i)
        elements.push_back({0, static_cast<WORD>(4 * i), D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, i});
    elements.push_back(D3DDECL_END());
    ComPtr<IDirect3DVertexDeclaration9> declaration;
    EXPECT_EQ(device->CreateVertexDeclaration(elements.data(), &declaration), D3D_OK);
    UINT count = 0;
    // A null array is an error here and not a way of asking for the size.
    EXPECT_EQ(declaration->GetDeclaration(nullptr, &count), E_POINTER);
    std::vector<D3DVERTEXELEMENT9> read(32);
    // The count passed in does not act as a capacity, since it has not been set to the size of the
    // array. The caller has to provide enough room; 32 elements cover the 31 written, end marker
    // included.
    EXPECT_EQ(declaration->GetDeclaration(read.data(), &count), S_OK);
    EXPECT_EQ(count, 31u);
    // Inserted at the front so that the end marker stays last and the list remains well
    // terminated; the entry count is what grows, from 31 to 32.
    elements.insert(elements.begin(), {0, 120, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 30});
    ComPtr<IDirect3DVertexDeclaration9> tooLong;
    EXPECT_EQ(device->CreateVertexDeclaration(elements.data(), &tooLong), D3DERR_INVALIDCALL);
    EXPECT_EQ(tooLong, nullptr);
    // Three lists with one bad field each: stream 16 is past the last stream 15, usage 14 is one
    // past the last usage, and 40 lies beyond the declaration types.
    const D3DVERTEXELEMENT9 badStream[] = {{16, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    const D3DVERTEXELEMENT9 badUsage[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, 14, 0}, D3DDECL_END()};
    const D3DVERTEXELEMENT9 badType[] = {{0, 0, 40, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    for (const D3DVERTEXELEMENT9* bad : {badStream, badUsage, badType})
        EXPECT_EQ(device->CreateVertexDeclaration(bad, &tooLong), D3DERR_INVALIDCALL);
}

// Covers the range checks of Lock, then what the memory holds between locks, and finally whether a
// write through a lock reaches a draw.
TEST_F(EmulatedDeviceTest, BufferLocksStayInsideTheBuffer)
{
    ComPtr<IDirect3DVertexBuffer9> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(4096, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    D3DVERTEXBUFFER_DESC description{};
    buffer->GetDesc(&description);
    // The emulated description answers D3DFMT_UNKNOWN for a vertex buffer, while the FVF comes
    // back as it was given at creation.
    EXPECT_EQ(description.Format, D3DFMT_UNKNOWN);
    EXPECT_EQ(description.Type, D3DRTYPE_VERTEXBUFFER);
    EXPECT_EQ(description.FVF, static_cast<DWORD>(D3DFVF_XYZ));
    void* data = reinterpret_cast<void*>(1);
    // 4000 + 100 ends at 4100, four bytes past the buffer. The refused lock also nulls the
    // caller's pointer, which had been set to a junk value to make that visible.
    EXPECT_EQ(buffer->Lock(4000, 100, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    // In 32 bits this offset plus 2 wraps around to 1, so a check that looked at the sum alone
    // would let the range through.
    EXPECT_EQ(buffer->Lock(UINT32_MAX, 2, &data, 0), D3DERR_INVALIDCALL);
    // D3DLOCK_DISCARD on a buffer that is not dynamic is ignored, as the system's Direct3D 9 does.
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_NE(data, nullptr);
    buffer->Unlock();
    // An Unlock without a Lock touches nothing.
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    // Nothing has been written so far, so this lock shows what a new buffer holds: 4096 zero
    // bytes.
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    const uint8_t* bytes = static_cast<uint8_t*>(data);
    EXPECT_TRUE(std::all_of(bytes, bytes + 4096, [](uint8_t b) { return b == 0; }));
    std::memset(data, 0x5A, 4096);
    buffer->Unlock();
    // The parked copy comes back at the next lock; a size of 0 reaches the end.
    ASSERT_EQ(buffer->Lock(100, 0, &data, 0), D3D_OK);
    bytes = static_cast<uint8_t*>(data);
    EXPECT_EQ(bytes[0], 0x5A);
    // A lock from byte 100 to the end covers 4096 - 100 = 3996 bytes, which makes index 3995 the
    // buffer's last byte. Reading further would leave the buffer.
    EXPECT_EQ(bytes[3995], 0x5A);
    buffer->Unlock();
    // What a lock to the end wrote is drawn. (The system's Direct3D 9 under Wine uploads nothing for it.)
    struct Vertex {
        float x, y, z, rhw;
        DWORD color;
    };
    ComPtr<IDirect3DVertexBuffer9> quad;
    // Room for eight vertices of 20 bytes, of which the upper four are used. The lock under test
    // can then start at an offset other than 0.
    ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(Vertex), 0, 0, D3DPOOL_MANAGED, &quad, nullptr), D3D_OK);
    quad->Lock(0, 0, &data, 0);
    const Vertex corners[] = {{0, 0, 0.5f, 1, 0xFF0000FF},
                              {64, 0, 0.5f, 1, 0xFF0000FF},
                              {0, 64, 0.5f, 1, 0xFF0000FF},
                              {64, 64, 0.5f, 1, 0xFF0000FF}};
    // The first write puts a blue quad in vertices 4 to 7. If the next lock's write were lost, the
    // draw would show blue.
    std::memcpy(static_cast<Vertex*>(data) + 4, corners, sizeof(corners));
    quad->Unlock();
    // Starts at byte 4 * 20 = 80 and, with a size of 0, runs to the end. It turns the same four
    // corners green.
    quad->Lock(4 * sizeof(Vertex), 0, &data, 0);
    for (int i = 0; i < 4; ++i) static_cast<Vertex*>(data)[i].color = 0xFF00FF00;
    quad->Unlock();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // With culling off, the winding of the strip has no say in whether the pixel is covered.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetStreamSource(0, quad.Get(), 0, sizeof(Vertex));
    // Start vertex 4 skips the unwritten half of the buffer; two strip triangles use the four
    // corners behind it.
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    // Green means that the second write arrived, blue that the first one was drawn, and black that
    // nothing was. The picture's value holds no alpha, so 0xFF00FF00 compares as 0x00FF00.
    EXPECT_EQ(device.Read().At(32, 32), 0x00FF00u);
    ComPtr<IDirect3DIndexBuffer9> indices;
    // A colour format is no index format, and creation checks that instead of assuming a width.
    EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &indices, nullptr),
              D3DERR_INVALIDCALL);
    // Taking the address of a filled ComPtr releases what it held, so the old buffer is given up
    // before this call fails on the zero length.
    EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3DERR_INVALIDCALL);
}

// Works from level counts through locking whole volumes to the stricter box rules of
// block-compressed formats.
TEST_F(EmulatedDeviceTest, TexturesCountTheirLevelsAndCheckTheirBoxes)
{
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(device->CreateTexture(256, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Asking for 0 levels means the full chain, counted from the longer side: 256 halves eight
    // times down to 1, which makes 9 levels, with 8 as the last valid index.
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    D3DSURFACE_DESC level{};
    EXPECT_EQ(texture->GetLevelDesc(8, &level), D3D_OK);
    EXPECT_EQ(level.Width, 1u);
    EXPECT_EQ(level.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetLevelDesc(9, &level), D3DERR_INVALIDCALL);
    ComPtr<IDirect3DVolumeTexture9> wrong;
    // The refusal of a foreign interface is E_NOTIMPL here, not the E_NOINTERFACE common in COM.
    EXPECT_EQ(
        texture->QueryInterface(__uuidof(IDirect3DVolumeTexture9), reinterpret_cast<void**>(wrong.GetAddressOf())),
        E_NOTIMPL);
    ComPtr<IDirect3DTexture9> large;
    // Checked with EXPECT and then a null test, so that a failed creation is recorded and the rest
    // of the test still runs. 8192 is 2^13, hence 14 levels.
    EXPECT_EQ(device->CreateTexture(8192, 8192, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &large, nullptr), D3D_OK);
    if (large) {
        EXPECT_EQ(large->GetLevelCount(), 14u);
    }
    EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &large, nullptr), D3DERR_INVALIDCALL);

    ComPtr<IDirect3DVolumeTexture9> volume;
    ASSERT_EQ(device->CreateVolumeTexture(16, 16, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
    D3DLOCKED_BOX locked{};
    // The fields run left, top, right, bottom, front, back: x from 4 to 8, y from 2 to 6, slices 1
    // and 2. The far edges are exclusive.
    D3DBOX box{4, 2, 8, 6, 1, 3};
    ASSERT_EQ(volume->LockBox(0, &locked, &box, 0), D3D_OK);
    // The pitches describe the whole level and not the box: 16 texels of 4 bytes make 64 per row,
    // and 16 rows make 1024 per slice.
    EXPECT_EQ(locked.RowPitch, 64);
    EXPECT_EQ(locked.SlicePitch, 1024);
    // Filled with recognisable values, since the refused lock must leave this structure untouched,
    // unlike a refused buffer lock, which nulls its pointer.
    D3DLOCKED_BOX whole{7, 9, reinterpret_cast<void*>(1)};
    ASSERT_EQ(volume->LockBox(0, &whole, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);  // already locked
    EXPECT_EQ(whole.RowPitch, 7);                                                          // and nothing written
    EXPECT_EQ(whole.pBits, reinterpret_cast<void*>(1));
    EXPECT_EQ(volume->UnlockBox(0), D3D_OK);
    ASSERT_EQ(volume->LockBox(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The box begins one slice, two rows and four texels in: 1024 + 2 * 64 + 4 * 4 = 1168 bytes.
    // The comparison relies on both locks handing out the same memory, and the older address
    // serves for arithmetic alone.
    EXPECT_EQ(static_cast<uint8_t*>(locked.pBits) - static_cast<uint8_t*>(whole.pBits), 1024 + 2 * 64 + 16);
    volume->UnlockBox(0);
    // Unlocking a volume level that is not locked is an error, whereas the same on a vertex buffer
    // succeeds.
    EXPECT_EQ(volume->UnlockBox(0), D3DERR_INVALIDCALL);
    // Left 8 lies to the right of right 4, so the box has no valid width.
    D3DBOX inverted{8, 2, 4, 6, 1, 3};
    EXPECT_EQ(volume->LockBox(0, &locked, &inverted, 0), D3DERR_INVALIDCALL);
    ComPtr<IDirect3DVolumeTexture9> blocks;
    ASSERT_EQ(device->CreateVolumeTexture(8, 8, 2, 0, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &blocks, nullptr), D3D_OK);
    // DXT5 stores blocks of 4 x 4 texels, and a box two texels wide would cut a block in half.
    // This refusal does null pBits.
    D3DBOX narrow{0, 0, 2, 4, 0, 1};
    EXPECT_EQ(blocks->LockBox(0, &locked, &narrow, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(locked.pBits, nullptr);
    // The small levels of a block chain are whole levels, however thin.
    EXPECT_EQ(blocks->LockBox(3, &locked, nullptr, 0), D3D_OK);
    blocks->UnlockBox(3);
}

// A block's records keep what they name: a texture the game released still applies.
TEST_F(EmulatedDeviceTest, StateBlocksKeepTheirObjectsAndOrder)
{
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ComPtr<IDirect3DStateBlock9> block;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END()};
    ComPtr<IDirect3DVertexDeclaration9> declaration;
    device->CreateVertexDeclaration(elements, &declaration);
    // From here to EndStateBlock the setters write into the block and leave the device as it is.
    // Recordings do not nest, so a second begin is refused.
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    EXPECT_EQ(device->BeginStateBlock(), D3DERR_INVALIDCALL);
    device->SetTexture(0, texture.Get());
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // The same state is recorded twice with different values; the later one must win when the
    // block is applied.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetVertexDeclaration(declaration.Get());
    device->SetFVF(D3DFVF_XYZ);  // replaces the declaration's record
    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two registers of four floats, 30 and 31, are kept as one recorded range.
    device->SetVertexShaderConstantF(30, constants, 2);
    ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
    IDirect3DStateBlock9* none = nullptr;
    // The recording is already closed, so there is no block to hand out.
    EXPECT_EQ(device->EndStateBlock(&none), D3DERR_INVALIDCALL);
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);  // recording changed nothing
    // Gives up the test's own reference before Apply. From this point the block has to keep the
    // texture alive, or Apply would bind a freed object.
    texture.Reset();
    // Moves the device away from the recorded value, so that the 1 read later can come from Apply
    // alone.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    ASSERT_EQ(block->Apply(), D3D_OK);
    device->GetTexture(0, &bound);
    ASSERT_NE(bound, nullptr);
    // Calling into the object shows that it is a live texture and not merely a non-null address.
    EXPECT_EQ(bound->GetType(), D3DRTYPE_TEXTURE);
    // GetTexture added a reference to a raw pointer, which nothing else would give back.
    bound->Release();
    DWORD value = 0;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, 1u);
    DWORD fvf = 0;
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, static_cast<DWORD>(D3DFVF_XYZ));
    float read[8] = {};
    device->GetVertexShaderConstantF(30, read, 2);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(read[i], constants[i]) << i;

    // A created block captures and applies its type's states.
    ComPtr<IDirect3DStateBlock9> vertexState;
    // A created block takes its first snapshot here. The cull mode is changed afterwards and
    // captured again, so the clockwise value read at the end shows that Capture refreshes the
    // snapshot.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_VERTEXSTATE, &vertexState), D3D_OK);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    vertexState->Capture();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    vertexState->Apply();
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
}

// Supplies the device name in failure traces; a value other than System is labelled as the
// emulation.
const char* JudgeName(Judge judge)
{
    return judge == Judge::System ? "system" : "emulation";
}

// The objects that state-block rows switch between, two of each kind.
struct BlockObjects {
    // Borrows the device for the length of the call and ignores the results of the creations.
    // Callers must check Complete before using the members.
    explicit BlockObjects(IDirect3DDevice9* device)
    {
        // vs_1_1 with mov oPos, v0 (and mov oD0, v0); ps_1_1 with mov r0, v0 (or c0).
        const DWORD positionOnly[] = {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000,
                                      0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};
        const DWORD withColour[] = {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000001, 0xC00F0000,
                                    0x90E40000, 0x00000001, 0xD00F0000, 0x90E40000, 0x0000FFFF};
        // The two vertex programs have 8 and 11 tokens and are therefore reached through pointers;
        // the pixel programs share one length and fit a plain array.
        const DWORD* vertex[2] = {positionOnly, withColour};
        const DWORD pixel[2][5] = {{0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, 0x0000FFFF},
                                   {0xFFFF0101, 0x00000001, 0x800F0000, 0xA0E40000, 0x0000FFFF}};
        const D3DVERTEXELEMENT9 elements[2][2] = {
            {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()},
            {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END()}};
        // The index is the value a table row works with: object 0 is the old setting and object 1
        // the new one.
        for (int i = 0; i < 2; ++i) {
            device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[i], nullptr);
            device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vertexBuffers[i], nullptr);
            device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indexBuffers[i], nullptr);
            device->CreateVertexDeclaration(elements[i], &declarations[i]);
            device->CreateVertexShader(vertex[i], &vertexShaders[i]);
            device->CreatePixelShader(pixel[i], &pixelShaders[i]);
        }
        PALETTEENTRY entries[256] = {};
        // Both palettes are filled because the palette row selects numbers 0 and 1.
        device->SetPaletteEntries(0, entries);
        device->SetPaletteEntries(1, entries);
    }
    // Must hold before Which is used: with a missing object, a null answer from a getter would
    // compare equal to it and count as a match. The palettes are not covered.
    bool Complete() const
    {
        for (int i = 0; i < 2; ++i)
            if (!textures[i] || !vertexBuffers[i] || !indexBuffers[i] || !declarations[i] || !vertexShaders[i] ||
                !pixelShaders[i])
                return false;
        return true;
    }

    ComPtr<IDirect3DTexture9> textures[2];
    ComPtr<IDirect3DVertexBuffer9> vertexBuffers[2];
    ComPtr<IDirect3DIndexBuffer9> indexBuffers[2];
    ComPtr<IDirect3DVertexDeclaration9> declarations[2];
    ComPtr<IDirect3DVertexShader9> vertexShaders[2];
    ComPtr<IDirect3DPixelShader9> pixelShaders[2];
};

// Which of two objects a getter handed out (-1 for neither), dropping the getter's reference.
template <typename T, typename Interface>
int Which(const ComPtr<T> (&objects)[2], Interface* got)
{
    // Addresses are compared while the getter's reference is still held, then that reference is
    // dropped. A null answer gives -1 as long as both objects exist.
    int found = got == objects[0].Get() ? 0 : got == objects[1].Get() ? 1 : -1;
    if (got) got->Release();
    return found;
}

// Every group of records a state block keeps: recorded, it is applied over a newer value; captured, the captured value
// is applied. The system's Direct3D 9 answers the same sequence alike.
TEST(StateBlockGroups, EachGroupIsCapturedAndApplied)
{
    // One kind of state, reduced to a number: set puts 0 or 1 on the device, or into an open
    // recording, and get turns what the device holds back into that number. The test loop can then
    // treat shaders, matrices and flags alike.
    struct Row {
        const char* name;
        bool judged;   // the system's device keeps this state too
        bool created;  // a block of every state holds it (not the lights, nor the FVF code apart from its declaration)
        std::function<void(IDirect3DDevice9*, BlockObjects&, int)> set;
        // Returns 0 or 1 for the two known settings and some other number when the device holds
        // neither.
        std::function<int(IDirect3DDevice9*, BlockObjects&)> get;
    };
    // The lambdas capture nothing and receive the device and the objects as arguments, so one
    // table serves both devices. Settings are shifted or given odd starting values in many rows,
    // so that a getter which wrote nothing is not taken for 0 or 1.
    const Row rows[] = {
        {"LightEnable", true, true, [](IDirect3DDevice9* d, BlockObjects&, int v) { d->LightEnable(1, v); },
         [](IDirect3DDevice9* d, BlockObjects&) {
             BOOL on = FALSE;
             d->GetLightEnable(1, &on);
             return on ? 1 : 0;
         }},
        {"ClipPlane", true, true,
         [](IDirect3DDevice9* d, BlockObjects&, int v) {
             const float plane[4] = {static_cast<float>(v), 0, 1, 0};
             d->SetClipPlane(2, plane);
         },
         [](IDirect3DDevice9* d, BlockObjects&) {
             float plane[4] = {};
             d->GetClipPlane(2, plane);
             return static_cast<int>(plane[0]);
         }},
        {"TexturePalette", false, true,
         [](IDirect3DDevice9* d, BlockObjects&, int v) { d->SetCurrentTexturePalette(static_cast<UINT>(v)); },
         [](IDirect3DDevice9* d, BlockObjects&) {
             // Neither palette used here is 99, so an unwritten result shows up as a mismatch.
             UINT palette = 99;
             d->GetCurrentTexturePalette(&palette);
             return static_cast<int>(palette);
         }},
        {"FVF", true, false,
         [](IDirect3DDevice9* d, BlockObjects&, int v) { d->SetFVF(v ? D3DFVF_XYZRHW : D3DFVF_XYZ); },
         [](IDirect3DDevice9* d, BlockObjects&) {
             DWORD fvf = 0;
             d->GetFVF(&fvf);
             return fvf == D3DFVF_XYZRHW ? 1 : fvf == D3DFVF_XYZ ? 0 : -1;
         }},
        {"Indices", true, true,
         [](IDirect3DDevice9* d, BlockObjects& o, int v) { d->SetIndices(o.indexBuffers[v].Get()); },
         [](IDirect3DDevice9* d, BlockObjects& o) {
             IDirect3DIndexBuffer9* got = nullptr;
             d->GetIndices(&got);
             return Which(o.indexBuffers, got);
         }},
        {"Light", true, false,
         [](IDirect3DDevice9* d, BlockObjects&, int v) {
             D3DLIGHT9 light{};
             light.Type = D3DLIGHT_POINT;
             // The range is 1 or 2 for the values 0 and 1. A light that was not stored reads back
             // as zeroes and yields -1.
             light.Range = static_cast<float>(v + 1);
             d->SetLight(1, &light);
         },
         [](IDirect3DDevice9* d, BlockObjects&) {
             D3DLIGHT9 light{};
             d->GetLight(1, &light);
             return static_cast<int>(light.Range) - 1;
         }},
        {"Material", true, true,
         [](IDirect3DDevice9* d, BlockObjects&, int v) {
             D3DMATERIAL9 material{};
             material.Power = static_cast<float>(v);
             d->SetMaterial(&material);
         },
         [](IDirect3DDevice9* d, BlockObjects&) {
             D3DMATERIAL9 material{};
             d->GetMaterial(&material);
             return static_cast<int>(material.Power);
         }},
        {"NPatchMode", false, true, [](IDirect3DDevice9* d, BlockObjects&, int v) { d->SetNPatchMode(2.0f * v); },
         [](IDirect3DDevice9* d, BlockObjects&) { return static_cast<int>(d->GetNPatchMode() / 2.0f); }},
        {"PixelShader", true, true,
         [](IDirect3DDevice9* d, BlockObjects& o, int v) { d->SetPixelShader(o.pixelShaders[v].Get()); },
         [](IDirect3DDevice9* d, BlockObjects& o) {
             IDirect3DPixelShader9* got = nullptr;
             d->GetPixelShader(&got);
             return Which(o.pixelShaders, got);
         }},
        {"RenderState", true, true,
         [](IDirect3DDevice9* d, BlockObjects&, int v) { d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u + v); },
         [](IDirect3DDevice9* d, BlockObjects&) {
             DWORD value = 0;
             d->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
             // Unsigned subtraction recovers v from the colour: 0xFF000001 gives 1. An unwritten 0
             // would give 0x01000000, which matches neither setting.
             return static_cast<int>(value - 0xFF000000u);
         }},
        {"SamplerState", true, true,
         [](IDirect3DDevice9* d, BlockObjects&, int v) { d->SetSamplerState(2, D3DSAMP_MAXANISOTROPY, v + 1); },
         [](IDirect3DDevice9* d, BlockObjects&) {
             DWORD value = 0;
             d->GetSamplerState(2, D3DSAMP_MAXANISOTROPY, &value);
             return static_cast<int>(value) - 1;
         }},
        {"ScissorRect", true, true,
         [](IDirect3DDevice9* d, BlockObjects&, int v) {
             RECT rect = {0, 0, 8 + v, 8};
             d->SetScissorRect(&rect);
         },
         [](IDirect3DDevice9* d, BlockObjects&) {
             RECT rect{};
             d->GetScissorRect(&rect);
             return static_cast<int>(rect.right) - 8;
         }},
        {"StreamSource", true, true,
         [](IDirect3DDevice9* d, BlockObjects& o, int v) { d->SetStreamSource(1, o.vertexBuffers[v].Get(), 0, 16); },
         [](IDirect3DDevice9* d, BlockObjects& o) {
             IDirect3DVertexBuffer9* got = nullptr;
             // The call needs somewhere to put these two; the row identifies the setting by its
             // buffer.
             UINT offset = 0, stride = 0;
             d->GetStreamSource(1, &got, &offset, &stride);
             return Which(o.vertexBuffers, got);
         }},
        {"StreamSourceFreq", true, true,
         [](IDirect3DDevice9* d, BlockObjects&, int v) {
             // Value 1 marks the stream as per-instance data with a step of 1, and value 0 is the
             // plain frequency of 1.
             d->SetStreamSourceFreq(1, v ? (D3DSTREAMSOURCE_INSTANCEDATA | 1u) : 1u);
         },
         [](IDirect3DDevice9* d, BlockObjects&) {
             UINT setting = 0;
             d->GetStreamSourceFreq(1, &setting);
             return setting == (D3DSTREAMSOURCE_INSTANCEDATA | 1u) ? 1 : setting == 1 ? 0 : -1;
         }},
        {"Texture", true, true,
         [](IDirect3DDevice9* d, BlockObjects& o, int v) { d->SetTexture(1, o.textures[v].Get()); },
         [](IDirect3DDevice9* d, BlockObjects& o) {
             IDirect3DBaseTexture9* got = nullptr;
             d->GetTexture(1, &got);
             int found = got == o.textures[0].Get() ? 0 : got == o.textures[1].Get() ? 1 : -1;
             if (got) got->Release();
             return found;
         }},
        {"TextureStageState", true, true,
         [](IDirect3DDevice9* d, BlockObjects&, int v) { d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, v + 2); },
         [](IDirect3DDevice9* d, BlockObjects&) {
             DWORD value = 0;
             d->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &value);
             // The settings are 2 and 3, neither of them stage 1's default of 1, so a stage still
             // at its default reads as -1.
             return static_cast<int>(value) - 2;
         }},
        {"Transform", true, true,
         [](IDirect3DDevice9* d, BlockObjects&, int v) {
             D3DMATRIX matrix{};
             matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
             // The value travels as the translation along x, and the rest of the matrix stays the
             // identity.
             matrix._41 = static_cast<float>(v);
             d->SetTransform(D3DTS_VIEW, &matrix);
         },
         [](IDirect3DDevice9* d, BlockObjects&) {
             D3DMATRIX matrix{};
             d->GetTransform(D3DTS_VIEW, &matrix);
             return static_cast<int>(matrix._41);
         }},
        {"Viewport", true, true,
         [](IDirect3DDevice9* d, BlockObjects&, int v) {
             // Widths 16 and 17 stand for 0 and 1; the other fields are the same for both.
             D3DVIEWPORT9 viewport = {0, 0, static_cast<DWORD>(16 + v), 16, 0.0f, 1.0f};
             d->SetViewport(&viewport);
         },
         [](IDirect3DDevice9* d, BlockObjects&) {
             D3DVIEWPORT9 viewport{};
             d->GetViewport(&viewport);
             return static_cast<int>(viewport.Width) - 16;
         }},
        {"VertexDeclaration", true, true,
         [](IDirect3DDevice9* d, BlockObjects& o, int v) { d->SetVertexDeclaration(o.declarations[v].Get()); },
         [](IDirect3DDevice9* d, BlockObjects& o) {
             IDirect3DVertexDeclaration9* got = nullptr;
             d->GetVertexDeclaration(&got);
             return Which(o.declarations, got);
         }},
        {"VertexShader", true, true,
         [](IDirect3DDevice9* d, BlockObjects& o, int v) { d->SetVertexShader(o.vertexShaders[v].Get()); },
         [](IDirect3DDevice9* d, BlockObjects& o) {
             IDirect3DVertexShader9* got = nullptr;
             d->GetVertexShader(&got);
             return Which(o.vertexShaders, got);
         }},
    };
    for (Judge judge : {Judge::System, Judge::Emulation}) {
        SceneDevice device(judge);
        ASSERT_TRUE(device);
        // Declared after the device, so these references are dropped before the device's own
        // holder goes.
        BlockObjects objects(device.Get());
        ASSERT_TRUE(objects.Complete()) << JudgeName(judge);
        for (const Row& row : rows) {
            // States that the system's device does not keep would fail there without saying
            // anything about the emulation.
            if (judge == Judge::System && !row.judged) continue;
            SCOPED_TRACE(std::string(row.name) + " on the " + JudgeName(judge) + " device");
            // The device starts at 0 and the recording below asks for 1, so the two cannot be
            // confused.
            row.set(device.Get(), objects, 0);
            ComPtr<IDirect3DStateBlock9> block;
            ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
            row.set(device.Get(), objects, 1);
            ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
            // Still 0, which shows that the setter went into the block and not to the device.
            EXPECT_EQ(row.get(device.Get(), objects), 0) << "recording changed the device";
            ASSERT_EQ(block->Apply(), D3D_OK);
            EXPECT_EQ(row.get(device.Get(), objects), 1) << "the recorded value was not applied";
            row.set(device.Get(), objects, 0);
            // Replaces the recorded 1 with the device's current 0. Setting the device to 1 next
            // makes the following Apply visible: the row must return to 0, and a block that still
            // held its recorded value would leave 1.
            ASSERT_EQ(block->Capture(), D3D_OK);
            row.set(device.Get(), objects, 1);
            ASSERT_EQ(block->Apply(), D3D_OK);
            EXPECT_EQ(row.get(device.Get(), objects), 0) << "the captured value was not applied";
            // A block of every state, made from the device's current ones.
            if (!row.created && judge == Judge::Emulation) continue;
            ComPtr<IDirect3DStateBlock9> all;
            // Taken while the device is at 0, the state the captured block has just restored.
            ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
            row.set(device.Get(), objects, 1);
            ASSERT_EQ(all->Apply(), D3D_OK);
            EXPECT_EQ(row.get(device.Get(), objects), 0) << "a block of all states did not apply it";
        }
    }
}

// The declaration that a block captured is the one the next draw reads, for created and recorded blocks alike.
TEST(StateBlockGroups, AnAppliedDeclarationIsDrawn)
{
    // Both colours lie in the vertex, at bytes 16 and 20 of 24, and the declaration decides which
    // one is read.
    struct Vertex {
        float x, y, z, rhw;
        DWORD first, second;
    };
    const Vertex quad[] = {{0, 0, 0.5f, 1, 0xFF00FF00, 0xFFFF0000},
                           {64, 0, 0.5f, 1, 0xFF00FF00, 0xFFFF0000},
                           {0, 64, 0.5f, 1, 0xFF00FF00, 0xFFFF0000},
                           {64, 64, 0.5f, 1, 0xFF00FF00, 0xFFFF0000}};
    // Differs from the other declaration in the colour's offset alone: 16 fetches the green
    // `first`, 20 the red `second`. The drawn pixel therefore names the declaration in use.
    const D3DVERTEXELEMENT9 green[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                       {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                       D3DDECL_END()};
    const D3DVERTEXELEMENT9 red[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                     {0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                     D3DDECL_END()};
    for (Judge judge : {Judge::System, Judge::Emulation}) {
        for (bool recorded : {false, true}) {
            SCOPED_TRACE(std::string(JudgeName(judge)) + (recorded ? " recorded" : " created"));
            SceneDevice device(judge);
            ASSERT_TRUE(device);
            ComPtr<IDirect3DVertexDeclaration9> first, second;
            ASSERT_EQ(device->CreateVertexDeclaration(green, &first), D3D_OK);
            ASSERT_EQ(device->CreateVertexDeclaration(red, &second), D3D_OK);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            // The depth buffer is not cleared in this test, so its contents must not decide
            // whether the quad appears.
            device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
            device->SetRenderState(D3DRS_LIGHTING, FALSE);
            ComPtr<IDirect3DStateBlock9> block;
            // A created block takes this declaration from the device. A recorded one needs the
            // call repeated between begin and end, because it holds what is set there.
            device->SetVertexDeclaration(first.Get());
            if (recorded) {
                device->BeginStateBlock();
                device->SetVertexDeclaration(first.Get());
                device->EndStateBlock(&block);
            } else {
                device->CreateStateBlock(D3DSBT_VERTEXSTATE, &block);
            }
            ASSERT_TRUE(block);
            // The red quad is drawn before Apply to prove that the device really had moved on;
            // otherwise green afterwards could be a leftover.
            device->SetVertexDeclaration(second.Get());
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
            EXPECT_EQ(device.Read().At(32, 32), 0xFF0000u);
            ASSERT_EQ(block->Apply(), D3D_OK);
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
            EXPECT_EQ(device.Read().At(32, 32), 0x00FF00u);
        }
    }
}

// An FVF record stands for the device's declaration: captured, it keeps the declaration that was current (whatever
// code the device last had), and a recorded SetFVF(0) leaves a recorded declaration in the block.
TEST(StateBlockGroups, AnFvfRecordStandsForTheDeclaration)
{
    const D3DVERTEXELEMENT9 firstElements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                               {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                               D3DDECL_END()};
    const D3DVERTEXELEMENT9 secondElements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                                {0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                                D3DDECL_END()};
    struct Case {
        const char* name;
        DWORD earlierFvf;     // set before the block is made (0 for none)
        // When false, the case records the first declaration followed by SetFVF(0) and applies the
        // block without capturing.
        bool captureOverFvf;  // a recorded SetFVF, captured while the first declaration is current
    };
    // In the first two cases the block begins with an FVF record and must end up holding the first
    // declaration; the earlier XYZ code of the second case must not come back in its place. In the
    // third, a SetFVF(0) that erased the recorded declaration would leave the second one current
    // after Apply.
    const Case cases[] = {
        {"a recorded SetFVF captured over a declaration", 0, true},
        {"the same after an earlier SetFVF", D3DFVF_XYZ, true},
        {"a recorded declaration and then SetFVF(0)", 0, false},
    };
    for (Judge judge : {Judge::System, Judge::Emulation}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on the " + JudgeName(judge) + " device");
            SceneDevice device(judge);
            ASSERT_TRUE(device);
            ComPtr<IDirect3DVertexDeclaration9> first, second;
            ASSERT_EQ(device->CreateVertexDeclaration(firstElements, &first), D3D_OK);
            ASSERT_EQ(device->CreateVertexDeclaration(secondElements, &second), D3D_OK);
            if (c.earlierFvf) device->SetFVF(c.earlierFvf);
            ComPtr<IDirect3DStateBlock9> block;
            ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
            if (c.captureOverFvf) {
                device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
            } else {
                device->SetVertexDeclaration(first.Get());
                device->SetFVF(0);
            }
            ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
            if (c.captureOverFvf) {
                // The recording left the device unchanged, so the first declaration has to be made
                // current by hand before Capture can pick it up.
                device->SetVertexDeclaration(first.Get());
                ASSERT_EQ(block->Capture(), D3D_OK);
            }
            // Both the code and the declaration are moved away, so neither can pass for the
            // applied result.
            device->SetFVF(D3DFVF_XYZRHW);
            device->SetVertexDeclaration(second.Get());
            ASSERT_EQ(block->Apply(), D3D_OK);
            ComPtr<IDirect3DVertexDeclaration9> applied;
            ASSERT_EQ(device->GetVertexDeclaration(&applied), D3D_OK);
            // The very object must come back, not an equal declaration built from a code.
            EXPECT_EQ(applied.Get(), first.Get());
        }
    }
}

// A level or face that a device slot holds keeps its texture after the game released both: the slot still answers
// it, and its container is still that texture, not whatever took the freed memory.
TEST(SlotLifetime, LevelsInDeviceSlotsKeepTheirTextures)
{
    for (Judge judge : {Judge::System, Judge::Emulation}) {
        SCOPED_TRACE(JudgeName(judge));
        SceneDevice device(judge);
        ASSERT_TRUE(device);
        // Keeps the device's original surfaces so that they can go back into the slots at the end.
        ComPtr<IDirect3DSurface9> backBuffer, autoDepth;
        ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
        device->GetDepthStencilSurface(&autoDepth);
        {
            // The inner scope ends the test's references to the textures and their surfaces. After
            // it the device slots are what keeps them alive.
            ComPtr<IDirect3DTexture9> target, depth;
            ComPtr<IDirect3DCubeTexture9> cube;
            ASSERT_EQ(device->CreateTexture(32, 16, 2, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                            nullptr),
                      D3D_OK);
            ASSERT_EQ(
                device->CreateTexture(32, 16, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT, &depth, nullptr),
                D3D_OK);
            ASSERT_EQ(device->CreateCubeTexture(8, 3, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube,
                                                nullptr),
                      D3D_OK);
            ComPtr<IDirect3DSurface9> level, depthLevel, face;
            ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
            ASSERT_EQ(depth->GetSurfaceLevel(0, &depthLevel), D3D_OK);
            // Level 1 of an 8 x 8 cube, so the face is 4 x 4. A level other than 0 also shows that
            // the slot remembers the exact surface.
            ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &face), D3D_OK);
            ASSERT_EQ(device->SetRenderTarget(0, level.Get()), D3D_OK);
            ASSERT_EQ(device->SetRenderTarget(1, face.Get()), D3D_OK);
            ASSERT_EQ(device->SetDepthStencilSurface(depthLevel.Get()), D3D_OK);
        }
        // Textures of another shape, which may take the memory of the released ones.
        std::vector<ComPtr<IDirect3DTexture9>> others(8);
        for (ComPtr<IDirect3DTexture9>& other : others)
            ASSERT_EQ(device->CreateTexture(16, 8, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other, nullptr), D3D_OK);

        ComPtr<IDirect3DSurface9> level, face, depthLevel;
        ASSERT_EQ(device->GetRenderTarget(0, &level), D3D_OK);
        ASSERT_EQ(device->GetRenderTarget(1, &face), D3D_OK);
        ASSERT_EQ(device->GetDepthStencilSurface(&depthLevel), D3D_OK);
        ComPtr<IDirect3DTexture9> target, depth;
        ComPtr<IDirect3DCubeTexture9> cube;
        // Asking the surface for its container exercises the link back to the texture, which would
        // dangle if the slot kept the surface alone.
        ASSERT_EQ(level->GetContainer(IID_PPV_ARGS(&target)), D3D_OK);
        ASSERT_EQ(face->GetContainer(IID_PPV_ARGS(&cube)), D3D_OK);
        ASSERT_EQ(depthLevel->GetContainer(IID_PPV_ARGS(&depth)), D3D_OK);
        EXPECT_EQ(target->GetLevelCount(), 2u);
        EXPECT_EQ(cube->GetLevelCount(), 3u);
        EXPECT_EQ(depth->GetLevelCount(), 1u);
        D3DSURFACE_DESC description{};
        target->GetLevelDesc(0, &description);
        EXPECT_EQ(description.Width, 32u);
        EXPECT_EQ(description.Height, 16u);
        depthLevel->GetDesc(&description);
        EXPECT_EQ(description.Format, D3DFMT_D24S8);
        face->GetDesc(&description);
        EXPECT_EQ(description.Width, 4u);

        // Taken out of the slots, the last references go with the test's.
        EXPECT_EQ(device->SetRenderTarget(0, backBuffer.Get()), D3D_OK);
        EXPECT_EQ(device->SetRenderTarget(1, nullptr), D3D_OK);
        EXPECT_EQ(device->SetDepthStencilSurface(autoDepth.Get()), D3D_OK);
    }
}

// Interface private data is the interface pointer itself; the resource holds a reference until the entry goes.
TEST(PrivateDataInterfaces, HoldTheObjectPassed)
{
    // Lives on the stack, so Release counts without deleting. The count starts at 1 for the test
    // itself, and what lies above that belongs to others. QueryInterface refuses, so a holder has
    // to work with the pointer it was given.
    struct Counted : IUnknown {
        ULONG references = 1;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
        ULONG STDMETHODCALLTYPE Release() override { return --references; }
    };
    const GUID key = {0x1234, 5, 6, {7}};
    for (Judge judge : {Judge::System, Judge::Emulation}) {
        SCOPED_TRACE(JudgeName(judge));
        SceneDevice device(judge);
        ASSERT_TRUE(device);
        // Declared before the surface and thus destroyed after it, so a surface released late
        // still finds its counted objects alive.
        Counted first, second;
        ComPtr<IDirect3DSurface9> surface;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr),
                  D3D_OK);
        // The data argument is the interface pointer itself and the size is that of a pointer; the
        // flag makes the resource take a reference, which brings the count to 2.
        ASSERT_EQ(surface->SetPrivateData(key, static_cast<IUnknown*>(&first), sizeof(IUnknown*), D3DSPD_IUNKNOWN),
                  D3D_OK);
        EXPECT_EQ(first.references, 2u);
        IUnknown* read = nullptr;
        // Goes in as the room available and comes back as the bytes stored.
        DWORD size = sizeof(IUnknown*);
        ASSERT_EQ(surface->GetPrivateData(key, static_cast<void*>(&read), &size), D3D_OK);
        EXPECT_EQ(read, static_cast<IUnknown*>(&first));
        EXPECT_EQ(size, sizeof(IUnknown*));
        // Reading adds a reference for the caller: 2 becomes 3, and this brings it back to 2.
        // Without it, the replacement below would leave 2 and not 1.
        if (read) read->Release();
        ASSERT_EQ(surface->SetPrivateData(key, static_cast<IUnknown*>(&second), sizeof(IUnknown*), D3DSPD_IUNKNOWN),
                  D3D_OK);
        EXPECT_EQ(first.references, 1u);  // replaced
        EXPECT_EQ(second.references, 2u);
        // Drops the last reference to the surface, which must release the entry it still holds.
        surface.Reset();
        EXPECT_EQ(second.references, 1u);  // freed with its owner
    }
}

// Null out pointers of the factories, the container of a volume, a null pixel shader and the index formats of
// user-pointer draws.
TEST_F(EmulatedDeviceTest, FactoriesLocksAndIndexFormatsAnswerAsDirect3D9Does)
{
    // The Ex creation calls and the underlying Direct3D 11 context are reached through the
    // concrete class, which works because this fixture's device is the emulated one.
    auto* emulated = static_cast<tevra::CloudDirect3DDevice9*>(device.Get());
    const DWORD vertexTokens[] = {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000,
                                  0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};
    const DWORD pixelTokens[] = {0xFFFF0101, 0x00000001, 0x800F0000, 0xA0E40000, 0x0000FFFF};
    // The other arguments are valid in these calls, so E_POINTER can only come from the missing
    // output.
    EXPECT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, nullptr, nullptr),
              E_POINTER);
    EXPECT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, nullptr, nullptr),
              E_POINTER);
    EXPECT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(device->CreateVertexShader(vertexTokens, nullptr), E_POINTER);
    EXPECT_EQ(device->CreatePixelShader(pixelTokens, nullptr), E_POINTER);
    EXPECT_EQ(emulated->CreateRenderTargetEx(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, nullptr, nullptr, 0),
              E_POINTER);
    EXPECT_EQ(
        emulated->CreateDepthStencilSurfaceEx(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, nullptr, nullptr, 0),
        E_POINTER);
    EXPECT_EQ(emulated->CreateOffscreenPlainSurfaceEx(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, nullptr, nullptr, 0),
              E_POINTER);

    // A volume answers for its volume texture alone.
    ComPtr<IDirect3DVolumeTexture9> volumes;
    ASSERT_EQ(device->CreateVolumeTexture(4, 4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volumes, nullptr), D3D_OK);
    ComPtr<IDirect3DVolume9> volume;
    ASSERT_EQ(volumes->GetVolumeLevel(0, &volume), D3D_OK);
    ComPtr<IDirect3DVolumeTexture9> container;
    EXPECT_EQ(volume->GetContainer(IID_PPV_ARGS(&container)), D3D_OK);
    EXPECT_EQ(container.Get(), volumes.Get());
    // Even IUnknown and the base texture interface are refused, although the container is a base
    // texture. The volume compares the requested id and does not pass the question on.
    for (REFIID other : {__uuidof(IDirect3DBaseTexture9), __uuidof(IUnknown), __uuidof(IDirect3DTexture9)}) {
        void* out = nullptr;
        EXPECT_EQ(volume->GetContainer(other, &out), D3DERR_INVALIDCALL);
        EXPECT_EQ(out, nullptr);
    }

    struct Vertex {
        float x, y, z, rhw;
        DWORD color;
    };
    const Vertex corners[] = {{0, 0, 0.5f, 1, 0xFF00FF00},
                              {64, 0, 0.5f, 1, 0xFF00FF00},
                              {0, 64, 0.5f, 1, 0xFF00FF00},
                              {64, 64, 0.5f, 1, 0xFF00FF00}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);

    // Setting no pixel shader empties the pixel stage at once; the next draw binds the fixed-function one.
    ComPtr<IDirect3DPixelShader9> constant;
    ASSERT_EQ(device->CreatePixelShader(pixelTokens, &constant), D3D_OK);
    // The pixel program outputs constant 0, so the quad turns red although its vertices are green.
    // That tells a bound shader apart from the fixed-function stage.
    const float red[4] = {1, 0, 0, 1};
    device->SetPixelShaderConstantF(0, red, 1);
    device->SetPixelShader(constant.Get());
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(Vertex));
    EXPECT_EQ(device.Read().At(32, 32), 0xFF0000u);
    ComPtr<ID3D11PixelShader> bound;
    // Looks past the Direct3D 9 interface at what the context has bound after the draw.
    emulated->Context()->PSGetShader(&bound, nullptr, nullptr);
    EXPECT_TRUE(bound);
    device->SetPixelShader(nullptr);
    // Releases the shader found before and asks again without a draw in between, so an empty
    // answer shows that the unbinding is not put off.
    emulated->Context()->PSGetShader(bound.ReleaseAndGetAddressOf(), nullptr, nullptr);
    EXPECT_FALSE(bound);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(Vertex));
    EXPECT_EQ(device.Read().At(32, 32), 0x00FF00u);
    device->SetPixelShader(nullptr);  // with the fixed-function stage bound
    Vertex blue[4];
    std::memcpy(blue, corners, sizeof(blue));
    // A new colour makes this draw distinguishable. The target is not cleared in between, so a
    // draw lost after the second null would leave the earlier green.
    for (Vertex& corner : blue) corner.color = 0xFF0000FF;
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, blue, sizeof(Vertex));
    EXPECT_EQ(device.Read().At(32, 32), 0x0000FFu);

    // Any index format but 16 bits reads as 32-bit indices; a fan needs one of the two, and is reported.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Two triangles over the quad as 32-bit numbers. Read as 16-bit values on a little-endian
    // machine, the first six would be 0, 0, 1, 0, 2, 0, two triangles without area, and the pixel
    // would stay black.
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_A8R8G8B8, corners, sizeof(Vertex)),
        D3D_OK);
    EXPECT_EQ(device.Read().At(32, 32), 0x00FF00u);
    // Clears the green of the previous draw, so that black afterwards proves that the refused fan
    // drew nothing.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    {
        // Lives for the refused call alone, so the single report it takes belongs to that call.
        tests::ReportCounter reports;
        EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLEFAN, 0, 4, 2, indices, D3DFMT_A8R8G8B8, corners,
                                                 sizeof(Vertex)),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(reports.Take(), 1);
    }
    EXPECT_EQ(device.Read().At(32, 32), 0u);
}

TEST_F(EmulatedDeviceTest, QueriesAnswerByKind)
{
    ComPtr<IDirect3DQuery9> event;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &event), D3D_OK);
    BOOL done = FALSE;
    // The event query is answered at once here, without an Issue before it.
    EXPECT_EQ(event->GetData(&done, sizeof(done), D3DGETDATA_FLUSH), D3D_OK);
    EXPECT_TRUE(done);
    EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, nullptr), E_POINTER);
    ComPtr<IDirect3DQuery9> cache;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_VCACHE, &cache), D3D_OK);
    // The vertex-cache answer consists of four 32-bit fields.
    EXPECT_EQ(cache->GetDataSize(), 16u);
    ComPtr<IDirect3DQuery9> frequency;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_TIMESTAMPFREQ, &frequency), D3D_OK);
    UINT64 ticks = 0;
    frequency->Issue(D3DISSUE_END);
    EXPECT_EQ(frequency->GetData(&ticks, sizeof(ticks), 0), D3D_OK);
    // The frequency depends on the machine, so being above zero is as much as can be required.
    EXPECT_GT(ticks, 0u);

    // An occlusion query around a 10 x 5 quad counts its 50 pixels, after S_FALSE while it is pending.
    ComPtr<IDirect3DQuery9> occlusion;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &occlusion), D3D_OK);
    struct Vertex {
        float x, y, z, rhw;
        DWORD color;
    };
    // The first three corners run clockwise on screen, which the default culling keeps; this test
    // does not switch culling off.
    const Vertex quad[] = {{10, 10, 0.5f, 1, 0xFFFFFFFF},
                           {20, 10, 0.5f, 1, 0xFFFFFFFF},
                           {10, 15, 0.5f, 1, 0xFFFFFFFF},
                           {20, 15, 0.5f, 1, 0xFFFFFFFF}};
    // Depth is cleared to 1 so that the quad at 0.5 passes. An occlusion query counts the samples
    // that pass the depth test, and failing ones would lower the 50.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    occlusion->Issue(D3DISSUE_BEGIN);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    occlusion->Issue(D3DISSUE_END);
    DWORD samples = 0;
    // Starts as the pending answer so that the loop runs at least once.
    HRESULT result = S_FALSE;
    // Polls for at most ten seconds, and another answer than S_FALSE ends the loop, errors
    // included. The unsigned difference stays right when the tick counter wraps. After a timeout
    // S_FALSE remains and fails the check below.
    for (DWORD start = GetTickCount(); result == S_FALSE && GetTickCount() - start < 10000; Sleep(1))
        result = occlusion->GetData(&samples, sizeof(samples), D3DGETDATA_FLUSH);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(samples, 50u);
}

// Objects that the game still holds keep their device, and a level its texture, whatever the order of release.
TEST(EmulatedLifetime, ObjectsOutliveWhatTheGameReleasedFirst)
{
    SceneDevice scene(Judge::Emulation);
    // The test holds the device in its own pointer, so that it can be let go before the objects
    // made from it.
    ComPtr<IDirect3DDevice9> device = scene.Take();
    ASSERT_TRUE(device);
    ComPtr<IDirect3DTexture9> texture;
    ComPtr<IDirect3DVertexBuffer9> buffer;
    ComPtr<IDirect3DVolumeTexture9> volumeTexture;
    ComPtr<IDirect3DStateBlock9> block;
    ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateVolumeTexture(4, 4, 4, 0, 0, D3DFMT_L8, D3DPOOL_MANAGED, &volumeTexture, nullptr), D3D_OK);
    // Bound before the block is created, so the snapshot of all states includes the texture and
    // the buffer.
    device->SetTexture(0, texture.Get());
    device->SetStreamSource(0, buffer.Get(), 0, 16);
    device->CreateStateBlock(D3DSBT_ALL, &block);
    ComPtr<IDirect3DSurface9> level;
    texture->GetSurfaceLevel(1, &level);
    ComPtr<IDirect3DVolume9> volume;
    volumeTexture->GetVolumeLevel(0, &volume);
    // The parents go first and the device last. From here the test reaches them only through the
    // level, the volume, the buffer and the block.
    texture.Reset();
    volumeTexture.Reset();
    device.Reset();
    // The level answers its texture, the volume its volume texture, and both still lock.
    ComPtr<IDirect3DTexture9> container;
    ASSERT_EQ(level->GetContainer(__uuidof(IDirect3DTexture9), reinterpret_cast<void**>(container.GetAddressOf())),
              D3D_OK);
    // An 8 x 8 texture with a full chain has levels of 8, 4, 2 and 1, so the answer also confirms
    // that the container is the original.
    EXPECT_EQ(container->GetLevelCount(), 4u);
    D3DLOCKED_RECT rect{};
    EXPECT_EQ(level->LockRect(&rect, nullptr, 0), D3D_OK);
    level->UnlockRect();
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(&box, nullptr, 0), D3D_OK);
    // Level 0 is 4 x 4 x 4 with one byte per texel, so these four bytes are its first row. The
    // write shows that the memory is still there.
    std::memset(box.pBits, 0x7F, 4);
    EXPECT_EQ(volume->UnlockBox(), D3D_OK);
    ComPtr<IDirect3DDevice9> owner;
    EXPECT_EQ(buffer->GetDevice(&owner), D3D_OK);
    // Applying works on the device whose pointer the test dropped, so the block has to have kept
    // it usable.
    EXPECT_EQ(block->Apply(), D3D_OK);
    // The remaining references go one at a time, and the vertex buffer is the last object the test
    // lets go.
    owner.Reset();
    container.Reset();
    level.Reset();
    volume.Reset();
    block.Reset();
    buffer.Reset();
}

// Four threads draw into their own quarters of one multithreaded device at once; every quarter ends up drawn.
TEST(EmulatedThreads, FourThreadsShareAMultithreadedDevice)
{
    SceneDevice device(Judge::Emulation, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
    ASSERT_TRUE(device);
    // The shared states are set before the threads start, so the draws do not depend on which
    // thread comes first.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    const DWORD colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int quarter = 0; quarter < 4; ++quarter) {
        // The quarter is captured by value because the loop variable moves on while the thread
        // runs. The device and the colours are captured by reference and outlive the threads,
        // which are joined below.
        threads.emplace_back([&, quarter] {
            struct Vertex {
                float x, y, z, rhw;
                DWORD color;
            };
            int row = quarter / 2;
            // Quarter 3, for example, has row 1 and starts at (32, 32); quarter 1 starts at (32,
            // 0).
            float left = static_cast<float>(quarter % 2 * 32);
            float top = static_cast<float>(row * 32);
            const Vertex quad[] = {{left, top, 0.5f, 1, colors[quarter]},
                                   {left + 32, top, 0.5f, 1, colors[quarter]},
                                   {left, top + 32, 0.5f, 1, colors[quarter]},
                                   {left + 32, top + 32, 0.5f, 1, colors[quarter]}};
            for (int i = 0; i < 200; ++i) {
                ComPtr<IDirect3DVertexBuffer9> buffer;
                // The buffer is created and dropped without being drawn from, so creations and
                // releases on one thread mix with the draws of the others.
                device->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, &buffer, nullptr);
                // The threads write the same value here, so the calls may interleave without
                // changing what is drawn.
                device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
                device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
            }
        });
    }
    // The picture is read after the last thread has finished; reading earlier could catch a
    // quarter undrawn.
    for (std::thread& thread : threads) thread.join();
    tests::Picture picture = device.Read();
    // Samples the middle of the four squares, (48, 48) for quarter 3, away from the shared edges,
    // and masks out the alpha that the picture does not carry.
    for (int quarter = 0; quarter < 4; ++quarter)
        EXPECT_EQ(picture.At(quarter % 2 * 32 + 16, quarter / 2 * 32 + 16), colors[quarter] & 0xFFFFFF) << quarter;
}

}  // namespace
