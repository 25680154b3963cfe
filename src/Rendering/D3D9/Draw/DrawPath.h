#pragma once
// The draw half's own objects of one device: the default-value streams that feed inputs a declaration lacks, the
// image of the fixed-function constants, and scratch space reused from draw to draw.

#include "Rendering/D3D9/Declarations/InputLayout.h"
#include "Rendering/D3D9/Declarations/VertexElements.h"
#include "Rendering/D3D9/FixedFunction/FixedFunctionConstants.h"

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tevra {

class CloudDirect3DDevice9;

// An input a shader reads: its usage and usage index.
struct ShaderInput {
    BYTE usage;
    BYTE usageIndex;
};

// The inputs a declaration lacks, served from one vertex of default values bound with stride 0.
struct DefaultValueStream {
    std::unique_ptr<CloudD3d9::InputLayout> layout;  // the declaration's elements and the default elements
    Microsoft::WRL::ComPtr<ID3D11Buffer> buffer;
    UINT slot = 0;
};

// Where the next copy goes in one of the device's user-pointer buffers: each copy lands behind the last one, so that
// no copy overwrites what an earlier draw may still read, and the buffer starts again at the front when it is full.
struct StreamingBuffer {
    UINT size = 0;  // 0 until the first write
    UINT offset = 0;
};

class DrawPath {
public:
    StreamingBuffer userVertices;
    StreamingBuffer userIndices;
    FixedFunctionConstants constants{};

    // What the draws bound last, so that an unchanged binding is not sent again. The internal draws of the device
    // put the context back as they found it, and what these point to lives as long as the device.
    uint8_t uploadedConstants[sizeof(FixedFunctionConstants)]{};
    bool constantsUploaded = false;
    bool constantsBound = false;
    // A user-pointer draw leaves its own buffers bound, at their start; the device's stream 0 and index buffer are
    // bound again by the next draw that reads them. Whatever else binds those slots clears the flags.
    bool stream0Borrowed = false;
    bool indicesBorrowed = false;
    ID3D11Buffer* userVerticesBound = nullptr;
    UINT userVertexStride = 0;
    ID3D11Buffer* userIndicesBound = nullptr;
    DXGI_FORMAT userIndexFormat = DXGI_FORMAT_UNKNOWN;
    ID3D11InputLayout* boundLayout = nullptr;
    ID3D11VertexShader* boundVertexShader = nullptr;
    ID3D11PixelShader* boundPixelShader = nullptr;
    D3D11_PRIMITIVE_TOPOLOGY boundTopology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    // Cleared whenever a target is bound, since Direct3D 11 then drops a texture view of the same resource.
    ID3D11ShaderResourceView* boundViews[16]{};
    bool viewsBound = false;
    // By the hash of the merged elements.
    std::map<uint64_t, DefaultValueStream> defaultStreams;
    std::vector<uint8_t> indexScratch;
};

// The default value of an input of a usage, as an element type and its bytes; D3DDECLTYPE_UNUSED for a usage that has
// none.
BYTE DefaultInputType(BYTE usage);
void WriteDefaultInput(BYTE usage, uint8_t* out);

}  // namespace tevra
