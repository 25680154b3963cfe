// Scenes drawn through the emulation and through the system's own Direct3D 9: the pictures must agree.

#include "SceneDevices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

using Microsoft::WRL::ComPtr;
using tests::Judge;
using tests::Picture;
using tests::SceneDevice;

// The copy-on-write build of these scenes runs them under a name of its own.
#ifndef SCENE_SUITE
#define SCENE_SUITE Scenes
#endif

namespace {

// A table of named scenes becomes one parameterised test, which runs a scene function first on a
// System device and then on an Emulation device, reads both pictures back and counts the pixels
// that differ. A scene sees nothing but an IDirect3DDevice9 pointer, so both sides get the same
// calls. Each scene starts with Begin and then adds its own buffers, textures and states, with
// small helpers for the shapes that recur. Few call results are checked inside the scenes: a call
// that fails on one side shows up as a difference in the picture. Vertex structs go to Direct3D as
// raw bytes, so each must match its FVF constant field by field.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
};
// An FVF code fixes the order of the fields as well as their presence: position, then diffuse
// colour. ScreenVertex follows it without padding, 16 bytes of position and 4 of colour, and its
// size of 20 is passed as the stride.
constexpr DWORD ScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct TexturedVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};
// Texture coordinates come last in an FVF vertex, so u and v stand after the colour, at byte 20 of
// 28. D3DFVF_TEX1 means one set of two floats.
constexpr DWORD TexturedFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct WorldVertex {
    float x, y, z;
    DWORD color;
};
// Without rhw the position is untransformed and goes through the world, view and projection
// matrices, unlike the two screen-space formats above.
constexpr DWORD WorldFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

using Scene = std::function<void(IDirect3DDevice9*)>;

// Puts the device into the state the scenes assume. Lighting is off because the vertices carry
// colours and no normals, and culling is off so that a shape shows whichever way it winds. The
// stencil buffer is not cleared here: a scene that tests stencil has to clear it itself.
void Begin(IDirect3DDevice9* device, D3DCOLOR clear = 0xFF203040)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

// A screen-space triangle whose corners carry red, green and blue; rhw scales all three the same way.
void Triangle(IDirect3DDevice9* device, float rhw)
{
    // The corners run clockwise on the screen. Since rhw is equal at all three,
    // perspective-correct interpolation comes out the same as linear interpolation, whatever the
    // value is.
    const ScreenVertex vertices[] = {{8.0f, 4.0f, 0.5f, rhw, 0xFFFF0000},
                                     {60.0f, 20.0f, 0.5f, rhw, 0xFF00FF00},
                                     {16.0f, 58.0f, 0.5f, rhw, 0xFF0000FF}};
    device->SetFVF(ScreenFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(ScreenVertex));
}

// The texture over a rectangle of width x height pixels from the top left corner, pixel centres on texel centres;
// the texture is unset afterwards.
void TexturedRectangle(IDirect3DDevice9* device, IDirect3DBaseTexture9* texture, float width, float height)
{
    // Sampler states are left as they are. Direct3D 9 starts with point filtering and no
    // mipmapping, so level 0 is read unless the scene has set a mip filter first.
    device->SetTexture(0, texture);
    // Direct3D 9 puts pixel centres on whole coordinates, hence the shift by half a pixel. With
    // width 8 the rectangle runs from -0.5 to 7.5, so pixel 0 gets u = 0.5 / 8, the middle of
    // texel 0. Without the shift samples would fall on texel borders, where rounding decides.
    const TexturedVertex v[] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {width - 0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                {-0.5f, height - 0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                {width - 0.5f, height - 0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    device->SetFVF(TexturedFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex));
    device->SetTexture(0, nullptr);
}

// A rectangle of one colour at depth 0.5, which the depth scenes rely on: it passes against a
// cleared depth of 1.0 and fails against 0.2 or 0.25 under D3DCMP_LESS. The corners go in strip
// order, top pair before bottom pair.
void Quad(IDirect3DDevice9* device, float left, float top, float right, float bottom, DWORD color)
{
    const ScreenVertex vertices[] = {{left, top, 0.5f, 1.0f, color},
                                     {right, top, 0.5f, 1.0f, color},
                                     {left, bottom, 0.5f, 1.0f, color},
                                     {right, bottom, 0.5f, 1.0f, color}};
    device->SetFVF(ScreenFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(ScreenVertex));
}

// A 4 x 4 texture whose cells alternate between half-transparent white and opaque greens, so that
// one texture serves colour, alpha blend and alpha test scenes. It comes back null if creation
// fails.
ComPtr<IDirect3DTexture9> CheckerTexture(IDirect3DDevice9* device)
{
    ComPtr<IDirect3DTexture9> texture;
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) return nullptr;
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 4; ++y) {
        // Rows are Pitch bytes apart, which may be more than the 16 bytes of four texels, so each
        // row is found from the pitch.
        auto* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        // The opaque cells differ from one another, which shows up a swapped or shifted texel: (0,
        // 0) is 0xFF40C020 and (3, 3) is 0xFF40C053. The sum stays within the blue byte.
        for (int x = 0; x < 4; ++x) row[x] = ((x + y) & 1) ? 0x80FFFFFF : 0xFF40C020 + (x << 4) + y;
    }
    texture->UnlockRect(0);
    return texture;
}

