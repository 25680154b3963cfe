// Shaders, input layouts and class linkages. The bytecode goes to the renderer once, straight from the game's memory
// into the record; nothing of it stays on this side.

#include "Rendering/CommandBuffer/Records/ShaderRecords.h"
#include "Rendering/ProxyObjects/D3D11/D3D11ClassLinkageProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11ShaderProxy.h"
#include "Rendering/ProxyObjects/Device/D3D11DeviceCreation.h"
#include "Rendering/ProxyObjects/Device/D3D11DeviceProxy.h"
#include "Rendering/ProxyObjects/ScopedCommand.h"

#include <algorithm>
#include <cstring>

namespace tevra {

namespace {

// A semantic name inline: cut at 31 characters, a null name recorded as empty.
void CopySemanticName(char (&to)[RecordSemanticNameSize], const char* name)
{
    // Zeroing the whole array first gives the record a fixed content and supplies the terminator,
    // since the copy below adds none.
    std::memset(to, 0, sizeof(to));
    // strnlen stops at the limit, so a name longer than the slot is not read to its end. A name of
    // 40 characters gives 31 copied bytes and leaves the last byte 0; POSITION gives 8 bytes and
    // zeroes after them.
    if (name) std::memcpy(to, name, strnlen(name, RecordSemanticNameSize - 1));
}

// The one body of the six stages.
template <typename ShaderProxy, typename Record, typename Interface>
HRESULT CreateShader(ID3D11Device* device, const void* bytecode, SIZE_T bytecodeLength,
                     ID3D11ClassLinkage* classLinkage, Interface** shader)
{
    // Without a place for the result nothing is created or recorded, and the other arguments are
    // not looked at. Past this point the output is null until CreateInTable succeeds.
    if (!shader) return S_FALSE;
    *shader = nullptr;
    // A null pointer with a length of 0 passes and yields a record with no bytecode behind it; a
    // null pointer with a length would be read by the copy below.
    if (!bytecode && bytecodeLength) return E_INVALIDARG;
    // The sum is made in 64 bits, so that adding the record to a 32-bit SIZE_T cannot wrap before
    // the size is checked.
    uint64_t size = sizeof(Record) + uint64_t(bytecodeLength);
    // The size is checked before the handle is taken, so bytecode too large for a command leaves
    // no table entry behind.
    if (!FitsOneCommand(size)) return E_OUTOFMEMORY;
    Handle handle = 0;
    // This is a free function without the device's Index(), so it asks the table for the device's
    // handle instead.
    HRESULT result = CreateInTable<ShaderProxy>(CloudClientHandleTable::HandleOf(device), shader, &handle);
    // Returning here keeps the stream free of a creation record for a shader that has no handle.
    if (FAILED(result)) return result;

    Record record{};
    record.device = CloudClientHandleTable::HandleOf(device);
    record.classLinkage = CloudClientHandleTable::HandleOf(classLinkage);
    record.shader = handle;
    // The length is stored in 32 bits, which relies on the command size check above having bounded
    // it.
    record.bytecodeLength = static_cast<uint32_t>(bytecodeLength);
    ScopedCommand command(Record::fid, Record::channel, size);
    command.WriteRecord(record);
    // The bytecode starts directly after the record and ends at size. The record's bytecodeLength
    // tells a reader where it stops.
    command.Write(sizeof(record), bytecode, bytecodeLength);
    return S_OK;
}

}  // namespace

HRESULT D3D11DeviceProxy::CreateVertexShader(const void* bytecode, SIZE_T bytecodeLength,
                                             ID3D11ClassLinkage* classLinkage, ID3D11VertexShader** shader)
{
    // The interface type is deduced from the shader argument, so the proxy and the record are all
    // that is named. The two must belong to the same stage: the record's fid decides what is sent,
    // the proxy what the game holds.
    return CreateShader<D3D11VertexShaderProxy, CreateVertexShaderRecord>(this, bytecode, bytecodeLength, classLinkage,
                                                                          shader);
}

// The game gets the same proxy type here as from CreateGeometryShaderWithStreamOutput; the two
// calls differ in the record they send.
HRESULT D3D11DeviceProxy::CreateGeometryShader(const void* bytecode, SIZE_T bytecodeLength,
                                               ID3D11ClassLinkage* classLinkage, ID3D11GeometryShader** shader)
{
    return CreateShader<D3D11GeometryShaderProxy, CreateGeometryShaderRecord>(this, bytecode, bytecodeLength,
                                                                              classLinkage, shader);
}

HRESULT D3D11DeviceProxy::CreatePixelShader(const void* bytecode, SIZE_T bytecodeLength,
                                            ID3D11ClassLinkage* classLinkage, ID3D11PixelShader** shader)
{
    return CreateShader<D3D11PixelShaderProxy, CreatePixelShaderRecord>(this, bytecode, bytecodeLength, classLinkage,
                                                                        shader);
}

HRESULT D3D11DeviceProxy::CreateHullShader(const void* bytecode, SIZE_T bytecodeLength,
                                           ID3D11ClassLinkage* classLinkage, ID3D11HullShader** shader)
{
    return CreateShader<D3D11HullShaderProxy, CreateHullShaderRecord>(this, bytecode, bytecodeLength, classLinkage,
                                                                      shader);
}

HRESULT D3D11DeviceProxy::CreateDomainShader(const void* bytecode, SIZE_T bytecodeLength,
                                             ID3D11ClassLinkage* classLinkage, ID3D11DomainShader** shader)
{
    return CreateShader<D3D11DomainShaderProxy, CreateDomainShaderRecord>(this, bytecode, bytecodeLength, classLinkage,
                                                                          shader);
}

HRESULT D3D11DeviceProxy::CreateComputeShader(const void* bytecode, SIZE_T bytecodeLength,
                                              ID3D11ClassLinkage* classLinkage, ID3D11ComputeShader** shader)
{
    return CreateShader<D3D11ComputeShaderProxy, CreateComputeShaderRecord>(this, bytecode, bytecodeLength,
                                                                            classLinkage, shader);
}

// This follows the order of CreateShader (check, size, handle, command) but has a body of its own,
// because its record also carries the declaration entries and the buffer strides.
HRESULT D3D11DeviceProxy::CreateGeometryShaderWithStreamOutput(const void* bytecode, SIZE_T bytecodeLength,
                                                               const D3D11_SO_DECLARATION_ENTRY* entries,
                                                               UINT numEntries, const UINT* bufferStrides,
                                                               UINT numStrides, UINT rasterizedStream,
                                                               ID3D11ClassLinkage* classLinkage,
                                                               ID3D11GeometryShader** shader)
{
    using Record = CreateGeometryShaderWithStreamOutputRecord;
    if (!shader) return S_FALSE;
    *shader = nullptr;
    // Each of the three pointers may be null as long as its count or length is 0, for then its
    // loop or copy reads nothing.
    if ((!bytecode && bytecodeLength) || (!entries && numEntries) || (!bufferStrides && numStrides))
        return E_INVALIDARG;
    uint64_t size = Record::SizeFor(0) + uint64_t(bytecodeLength);
    if (!FitsOneCommand(size)) return E_OUTOFMEMORY;
    Handle handle = 0;
    HRESULT result = CreateInTable<D3D11GeometryShaderProxy>(Index(), shader, &handle);
    if (FAILED(result)) return result;

    // The record is large; it is laid out in the command itself rather than on the game's stack.
    uint32_t entryCount = std::min(numEntries, Record::EntryLimit);
    // Both counts are cut to what the record's arrays hold, so the loops below cannot write past
    // them into the bytecode's place.
    uint32_t strideCount = std::min(numStrides, Record::StrideLimit);
    ScopedCommand command(Record::fid, Record::channel, size);
    // The fill starts behind the command header, which must not be wiped. Array slots past the
    // given counts therefore go out as zeroes, not as old buffer contents.
    command.Zero(sizeof(CommandHeader), sizeof(Record) - sizeof(CommandHeader));
    // The pointer refers to the command's own memory, so it must not be used once command has gone
    // out of scope.
    auto* record = reinterpret_cast<Record*>(command.At(0));
    record->device = CloudClientHandleTable::HandleOf(this);
    record->classLinkage = CloudClientHandleTable::HandleOf(classLinkage);
    record->shader = handle;
    for (uint32_t i = 0; i < entryCount; ++i) {
        StreamOutputEntry& entry = record->entries[i];
        entry.stream = entries[i].Stream;
        entry.semanticIndex = entries[i].SemanticIndex;
        // The characters are copied because the game's pointer would mean nothing to the renderer.
        CopySemanticName(entry.semanticName, entries[i].SemanticName);
        entry.startComponent = entries[i].StartComponent;
        entry.componentCount = entries[i].ComponentCount;
        entry.outputSlot = entries[i].OutputSlot;
    }
    // The count written is the cut one, so a reader never expects more entries than were filled.
    record->numEntries = entryCount;
    for (uint32_t i = 0; i < strideCount; ++i) record->bufferStrides[i] = bufferStrides[i];
    record->numStrides = strideCount;
    record->rasterizedStream = rasterizedStream;
    record->bytecodeLength = static_cast<uint32_t>(bytecodeLength);
    // The bytecode follows the full record with its whole arrays, so its offset is the same for 1
    // entry as for the limit.
    command.Write(sizeof(Record), bytecode, bytecodeLength);
    return S_OK;
}

HRESULT D3D11DeviceProxy::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT numElements,
                                            const void* bytecode, SIZE_T bytecodeLength, ID3D11InputLayout** layout)
{
    using Record = CreateInputLayoutRecord;
    if (!layout) return S_FALSE;
    *layout = nullptr;
    // An empty element list is accepted, and so is empty bytecode; a null pointer is refused when
    // its count or length says there is something to read.
    if ((!elements && numElements) || (!bytecode && bytecodeLength)) return E_INVALIDARG;
    // Too many elements are reported, yet the call goes on and keeps the first ElementLimit of
    // them.
    if (numElements > Record::ElementLimit) {
        CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::CreateInputLayout: %u elements, more than %u.", numElements,
                                    Record::ElementLimit);
    }
    uint64_t size = Record::SizeFor(0) + uint64_t(bytecodeLength);
    if (!FitsOneCommand(size)) return E_OUTOFMEMORY;
    Handle handle = 0;
    HRESULT result = CreateInTable<D3D11InputLayoutProxy>(Index(), layout, &handle);
    if (FAILED(result)) return result;

    // With three elements more than the limit, the last three are left out and the layout is still
    // created.
    uint32_t count = std::min(numElements, Record::ElementLimit);
    ScopedCommand command(Record::fid, Record::channel, size);
    // As with stream output, the record is built in place, and the slots after count stay zero
    // behind an untouched header.
    command.Zero(sizeof(CommandHeader), sizeof(Record) - sizeof(CommandHeader));
    auto* record = reinterpret_cast<Record*>(command.At(0));
    record->device = CloudClientHandleTable::HandleOf(this);
    record->inputLayout = handle;
    record->numElements = count;
    for (uint32_t i = 0; i < count; ++i) {
        InputElementSlot& slot = record->elements[i];
        CopySemanticName(slot.semanticName, elements[i].SemanticName);
        slot.semanticIndex = elements[i].SemanticIndex;
        slot.format = elements[i].Format;
        slot.inputSlot = elements[i].InputSlot;
        // The offset travels as given, so D3D11_APPEND_ALIGNED_ELEMENT is not resolved into a byte
        // position on this side.
        slot.alignedByteOffset = elements[i].AlignedByteOffset;
        slot.inputSlotClass = elements[i].InputSlotClass;
        slot.instanceDataStepRate = elements[i].InstanceDataStepRate;
    }
    record->bytecodeLength = static_cast<uint32_t>(bytecodeLength);
    // Direct3D checks an input layout against the shader's input signature, so the bytecode has to
    // travel with the elements.
    command.Write(sizeof(Record), bytecode, bytecodeLength);
    return S_OK;
}

HRESULT D3D11DeviceProxy::CreateClassLinkage(ID3D11ClassLinkage** linkage)
{
    if (!linkage) return S_FALSE;
    Handle handle = 0;
    // A class linkage has no description and no side data: the handle and the device are all its
    // record needs.
    HRESULT result = CreateInTable<D3D11ClassLinkageProxy>(Index(), linkage, &handle);
    if (FAILED(result)) return result;
    CreateClassLinkageRecord record{};
    record.device = CloudClientHandleTable::HandleOf(this);
    record.classLinkage = handle;
    ScopedCommand command(CreateClassLinkageRecord::fid, CreateClassLinkageRecord::channel, sizeof(record));
    command.WriteRecord(record);
    return S_OK;
}

}  // namespace tevra
