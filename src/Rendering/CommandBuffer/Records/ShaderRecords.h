#pragma once
// The creation records of shaders, input layouts and class linkages. Bytecode always travels whole behind the fixed
// part; stream-output entries and input elements travel field by field, each name inline in a fixed-size field.

#include "Rendering/CommandBuffer/CommandFid.h"

namespace tevra {

#pragma pack(push, 4)

// A semantic name inline: at most 31 characters and a terminating zero.
constexpr uint32_t RecordSemanticNameSize = 32;

constexpr bool IsShaderCreation(CommandFid fid)
{
    return fid == FID_CloudCreateVertexShader || fid == FID_CloudCreateGeometryShader ||
           fid == FID_CloudCreateComputeShader || fid == FID_CloudCreatePixelShader ||
           fid == FID_CloudCreateHullShader || fid == FID_CloudCreateDomainShader;
}

// One layout serves the six stages; the identifier alone tells them apart. Followed by bytecodeLength bytes.
template <CommandFid Fid>
struct CreateShaderRecord {
    static_assert(IsShaderCreation(Fid));
    static constexpr CommandFid fid = Fid;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle classLinkage;  // 0 for none
    Handle shader;
    uint32_t bytecodeLength;

    static constexpr uint64_t SizeFor(uint32_t bytecodeLength)
    {
        return sizeof(CreateShaderRecord) + uint64_t(bytecodeLength);
    }
};
using CreateVertexShaderRecord = CreateShaderRecord<FID_CloudCreateVertexShader>;
using CreateHullShaderRecord = CreateShaderRecord<FID_CloudCreateHullShader>;
using CreateDomainShaderRecord = CreateShaderRecord<FID_CloudCreateDomainShader>;
using CreateGeometryShaderRecord = CreateShaderRecord<FID_CloudCreateGeometryShader>;
using CreatePixelShaderRecord = CreateShaderRecord<FID_CloudCreatePixelShader>;
using CreateComputeShaderRecord = CreateShaderRecord<FID_CloudCreateComputeShader>;
static_assert(sizeof(CreateVertexShaderRecord) == 24);

// A D3D11_SO_DECLARATION_ENTRY with its name inline.
struct StreamOutputEntry {
    uint32_t stream;
    uint32_t semanticIndex;
    char semanticName[RecordSemanticNameSize];
    uint8_t startComponent;
    uint8_t componentCount;
    uint8_t outputSlot;
    uint8_t zero;
};
static_assert(sizeof(StreamOutputEntry) == 44);

// Room for the Direct3D 11 limit of entries, zero-filled behind the last one; followed by bytecodeLength bytes.
struct CreateGeometryShaderWithStreamOutputRecord {
    static constexpr CommandFid fid = FID_CloudCreateGeometryShaderWithStreamOutput;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    static constexpr uint32_t EntryLimit = 512;
    static constexpr uint32_t StrideLimit = 4;
    CommandHeader header;
    Handle device;
    Handle classLinkage;  // 0 for none
    Handle shader;
    StreamOutputEntry entries[EntryLimit];
    uint32_t numEntries;
    uint32_t bufferStrides[StrideLimit];  // zero from entry numStrides on
    uint32_t numStrides;
    uint32_t rasterizedStream;
    uint32_t bytecodeLength;

    static constexpr uint64_t SizeFor(uint32_t bytecodeLength)
    {
        return sizeof(CreateGeometryShaderWithStreamOutputRecord) + uint64_t(bytecodeLength);
    }
};
static_assert(sizeof(CreateGeometryShaderWithStreamOutputRecord) == 22580);

// A D3D11_INPUT_ELEMENT_DESC with its name inline, so that a reader can point the element's name at it.
struct InputElementSlot {
    char semanticName[RecordSemanticNameSize];
    uint32_t semanticIndex;
    uint32_t format;  // DXGI_FORMAT
    uint32_t inputSlot;
    uint32_t alignedByteOffset;
    uint32_t inputSlotClass;
    uint32_t instanceDataStepRate;
};
static_assert(sizeof(InputElementSlot) == 56);

// Room for the Direct3D 11 limit of 32 elements, zero from numElements on. numElements is the caller's, so a reader
// takes at most ElementLimit of them. Followed by bytecodeLength bytes of the shader holding the input signature.
struct CreateInputLayoutRecord {
    static constexpr CommandFid fid = FID_CloudCreateInputLayout;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    static constexpr uint32_t ElementLimit = 32;
    CommandHeader header;
    Handle device;
    Handle inputLayout;
    uint32_t numElements;
    InputElementSlot elements[ElementLimit];
    uint32_t bytecodeLength;

    static constexpr uint64_t SizeFor(uint32_t bytecodeLength)
    {
        return sizeof(CreateInputLayoutRecord) + uint64_t(bytecodeLength);
    }
};
static_assert(sizeof(CreateInputLayoutRecord) == 1816);

struct CreateClassLinkageRecord {
    static constexpr CommandFid fid = FID_CloudCreateClassLinkage;
    static constexpr CommandChannel channel = CommandChannel::Creation;
    CommandHeader header;
    Handle device;
    Handle classLinkage;
};
static_assert(sizeof(CreateClassLinkageRecord) == 16);

#pragma pack(pop)

}  // namespace tevra