// A texture of any format filled with a byte pattern, drawn texel for pixel with point sampling.
void FormatScene(IDirect3DDevice9* device, D3DFORMAT format)
{
    Begin(device);
    ComPtr<IDirect3DTexture9> texture;
    // A side that cannot make the format leaves the cleared background. The test then passes if
    // both sides refuse it and fails if only one does.
    if (FAILED(device->CreateTexture(8, 8, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr))) return;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return;
    bool blocks = format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
    // Block-compressed formats are locked by rows of 4 x 4 blocks, so 8 x 8 texels are two rows of
    // two blocks. A DXT1 block takes 8 bytes, 16 a row; DXT3 and DXT5 blocks take 16, so 32 a row.
    int rows = blocks ? 2 : 8;
    int bytes = blocks ? (format == D3DFMT_DXT1 ? 16 : 32) : locked.Pitch;
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch;
        // The value depends on row and byte position alone and wraps at 256: byte 7 of row 1 is
        // 259 + 91 + 13 = 363, stored as 107. Both sides therefore get the same texels even if
        // their pitches differ.
        for (int x = 0; x < bytes; ++x) row[x] = static_cast<uint8_t>(x * 37 + y * 91 + 13);
    }
    texture->UnlockRect(0);
    TexturedRectangle(device, texture.Get(), 8, 8);
}

// One primitive type through the four draw methods, one quarter each: a vertex buffer from a start vertex, indices
// with a base vertex, user pointers, and user-pointer indices above a minimum vertex.
void PrimitiveScene(IDirect3DDevice9* device, D3DPRIMITIVETYPE type)
{
    Begin(device);
    constexpr int Count = 6;
    UINT primitives = 0;
    // How many primitives six vertices make: one per point, one per pair for a line list, five
    // joined lines, one per three for a triangle list, and 6 - 2 = 4 for strips and fans, which
    // share the default case.
    switch (type) {
    case D3DPT_POINTLIST:
        primitives = 6;
        break;
    case D3DPT_LINELIST:
        primitives = 3;
        break;
    case D3DPT_LINESTRIP:
        primitives = 5;
        break;
    case D3DPT_TRIANGLELIST:
        primitives = 2;
        break;
    default:
        primitives = 4;
        break;
    }
    // A fan around its first vertex; every other type along a zigzag.
    auto corner = [&](int quarter, int i) {
        float left = static_cast<float>(quarter % 2) * 32.0f;
        float top = static_cast<float>(quarter >= 2) * 32.0f;
        // The quarter picks the colour channel and the vertex number its strength. Vertex 1 has
        // 0x60, as blue in quarter 0, green in quarter 1 and red in quarter 2; quarter 3 is blue
        // again. A draw that reads another draw's vertices is thus visible by colour and by place.
        DWORD color = 0xFF000000u | (0x30u * static_cast<DWORD>(i + 1)) << (8 * (quarter % 3));
        if (type == D3DPT_TRIANGLEFAN) {
            if (i == 0) return ScreenVertex{left + 4, top + 4, 0.5f, 1, color};
            // The five rim vertices go from 0 to 4 * 0.35 = 1.4 radians, a little under a right
            // angle, so with radius 26 the fan stays inside its 32 x 32 quarter.
            float angle = static_cast<float>(i - 1) * 0.35f;
            return ScreenVertex{left + 4 + 26 * std::cos(angle), top + 4 + 26 * std::sin(angle), 0.5f, 1, color};
        }
        int column = i / 2;
        // Even vertices lie on the upper line and odd ones on the lower, two to a column. Vertex 5
        // is in column 2 at x = left + 3.5 + 18 + 4 = left + 25.5, y = top + 28.5.
        return ScreenVertex{left + 3.5f + 9.0f * static_cast<float>(column) + (i % 2) * 4.0f,
                            top + (i % 2 ? 28.5f : 3.5f), 0.5f, 1, color};
    };
    device->SetFVF(ScreenFVF);
    // Two unused vertices ahead of the six in the buffer, and in front of the user-pointer data.
    ComPtr<IDirect3DVertexBuffer9> vertices;
    device->CreateVertexBuffer((Count + 2) * sizeof(ScreenVertex), 0, ScreenFVF, D3DPOOL_MANAGED, &vertices, nullptr);
    void* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    auto* v = static_cast<ScreenVertex*>(data);
    v[0] = v[1] = ScreenVertex{0, 0, 0, 1, 0};
    for (int i = 0; i < Count; ++i) v[2 + i] = corner(0, i);
    vertices->Unlock();
    device->SetStreamSource(0, vertices.Get(), 0, sizeof(ScreenVertex));
    // Starts at vertex 2, past the two placeholders. A start vertex that got lost would pull them
    // into the shape and move it towards the corner of the picture.
    device->DrawPrimitive(type, 2, primitives);

    ComPtr<IDirect3DVertexBuffer9> second;
    device->CreateVertexBuffer((Count + 2) * sizeof(ScreenVertex), 0, ScreenFVF, D3DPOOL_MANAGED, &second, nullptr);
    second->Lock(0, 0, &data, 0);
    v = static_cast<ScreenVertex*>(data);
    v[0] = v[1] = ScreenVertex{0, 0, 0, 1, 0};
    for (int i = 0; i < Count; ++i) v[2 + i] = corner(1, i);
    second->Unlock();
    ComPtr<IDirect3DIndexBuffer9> indices;
    device->CreateIndexBuffer(Count * sizeof(uint16_t), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr);
    indices->Lock(0, 0, &data, 0);
    for (int i = 0; i < Count; ++i) static_cast<uint16_t*>(data)[i] = static_cast<uint16_t>(i);
    indices->Unlock();
    device->SetStreamSource(0, second.Get(), 0, sizeof(ScreenVertex));
    device->SetIndices(indices.Get());
    // The base vertex 2 is added to each index, so index 0 reads vertex 2 and index 5 reads vertex
    // 7, the last in the buffer. The minimum index 0 and the count 6 describe the indices before
    // the base is added.
    device->DrawIndexedPrimitive(type, 2, 0, Count, 0, primitives);

    ScreenVertex user[Count + 1];
    for (int i = 0; i < Count; ++i) user[i] = corner(2, i);
    device->DrawPrimitiveUP(type, primitives, user, sizeof(ScreenVertex));
    // The array can be overwritten straight after the draw above, because Direct3D 9 has finished
    // reading user-pointer data when the call returns.
    user[0] = ScreenVertex{0, 0, 0, 1, 0};
    for (int i = 0; i < Count; ++i) user[1 + i] = corner(3, i);
    const uint16_t list[Count] = {1, 2, 3, 4, 5, 6};
    // The minimum vertex 1 only tells the range in use. Indices still count from the start of the
    // array, so index 1 reads user[1] and the placeholder in user[0] is not touched; adding the
    // minimum to the indices would run past the array.
    device->DrawIndexedPrimitiveUP(type, 1, Count, primitives, list, D3DFMT_INDEX16, user, sizeof(ScreenVertex));
}

