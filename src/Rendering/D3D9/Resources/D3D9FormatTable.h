#pragma once
// The Direct3D 9 formats that the emulation knows: the DXGI formats of their textures and views, how a locked
// Direct3D 9 image is repacked for them, and the size of a Direct3D 9 pixel. Render targets and depth-stencil
// surfaces use a second, plainer mapping (D3DFormatToDXGIFormat); each caller uses the one it was written for.

#include <windows.h>

#include <d3d9types.h>
#include <dxgiformat.h>

#include <cstdint>

namespace tevra {

struct DxgiFormatInfo;

enum D3D9FormatMode : uint32_t {
    D3D9FormatGeneric = 0,    // the channels are moved one by one to their destination bits
    D3D9FormatCopy = 1,       // rows are copied unchanged
    D3D9FormatDedicated = 2,  // a conversion of its own, or a copy of block rows
};

struct D3D9FormatInfo {
    uint32_t format;          // D3DFORMAT, a FourCC code for block formats
    uint32_t viewFormat;      // DXGI format of the texture and its views; 0 = not supported
    uint32_t resourceFormat;  // the matching typeless format
    uint32_t channels;
    uint32_t bytesPerPixel;  // of the generic repacking: 4 or 2
    uint32_t bits[4];        // red, green, blue, alpha
    uint32_t sourceShift[4];
    uint32_t destinationShift[4];
    uint32_t mode;
};

// The row of format; an unknown format gets the all-zero row, whose view format 0 means unsupported.
const D3D9FormatInfo& GetD3D9FormatInfo(D3DFORMAT format);

// The format of render targets, depth-stencil surfaces and the automatic depth-stencil surface.
DXGI_FORMAT D3DFormatToDXGIFormat(D3DFORMAT format);

// The bits of one Direct3D 9 pixel; 0 for block formats and formats it does not know.
uint32_t D3D9BitsPerPixel(D3DFORMAT format);

// The layout of the system-memory copy that Lock hands out for one image: rows of pixels, or rows of 4 x 4 blocks.
struct D3D9CopyLayout {
    uint32_t pitch = 0;       // bytes of one row
    uint32_t rows = 0;        // rows of pixels, or of blocks
    uint32_t blockWidth = 1;  // 4 for block formats
    uint32_t bytesPerBlock = 0;
    uint64_t Size() const { return static_cast<uint64_t>(pitch) * rows; }
};

// Sized from the real pixel or block size of the format; all zero when the format has none.
D3D9CopyLayout GetD3D9CopyLayout(D3DFORMAT format, uint32_t width, uint32_t height);

// Copies or repacks one locked Direct3D 9 image (one slice) into the layout of its Direct3D 11 texture. Zero
// destination pitches become the packed ones. False when the format cannot be converted; nothing is written then.
bool ConvertPixels(const D3D9FormatInfo& row, const DxgiFormatInfo& dxgi, uint32_t width, uint32_t height,
                   const void* source, uint64_t sourceRowPitch, uint64_t sourceSlicePitch, void* destination,
                   uint64_t& destinationRowPitch, uint64_t& destinationSlicePitch);

// Copies groupCount groups of elementCount elements of elementSize bytes, at once when both sides are packed.
void CopyRows(uint64_t elementSize, uint64_t elementCount, uint64_t groupCount, const void* source,
              uint64_t sourceStride, uint64_t sourceGroupPitch, void* destination, uint64_t destinationStride,
              uint64_t destinationGroupPitch);

}  // namespace tevra
