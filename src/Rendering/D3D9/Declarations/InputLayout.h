#pragma once
// The Direct3D 11 element descriptions of one Direct3D 9 declaration, and the input layouts made from them, one for
// each vertex-shader input signature and instancing setting that the declaration is drawn with.

#include <d3d11.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace tevra::CloudD3d9 {

class InputLayout {
public:
    // elements: the declaration with its end marker (count includes it); every element must be valid.
    InputLayout(ID3D11Device* device, const D3DVERTEXELEMENT9* elements, uint32_t count);
    virtual ~InputLayout() = default;
    InputLayout(const InputLayout&) = delete;
    InputLayout& operator=(const InputLayout&) = delete;

    // The layout for a vertex-shader input signature, borrowed from this object. frequencies: the device's 16
    // SetStreamSourceFreq settings; with instancing on (stream 0 INDEXEDDATA), the streams marked INSTANCEDATA step
    // per instance at their current rates.
    HRESULT Bind(const void* signature, uint32_t signatureSize, ID3D11InputLayout** out, const uint32_t* frequencies);

    uint32_t ElementCount() const { return static_cast<uint32_t>(descriptions.size()); }
    uint32_t VertexSize() const { return vertexSize; }
    std::span<const D3D11_INPUT_ELEMENT_DESC> Descriptions() const { return descriptions; }

private:
    ID3D11Device* device;  // not counted: the layout lives inside an object of that device
    std::vector<D3D11_INPUT_ELEMENT_DESC> descriptions;
    std::vector<D3D11_INPUT_ELEMENT_DESC> instanced;  // scratch for instanced draws, sized once
    uint32_t vertexSize = 0;
    std::map<uint64_t, Microsoft::WRL::ComPtr<ID3D11InputLayout>> layouts;
    // The last layout handed out without instancing, by the signature it was asked for. A game's shader takes its
    // signature with it when it goes, and a later one may be given the same address, so the bytes are kept too.
    const void* lastSignature = nullptr;
    std::vector<uint8_t> lastSignatureBytes;
    ID3D11InputLayout* lastLayout = nullptr;
};

}  // namespace tevra::CloudD3d9