// User-pointer draws between draws from the game's buffers, with two strides and a fan: each draw must read its own
// vertices and indices, whichever draw bound the slots before it.
void MixedStreamsScene(IDirect3DDevice9* device)
{
    // The same vertex with 8 bytes behind it: stride 28 instead of 20. The FVF stays ScreenFVF, so
    // the stride alone tells the draw where the next vertex begins.
    struct WideVertex {
        ScreenVertex vertex;
        float unused[2];
    };
    // Fills four corners of a 12 x 12 square. A strip needs top left, top right, bottom left,
    // bottom right; a fan goes around the edge, so its last two corners are swapped. The squares
    // form a 3 x 3 grid at 2, 24 and 46, one colour for each draw, which tells from the picture
    // which draw went wrong.
    auto quad = [](float left, float top, DWORD color, ScreenVertex(&out)[4], bool fan) {
        const float x[4] = {left, left + 12, fan ? left + 12 : left, fan ? left : left + 12};
        const float y[4] = {top, top, top + 12, top + 12};
        for (int i = 0; i < 4; ++i) out[i] = ScreenVertex{x[i], y[i], 0.5f, 1, color};
    };
    Begin(device);
    device->SetFVF(ScreenFVF);
    ComPtr<IDirect3DVertexBuffer9> buffer;
    device->CreateVertexBuffer(12 * sizeof(ScreenVertex), 0, ScreenFVF, D3DPOOL_MANAGED, &buffer, nullptr);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    // The twelve vertices are viewed as three squares of four, so the squares begin at vertices 0,
    // 4 and 8. The later draws reach them through the start vertex or the base vertex.
    auto* stored = static_cast<ScreenVertex(*)[4]>(data);
    quad(24, 2, 0xFF00FF00, stored[0], false);
    quad(24, 24, 0xFF0000FF, stored[1], false);
    quad(24, 46, 0xFFFFFF00, stored[2], false);
    buffer->Unlock();
    ComPtr<IDirect3DIndexBuffer9> indices;
    device->CreateIndexBuffer(4 * sizeof(uint16_t), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr);
    indices->Lock(0, 0, &data, 0);
    for (uint16_t i = 0; i < 4; ++i) static_cast<uint16_t*>(data)[i] = i;
    indices->Unlock();

    ScreenVertex user[4];
    quad(2, 2, 0xFFFF0000, user, false);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, user, sizeof(ScreenVertex));
    device->SetStreamSource(0, buffer.Get(), 0, sizeof(ScreenVertex));
    quad(2, 24, 0xFFFF00FF, user, false);
    // The game's buffer is bound at this point, yet the vertices must come from the user array:
    // magenta at (2, 24), not the green square stored in the buffer.
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, user, sizeof(ScreenVertex));
    // A user-pointer draw leaves the system's stream 0 empty: games set it again.
    device->SetStreamSource(0, buffer.Get(), 0, sizeof(ScreenVertex));
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    WideVertex wide[4]{};
    ScreenVertex corners[4];
    quad(2, 46, 0xFF00FFFF, corners, false);
    for (int i = 0; i < 4; ++i) wide[i].vertex = corners[i];
    // First draw with the wide stride, right after one with stride 20 from a buffer. Keeping the
    // old stride would read the second vertex 8 bytes too early.
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, wide, sizeof(WideVertex));
    quad(46, 2, 0xFF808080, corners, false);
    for (int i = 0; i < 4; ++i) wide[i].vertex = corners[i];
    const uint16_t list[4] = {0, 1, 2, 3};
    // Besides stream 0, an indexed user-pointer draw also clears the index buffer binding, which
    // is why both are set again before the next indexed draw.
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, list, D3DFMT_INDEX16, wide, sizeof(WideVertex));
    device->SetStreamSource(0, buffer.Get(), 0, sizeof(ScreenVertex));
    device->SetIndices(indices.Get());
    // Indices 0 to 3 plus base vertex 4 select the second stored square, the blue one in the
    // middle.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 4, 0, 4, 0, 2);
    quad(46, 24, 0xFFFF8000, user, true);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, user, sizeof(ScreenVertex));
    device->SetStreamSource(0, buffer.Get(), 0, sizeof(ScreenVertex));
    // The indices are not set again here: a user-pointer draw without indices leaves that binding
    // alone. Direct3D 11 has no fan topology, so whatever the emulation binds to draw the fan must
    // not replace the game's indices for this draw.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 8, 0, 4, 0, 2);
    quad(46, 46, 0xFF8000FF, user, false);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, user, sizeof(ScreenVertex));
}

struct NamedScene {
    const char* name;
    Scene draw;
};

