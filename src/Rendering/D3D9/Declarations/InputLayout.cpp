/*
 * Translates Direct3D 9 vertex elements into Direct3D 11 descriptions once, then creates and
 * caches an input layout for each shader signature they meet. Bind first tries the last layout
 * used without instancing, then the map under a hash of descriptions and signature, and only then
 * asks the device for a new one. The map owns the layouts; callers and lastLayout merely borrow
 * them.
 */
#include "Rendering/D3D9/Declarations/InputLayout.h"

#include "Common/Utility/Crc32cHash.h"
#include "Rendering/D3D9/Declarations/VertexElements.h"

#include <algorithm>
#include <cstring>

namespace tevra::CloudD3d9 {

InputLayout::InputLayout(ID3D11Device* device, const D3DVERTEXELEMENT9* elements, uint32_t count) : device(device)
{
    // The end marker gets no description.
    uint32_t described = count > 0 ? count - 1 : 0;
    descriptions.resize(described);
    instanced.resize(described);
    for (uint32_t i = 0; i < described; ++i) {
        const D3DVERTEXELEMENT9& element = elements[i];
        D3D11_INPUT_ELEMENT_DESC& description = descriptions[i];
        // Zeroed whole, padding included, since the descriptions are hashed as bytes.
        std::memset(&description, 0, sizeof(description));
        description.SemanticName = DeclUsageSemantics[element.Usage];
        description.SemanticIndex = element.UsageIndex;
        description.Format = DeclTypeTable[element.Type].format;
        description.InputSlot = element.Stream;
        description.AlignedByteOffset = element.Offset;
        description.InputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
        // The furthest end of an element, whatever their order: FLOAT3 at 0 ends at 12 and a
        // D3DCOLOR at 12 ends at 16, so the result is 16. With several streams it is the largest
        // end, not a sum.
        vertexSize = std::max(vertexSize, element.Offset + DeclTypeSize(element.Type));
    }
}

HRESULT InputLayout::Bind(const void* signature, uint32_t signatureSize, ID3D11InputLayout** out,
                          const uint32_t* frequencies)
{
    *out = nullptr;
    const D3D11_INPUT_ELEMENT_DESC* inUse = descriptions.data();
    bool instancing = frequencies && (frequencies[0] & D3DSTREAMSOURCE_INDEXEDDATA);
    if (!instancing && lastLayout && signature == lastSignature && signatureSize == lastSignatureBytes.size() &&
        std::memcmp(signature, lastSignatureBytes.data(), signatureSize) == 0) {
        *out = lastLayout;
        return S_OK;
    }
    if (instancing) {
        // Each entry is copied afresh so that no rate from an earlier draw remains, and with
        // memcpy so that the zeroed padding comes along for the hash.
        for (size_t i = 0; i < descriptions.size(); ++i) {
            std::memcpy(&instanced[i], &descriptions[i], sizeof(D3D11_INPUT_ELEMENT_DESC));
            UINT slot = descriptions[i].InputSlot;
            uint32_t frequency = slot < DeclarationStreams ? frequencies[slot] : 0;
            if (frequency & D3DSTREAMSOURCE_INSTANCEDATA) {
                instanced[i].InputSlotClass = D3D11_INPUT_PER_INSTANCE_DATA;
                // The mask removes the two flag bits at the top: 0x80000001 steps once per
                // instance.
                instanced[i].InstanceDataStepRate = frequency & 0x3FFFFFFF;
            }
        }
        inUse = instanced.data();
    }
    // Semantic names enter the hash as pointers, which works because they all come from one table.
    uint64_t key = Crc32cHashAppend(inUse, descriptions.size() * sizeof(D3D11_INPUT_ELEMENT_DESC), Crc32cHashSeed);
    key = Crc32cHashAppend(signature, signatureSize, key);
    auto remember = [&](ID3D11InputLayout* layout) {
        if (instancing) return;
        // Cleared first, so that if storing the bytes throws, no layout is left paired with
        // another signature.
        lastLayout = nullptr;
        try {
            const auto* bytes = static_cast<const uint8_t*>(signature);
            lastSignatureBytes.assign(bytes, bytes + signatureSize);
        } catch (...) {
            return;
        }
        lastSignature = signature;
        lastLayout = layout;
    };
    if (auto found = layouts.find(key); found != layouts.end()) {
        *out = found->second.Get();
        remember(*out);
        return S_OK;
    }
    Microsoft::WRL::ComPtr<ID3D11InputLayout> made;
    HRESULT result =
        device->CreateInputLayout(inUse, static_cast<UINT>(descriptions.size()), signature, signatureSize, &made);
    if (FAILED(result)) return result;
    *out = made.Get();
    try {
        layouts.emplace(key, std::move(made));
    } catch (...) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    remember(*out);
    return result;
}

}  // namespace tevra::CloudD3d9