// Each entry becomes a test case. The function runs once per device, so it must not keep anything
// between runs or depend on which device it was given.
const NamedScene Scenes[] = {
    {"PointListFourWays", [](IDirect3DDevice9* d) { PrimitiveScene(d, D3DPT_POINTLIST); }},
    {"LineListFourWays", [](IDirect3DDevice9* d) { PrimitiveScene(d, D3DPT_LINELIST); }},
    {"LineStripFourWays", [](IDirect3DDevice9* d) { PrimitiveScene(d, D3DPT_LINESTRIP); }},
    {"TriangleListFourWays", [](IDirect3DDevice9* d) { PrimitiveScene(d, D3DPT_TRIANGLELIST); }},
    {"TriangleStripFourWays", [](IDirect3DDevice9* d) { PrimitiveScene(d, D3DPT_TRIANGLESTRIP); }},
    {"TriangleFanFourWays", [](IDirect3DDevice9* d) { PrimitiveScene(d, D3DPT_TRIANGLEFAN); }},
    {"UserPointerDrawsBetweenBufferDraws", MixedStreamsScene},
    {"FormatA8R8G8B8", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_A8R8G8B8); }},
    {"FormatX8R8G8B8", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_X8R8G8B8); }},
    {"FormatR5G6B5", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_R5G6B5); }},
    {"FormatX1R5G5B5", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_X1R5G5B5); }},
    {"FormatA1R5G5B5", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_A1R5G5B5); }},
    {"FormatA4R4G4B4", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_A4R4G4B4); }},
    {"FormatL8", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_L8); }},
    {"FormatA8L8", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_A8L8); }},
    {"FormatA2R10G10B10", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_A2R10G10B10); }},
    {"FormatA8B8G8R8", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_A8B8G8R8); }},
    {"FormatDXT1", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_DXT1); }},
    {"FormatDXT3", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_DXT3); }},
    {"FormatDXT5", [](IDirect3DDevice9* d) { FormatScene(d, D3DFMT_DXT5); }},
    // A 256 x 64 chain of nine levels, each its own colour, minified sixteen times: level 4 shows.
    {"MinifiedChainShowsALowerLevel",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DTexture9> texture;
         // Zero levels asks for the full chain: 256, 128, 64, 32, 16, 8, 4, 2, 1 wide, nine
         // levels, with the height stopping at 1.
         d->CreateTexture(256, 64, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
         for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
             D3DSURFACE_DESC description{};
             texture->GetLevelDesc(level, &description);
             D3DLOCKED_RECT locked{};
             texture->LockRect(level, &locked, nullptr, 0);
             for (UINT y = 0; y < description.Height; ++y) {
                 auto* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                 // The product wraps in 32 bits, which only disturbs the unused top byte of
                 // X8R8G8B8. Level 4 comes out with colour 0x50A0F0, level 0 with 0x102030.
                 for (UINT x = 0; x < description.Width; ++x) row[x] = 0xFF102030u * (level + 1);
             }
             texture->UnlockRect(level);
         }
         // The default mip filter is none, which would show level 0 however small the rectangle
         // is.
         d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
         // 256 / 16 and 64 / 4 are both 16 texels to a pixel, and log2(16) = 4. Level 4 is itself
         // 16 x 4, one texel for each pixel.
         TexturedRectangle(d, texture.Get(), 16, 4);
     }},
    {"ScreenTriangle",
     [](IDirect3DDevice9* d) {
         Begin(d);
         Triangle(d, 1.0f);
     }},
    {"ScreenTriangleHalfRhw",
     [](IDirect3DDevice9* d) {
         Begin(d);
         // Screen-space x and y are not divided by anything, so the halved rhw must change neither
         // the shape nor the colours.
         Triangle(d, 0.5f);
     }},
    {"TransformedIndexedQuad",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DVertexBuffer9> vertices;
         ComPtr<IDirect3DIndexBuffer9> indices;
         d->CreateVertexBuffer(6 * sizeof(WorldVertex), 0, WorldFVF, D3DPOOL_MANAGED, &vertices, nullptr);
         d->CreateIndexBuffer(6 * sizeof(uint16_t), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr);
         void* data = nullptr;
         vertices->Lock(0, 0, &data, 0);
         // The first two vertices are placeholders that the base vertex skips, so list index 0
         // means the orange corner.
         const WorldVertex quad[] = {{0, 0, 0, 0},
                                     {0, 0, 0, 0},
                                     {-0.5f, -0.5f, 0.0f, 0xFFFF8000},
                                     {0.5f, -0.5f, 0.0f, 0xFF00FF80},
                                     {-0.5f, 0.5f, 0.0f, 0xFF8000FF},
                                     {0.5f, 0.5f, 0.0f, 0xFFFFFFFF}};
         std::memcpy(data, quad, sizeof(quad));
         vertices->Unlock();
         indices->Lock(0, 0, &data, 0);
         const uint16_t list[] = {0, 1, 2, 2, 1, 3};
         std::memcpy(data, list, sizeof(list));
         indices->Unlock();
         D3DMATRIX world{};
         // Direct3D 9 multiplies row vectors from the left, so the rotation's negative sine is in
         // _21 and the translation in the fourth row. View and projection keep their identity
         // default, which makes world space the same as clip space here.
         world._11 = std::cos(0.4f);
         world._12 = std::sin(0.4f);
         world._21 = -std::sin(0.4f);
         world._22 = std::cos(0.4f);
         world._33 = world._44 = 1.0f;
         world._41 = 0.1f;
         D3DMATRIX scale{};
         scale._11 = 1.5f;
         scale._22 = 1.2f;
         scale._33 = scale._44 = 1.0f;
         // MultiplyTransform puts the new matrix in front of the current one. Corner (0.5, 0.5) is
         // scaled to (0.75, 0.6), then rotated and moved to about (0.56, 0.84). In the other order
         // the offset of 0.1 would be scaled too and the quad skewed.
         d->SetTransform(D3DTS_WORLD, &world);
         d->MultiplyTransform(D3DTS_WORLD, &scale);  // scale first, then the rotation
         d->SetFVF(WorldFVF);
         d->SetStreamSource(0, vertices.Get(), 0, sizeof(WorldVertex));
         d->SetIndices(indices.Get());
         d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 2);
     }},
    // Partial locks and locks after the copy was parked reach the picture.
    {"BufferLocksReachThePicture",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DVertexBuffer9> vertices;
         d->CreateVertexBuffer(8 * sizeof(ScreenVertex), 0, ScreenFVF, D3DPOOL_MANAGED, &vertices, nullptr);
         ScreenVertex quad[8];
         for (int i = 0; i < 8; ++i) {
             int column = i / 2;
             // Two vertices a column at x = 4, 20, 36 and 52, the even one at the top, so any run
             // of them makes a vertical-sided strip.
             quad[i] = {static_cast<float>(4 + 16 * column), static_cast<float>(i % 2 ? 60 : 4), 0.5f, 1, 0xFF404040};
         }
         void* data = nullptr;
         vertices->Lock(0, 0, &data, 0);
         std::memcpy(data, quad, sizeof(quad));
         vertices->Unlock();
         d->SetFVF(ScreenFVF);
         d->SetStreamSource(0, vertices.Get(), 0, sizeof(ScreenVertex));
         // Draws the grey band from x = 4 to 20 before the later locks. Vertex 2 is part of it,
         // and its change to red must not reach back into this draw.
         d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
         // Vertex 2 alone, then vertices 5 to 7.
         vertices->Lock(2 * sizeof(ScreenVertex), sizeof(ScreenVertex), &data, 0);
         // Lock takes its offset and size in bytes and returns a pointer to the offset, so the
         // locked vertex is element 0 here. Lock flags of 0 keep the rest of the buffer as it was.
         static_cast<ScreenVertex*>(data)->color = 0xFFFF0000;
         vertices->Unlock();
         vertices->Lock(5 * sizeof(ScreenVertex), 3 * sizeof(ScreenVertex), &data, 0);
         for (int i = 0; i < 3; ++i) static_cast<ScreenVertex*>(data)[i].color = 0xFF00FF00;
         vertices->Unlock();
         // Four triangles use vertices 2 to 7, from x = 20 to 52. Vertices 3 and 4 were in neither
         // partial lock and must still be grey beside the red and green ones.
         d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 4);
     }},
    {"FanFromStartVertex",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DVertexBuffer9> vertices;
         d->CreateVertexBuffer(7 * sizeof(ScreenVertex), 0, ScreenFVF, D3DPOOL_MANAGED, &vertices, nullptr);
         void* data = nullptr;
         vertices->Lock(0, 0, &data, 0);
         auto* v = static_cast<ScreenVertex*>(data);
         v[0] = v[1] = {0, 0, 0, 1, 0};
         // The centre of the fan is the start vertex and not vertex 0. If the fan is turned into a
         // list of triangles, each of them has to return to vertex 2.
         v[2] = {32, 32, 0.5f, 1, 0xFFFFFFFF};
         for (int i = 0; i < 4; ++i) {
             float angle = static_cast<float>(i) * 1.2f;
             v[3 + i] = {32 + 28 * std::cos(angle), 32 + 28 * std::sin(angle), 0.5f, 1,
                         0xFF000000u | (0x40u << (8 * (i % 3)))};
         }
         vertices->Unlock();
         d->SetFVF(ScreenFVF);
         d->SetStreamSource(0, vertices.Get(), 0, sizeof(ScreenVertex));
         // Three fan triangles take 3 + 2 = 5 vertices, 2 to 6: the centre and the four rim
         // vertices.
         d->DrawPrimitive(D3DPT_TRIANGLEFAN, 2, 3);
     }},
    {"IndexedUserPointerFan",
     [](IDirect3DDevice9* d) {
         Begin(d);
         const ScreenVertex v[] = {{0, 0, 0, 1, 0},
                                   {0, 0, 0, 1, 0},
                                   {4, 4, 0.5f, 1, 0xFFFF00FF},
                                   {60, 8, 0.5f, 1, 0xFF00FFFF},
                                   {56, 40, 0.5f, 1, 0xFFFFFF00},
                                   {20, 60, 0.5f, 1, 0xFF808080}};
         const uint16_t fan[] = {2, 3, 4, 5};
         d->SetFVF(ScreenFVF);
         // The triangles are (2, 3, 4) and (2, 4, 5). As elsewhere with user pointers, the indices
         // count from v[0], although the minimum vertex is 2.
         d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLEFAN, 2, 4, 2, fan, D3DFMT_INDEX16, v, sizeof(ScreenVertex));
     }},
    {"TexturedModulatedPointSampled",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DTexture9> texture = CheckerTexture(d);
         d->SetTexture(0, texture.Get());
         d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
         d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
         // Four texels over 64 pixels make cells of 16 pixels. The corner colours differ, so the
         // picture shows the texture multiplied by an interpolated diffuse colour.
         const TexturedVertex v[] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                     {64, 0, 0.5f, 1, 0xFFFF8080, 1, 0},
                                     {0, 64, 0.5f, 1, 0xFF80FF80, 0, 1},
                                     {64, 64, 0.5f, 1, 0xFF8080FF, 1, 1}};
         d->SetFVF(TexturedFVF);
         d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex));
         d->SetTexture(0, nullptr);
     }},
    // Only the second texture set is declared: the first, which stage 0 reads, comes from the default value (0, 0).
    {"MissingTexCoordSetReadsTheDefault",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DTexture9> texture = CheckerTexture(d);
         d->SetTexture(0, texture.Get());
         struct Vertex {
             float x, y, z, rhw;
             DWORD color;
             float u, v;
         };
         // Offsets 0, 16 and 20 are those of Vertex. The usage index 1 on the last texture element
         // is the point of the scene: set 1 is present and set 0 is not.
         const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                               {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                               {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                               D3DDECL_END()};
         ComPtr<IDirect3DVertexDeclaration9> declaration;
         d->CreateVertexDeclaration(elements, &declaration);
         d->SetVertexDeclaration(declaration.Get());
         // Coordinates of 0.9 would hit texel (3, 3), 0xFF40C053, while the default (0, 0) hits
         // 0xFF40C020. If set 1 were taken for set 0, the blue would differ.
         const Vertex v[] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0.9f, 0.9f},
                             {64, 0, 0.5f, 1, 0xFFFF8080, 0.9f, 0.9f},
                             {0, 64, 0.5f, 1, 0xFF80FF80, 0.9f, 0.9f}};
         d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex));
         d->SetTexture(0, nullptr);
     }},
    // A filled system-memory texture copied over a default one, which is drawn; the source has one level more.
    {"UpdateTextureCopiesTheLevels",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DTexture9> source;
         ComPtr<IDirect3DTexture9> destination;
         // A texture in the default pool cannot be locked unless it is dynamic, so its texels come
         // from a system-memory one through UpdateTexture.
         d->CreateTexture(16, 16, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr);
         d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &destination, nullptr);
         for (UINT level = 0; level < 2; ++level) {
             D3DLOCKED_RECT locked{};
             source->LockRect(level, &locked, nullptr, 0);
             UINT size = 16 >> level;
             for (UINT y = 0; y < size; ++y) {
                 auto* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                 // Blue is 0 in level 0 and 200 in level 1, which marks the level a texel came
                 // from; red and green give its column and row, up to 7 * 30 = 210 in level 1.
                 for (UINT x = 0; x < size; ++x) row[x] = 0xFF000000u | (x * 30) << 16 | (y * 30) << 8 | level * 200;
             }
             source->UnlockRect(level);
         }
         // Levels are paired by size and not by number: the source's 8 x 8 level 1 goes into the
         // destination's level 0. The result must therefore have blue 200 everywhere.
         d->UpdateTexture(source.Get(), destination.Get());
         TexturedRectangle(d, destination.Get(), 8, 8);
     }},
    // Drawn into a texture, which is then drawn into the back buffer; the viewport follows each target.
    {"RenderToTexture",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DSurface9> backBuffer;
         // Kept so that the back buffer can be set again after the pass into the texture.
         d->GetRenderTarget(0, &backBuffer);
         ComPtr<IDirect3DTexture9> target;
         d->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr);
         ComPtr<IDirect3DSurface9> level;
         target->GetSurfaceLevel(0, &level);
         d->SetRenderTarget(0, level.Get());
         // Turning depth off stops depth writes as well, so what is drawn into the texture cannot
         // hide anything drawn into the back buffer later.
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
         d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF804020, 1.0f, 0);
         Triangle(d, 1.0f);  // clipped to the 32 x 32 target
         d->SetRenderTarget(0, backBuffer.Get());
         // SetRenderTarget has reset the viewport to the whole back buffer, so the full rectangle
         // is visible, each of the 32 x 32 texels as 2 x 2 pixels.
         TexturedRectangle(d, target.Get(), 64, 64);
     }},
    // The texture stays set while it is drawn into again (unsampled) and cleared by ColorFill, then it is sampled:
    // it must show what was drawn, not a texture that went missing while it was a target.
    {"TextureSetWhileItIsTheTarget",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DSurface9> backBuffer;
         d->GetRenderTarget(0, &backBuffer);
         ComPtr<IDirect3DTexture9> target;
         d->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr);
         ComPtr<IDirect3DSurface9> level;
         target->GetSurfaceLevel(0, &level);
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
         d->SetTexture(0, target.Get());
         // Draws the whole texture over a strip 32 pixels wide and 64 high. It restores the
         // modulating stage first, because the pass into the texture switches sampling off.
         auto sample = [&](float left) {
             d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
             const TexturedVertex v[] = {{left - 0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                         {left + 31.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                         {left - 0.5f, 63.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                         {left + 31.5f, 63.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
             d->SetFVF(TexturedFVF);
             d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex));
         };
         d->SetRenderTarget(0, level.Get());
         d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF804020, 1.0f, 0);
         d->SetRenderTarget(0, backBuffer.Get());
         sample(0);
         d->SetRenderTarget(0, level.Get());
         // Argument 2 of stage 0 is by default the diffuse colour, so the quad takes nothing from
         // the texture it is being drawn into, though that texture is still set.
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
         Quad(d, 0, 0, 16, 32, 0xFF20C040);
         d->SetRenderTarget(0, backBuffer.Get());
         sample(32);
         const RECT strip{16, 0, 32, 8};
         // Right and bottom are exclusive: the strip is the right half of the top eight rows,
         // which the green quad did not cover.
         d->ColorFill(level.Get(), &strip, 0xFF2040E0);
         // Lies over the inner halves of both earlier strips. The final picture is brown up to x =
         // 16, green up to 32, then blue for the top 16 pixels with brown below, and brown from 48
         // on.
         sample(16);
         d->SetTexture(0, nullptr);
     }},
    // A depth-only pass into a 'NULL' target, then a farther quad into the back buffer that it hides in part.
    {"DepthOnlyPassIntoANullTarget",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DSurface9> backBuffer;
         d->GetRenderTarget(0, &backBuffer);
         // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a FourCC format
         const auto nullFormat = static_cast<D3DFORMAT>(MAKEFOURCC('N', 'U', 'L', 'L'));
         ComPtr<IDirect3DSurface9> nothing;
         // The 'NULL' format is a driver extension for a render target without colour storage. It
         // still has the size of the scene, so that the depth buffer is filled where the back
         // buffer will be tested.
         d->CreateRenderTarget(tests::SceneWidth, tests::SceneHeight, nullFormat, D3DMULTISAMPLE_NONE, 0, FALSE,
                               &nothing, nullptr);
         d->SetRenderTarget(0, nothing.Get());
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
         d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
         const ScreenVertex nearQuad[] = {{8, 8, 0.2f, 1, 0xFFFF0000},
                                          {40, 8, 0.2f, 1, 0xFFFF0000},
                                          {8, 40, 0.2f, 1, 0xFFFF0000},
                                          {40, 40, 0.2f, 1, 0xFFFF0000}};
         d->SetFVF(ScreenFVF);
         d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nearQuad, sizeof(ScreenVertex));
         d->SetRenderTarget(0, backBuffer.Get());
         // At depth 0.5 the quad passes outside the square from 8 to 40, where depth is 1.0, and
         // fails inside, where the first pass left 0.2. The square shows the clear colour; red
         // must not appear.
         Quad(d, 0, 0, 64, 64, 0xFF00C080);
     }},
    {"AlphaBlendAndAlphaTest",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DTexture9> texture = CheckerTexture(d);
         d->SetTexture(0, texture.Get());
         // The fixed-function stage always modulates; Direct3D 9's default alpha takes the texture's alone.
         d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         // Alpha 0xC0 stays 0xC0 on the opaque texels and becomes about 0x60 on the
         // half-transparent ones (192 * 128 / 255 = 96), so the left half mixes with the
         // background in two strengths.
         const TexturedVertex v[] = {{0, 0, 0.5f, 1, 0xC0FFFFFF, 0, 0},
                                     {32, 0, 0.5f, 1, 0xC0FFFFFF, 1, 0},
                                     {0, 64, 0.5f, 1, 0xC0FFFFFF, 0, 1},
                                     {32, 64, 0.5f, 1, 0xC0FFFFFF, 1, 1}};
         d->SetFVF(TexturedFVF);
         d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexturedVertex));
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         // The reference 0x90 lies between the two alphas: 0xC0 passes and 0x60 is dropped, so on
         // the right the background shows through every other cell.
         d->SetRenderState(D3DRS_ALPHAREF, 0x90);
         d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
         TexturedVertex right[4];
         std::memcpy(right, v, sizeof(v));
         for (TexturedVertex& vertex : right) vertex.x += 32;
         d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(TexturedVertex));
         d->SetTexture(0, nullptr);
     }},
    {"BlendFactorAndSeparateAlpha",
     [](IDirect3DDevice9* d) {
         Begin(d, 0xFF808080);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_BLENDFACTOR, 0x80FF4000);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVBLENDFACTOR);
         // The factor's channels weigh source and background separately. Red 0xFF takes the
         // source's 0x20, blue 0x00 keeps the background's 0x80, and green 0x40 gives about 24 +
         // 96 = 120.
         Quad(d, 0, 0, 32, 64, 0xFF2060A0);
         d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR);
         // Alpha gets factors of its own here, zero for the source and one for the target, so the
         // alpha already there is kept. The subtraction set below applies to colour only, as the
         // alpha operation is still the default addition.
         d->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
         d->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
         d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_SUBTRACT);
         // Each colour is squared and the background's square taken away: red is 160 * 160 / 255 -
         // 128 * 128 / 255, about 36, while green and blue fall below zero and are clamped to 0.
         Quad(d, 32, 0, 64, 64, 0xC0A06020);
         d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
         d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
     }},
    // Both winding orders under each cull mode, one row for each.
    {"CullModes",
     [](IDirect3DDevice9* d) {
         Begin(d);
         // The mode names the winding that is dropped. Row 0 shows both triangles, row 1 only the
         // green one and row 2 only the red one.
         const DWORD modes[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
         for (int row = 0; row < 3; ++row) {
             d->SetRenderState(D3DRS_CULLMODE, modes[row]);
             float top = static_cast<float>(row * 20 + 2);
             const ScreenVertex clockwise[] = {
                 {2, top, 0.5f, 1, 0xFFFF0000}, {30, top, 0.5f, 1, 0xFFFF0000}, {2, top + 16, 0.5f, 1, 0xFFFF0000}};
             const ScreenVertex counter[] = {
                 {34, top, 0.5f, 1, 0xFF00FF00}, {34, top + 16, 0.5f, 1, 0xFF00FF00}, {62, top, 0.5f, 1, 0xFF00FF00}};
             d->SetFVF(ScreenFVF);
             d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex));
             d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex));
         }
     }},
    // Two-sided stencil: front faces increment, back faces decrement, and a full quad shows where the count is 1.
    {"TwoSidedStencil",
     [](IDirect3DDevice9* d) {
         Begin(d);
         // Begin leaves the stencil alone, and the counting below needs to start from 0.
         d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
         d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
         d->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
         d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
         // In two-sided mode the plain stencil states serve the clockwise faces and the CCW ones
         // the counter-clockwise faces. This needs culling off, as Begin sets it, or one of the
         // two would not be rasterised.
         d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
         d->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
         d->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECRSAT);
         d->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
         const ScreenVertex clockwise[] = {{4, 4, 0.5f, 1, 0}, {60, 4, 0.5f, 1, 0}, {4, 60, 0.5f, 1, 0}};
         // Lies wholly inside the first triangle, whose long edge is x + y = 64, while this one
         // ends at 50. The count there goes from 1 back to 0.
         const ScreenVertex counter[] = {{10, 10, 0.5f, 1, 0}, {10, 40, 0.5f, 1, 0}, {40, 10, 0.5f, 1, 0}};
         d->SetFVF(ScreenFVF);
         d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex));
         d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex));
         d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
         d->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
         d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
         d->SetRenderState(D3DRS_STENCILREF, 1);
         d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
         // Two-sided mode is off again, so the one set of stencil states decides. Colour appears
         // in the first triangle except for the hole left by the second. The shapes all have depth
         // 0.5, which the default less-or-equal depth test lets through.
         Quad(d, 0, 0, 64, 64, 0xFFFFC000);
         d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
     }},
    {"ScissorAndViewportOrigin",
     [](IDirect3DDevice9* d) {
         Begin(d);
         // Covers x from 16 to 56 and y from 8 to 56. Screen-space vertices and the scissor
         // rectangle count from the corner of the target, so neither moves with this origin.
         D3DVIEWPORT9 viewport{16, 8, 40, 48, 0.0f, 1.0f};
         d->SetViewport(&viewport);
         RECT scissor{10, 10, 50, 40};
         d->SetScissorRect(&scissor);
         d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
         Quad(d, 0, 0, 64, 64, 0xFF30A0F0);
         // The rectangle stays stored but no longer limits anything, while the viewport remains in
         // force for the triangle.
         d->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
         Triangle(d, 1.0f);
     }},
    {"DepthTestAndColourMask",
     [](IDirect3DDevice9* d) {
         Begin(d);
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
         d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
         const ScreenVertex nearQuad[] = {{8, 8, 0.2f, 1, 0xFF00FF00},
                                          {40, 8, 0.2f, 1, 0xFF00FF00},
                                          {8, 40, 0.2f, 1, 0xFF00FF00},
                                          {40, 40, 0.2f, 1, 0xFF00FF00}};
         d->SetFVF(ScreenFVF);
         d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nearQuad, sizeof(ScreenVertex));
         // The green channel of the target is left as it is. Where the far quad passes, the
         // background's green 0x30 survives and the pixel becomes 0xFF30FF instead of 0xFF00FF.
         d->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE);
         ScreenVertex farQuad[4];
         std::memcpy(farQuad, nearQuad, sizeof(nearQuad));
         for (ScreenVertex& vertex : farQuad) {
             vertex.x += 16;
             vertex.y += 16;
             vertex.z = 0.6f;
             vertex.color = 0xFFFF00FF;
         }
         // Shifted by 16, the quad covers 24 to 56. From 24 to 40 it meets depth 0.2 with its own
         // 0.6 and fails, so the near quad keeps that corner.
         d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, farQuad, sizeof(ScreenVertex));
         d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
     }},
    // Each combination of clear flags, with depths that a draw into the game's framebuffer holds exactly and one
    // that it does not, and stencil values read back through the stencil test.
    {"ClearFlagsAndValues",
     [](IDirect3DDevice9* d) {
         Begin(d);
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
         d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
         // Sets colour, depth and stencil at once. The stencil value 5 has to outlast the
         // depth-only clears that follow, as it is tested only after them.
         d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030, 0.0f, 5);
         Quad(d, 0, 0, 32, 64, 0xFFFF0000);  // behind depth 0
         // Values whose flag is missing are ignored: neither the colour 0 nor the stencil 0 passed
         // here may reach the buffers.
         d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
         Quad(d, 0, 0, 16, 64, 0xFF00FF00);
         d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
         Quad(d, 16, 0, 32, 64, 0xFF0000FF);  // behind depth 0.25
         // Depth still holds 0.25 on the right half, which would hide the quads that are to show
         // the stencil values.
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
         d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
         d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
         d->SetRenderState(D3DRS_STENCILREF, 5);
         // Yellow shows only if the stencil is still 5, which means the two depth clears did not
         // touch it.
         Quad(d, 32, 0, 64, 32, 0xFFFFFF00);
         d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 9);
         Quad(d, 32, 32, 48, 64, 0xFFFF00FF);  // stencil 5 is gone
         d->SetRenderState(D3DRS_STENCILREF, 9);
         // The reference now equals the value of the last clear, so cyan appears beside the square
         // where magenta was rejected.
         Quad(d, 48, 32, 64, 64, 0xFF00FFFF);
         d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
     }},
    {"StateBlockAppliesRecordedStates",
     [](IDirect3DDevice9* d) {
         Begin(d);
         ComPtr<IDirect3DStateBlock9> block;
         // Until EndStateBlock the state calls go into the block and not to the device.
         d->BeginStateBlock();
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         d->EndStateBlock(&block);
         Quad(d, 0, 0, 40, 40, 0xFF606060);  // recording changed nothing: drawn opaque
         block->Apply();
         // Where the quads overlap, 0x60 + 0x60 gives 0xC0 in each channel. On the background
         // 0x203040 the sum is 0x8090A0.
         Quad(d, 20, 20, 64, 64, 0xFF606060);  // added onto the first
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
     }},
};

// GoogleTest finds this through the namespace of NamedScene and uses it to print the parameter;
// otherwise a failure would show the raw bytes of the struct.
void PrintTo(const NamedScene& scene, std::ostream* out)
{
    *out << scene.name;
}

class SceneTest : public testing::TestWithParam<NamedScene> {};

// Both devices exist before either scene is drawn, and a failure to create one ends the test
// before the scene could use it.
TEST_P(SceneTest, MatchesTheSystemDirect3D9)
{
    SceneDevice reference(Judge::System);
    SceneDevice emulated(Judge::Emulation);
    ASSERT_TRUE(reference);
    ASSERT_TRUE(emulated);
    GetParam().draw(reference.Get());
    GetParam().draw(emulated.Get());
    Picture expected = reference.Read();
    Picture actual = emulated.Read();
    // Pictures without pixels are turned away before the comparison, so that a failed read is not
    // counted as agreement.
    ASSERT_FALSE(expected.pixels.empty());
    ASSERT_FALSE(actual.pixels.empty());
    int different = tests::DifferentPixels(expected, actual);
    if (different != 0) {
        std::string rows;
        // The table samples every eighth pixel in both directions to stay readable. A small
        // difference can fall between the samples, so the count above the table may be nonzero
        // while all printed pairs agree.
        for (UINT y = 0; y < expected.height; y += 8) {
            for (UINT x = 0; x < expected.width; x += 8) {
                char cell[32];
                std::snprintf(cell, sizeof(cell), "%06x/%06x ", expected.At(x, y), actual.At(x, y));
                rows += cell;
            }
            rows += "\n";
        }
        ADD_FAILURE() << different << " pixels differ (system/emulation every 8 pixels):\n" << rows;
    }
}

// The scene's name becomes the name of the case in place of a number. GoogleTest therefore needs
// the names to be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(SCENE_SUITE, SceneTest, testing::ValuesIn(Scenes),
                         [](const testing::TestParamInfo<NamedScene>& info) { return info.param.name; });

}  // namespace
