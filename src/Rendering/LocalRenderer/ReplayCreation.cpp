// The creation commands: device placeholders, shaders, input layouts, buffers, textures with their initial data,
// views (with the copy behind a format-casting render-target view), state objects, queries and back buffers.

#include "Common/Utility/CloudAssert.h"
#include "Rendering/CommandBuffer/Records/DeviceRecords.h"
#include "Rendering/CommandBuffer/Records/QueryRecords.h"
#include "Rendering/CommandBuffer/Records/ResourceRecords.h"
#include "Rendering/CommandBuffer/Records/ShaderRecords.h"
#include "Rendering/CommandBuffer/Records/StateObjectRecords.h"
#include "Rendering/CommandBuffer/Records/SwapChainRecords.h"
#include "Rendering/CommandBuffer/Records/ViewRecords.h"
#include "Rendering/Gui/DXGIHelper.h"
#include "Rendering/LocalRenderer/FormatCastTables.h"
#include "Rendering/LocalRenderer/LocalDummy.h"
#include "Rendering/LocalRenderer/ReplayCommon.h"

#include <algorithm>

namespace tevra::replay {

namespace {

// Most subresources a texture can have: 2048 array slices of 15 levels.
constexpr uint32_t MaxSubresources = D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION * D3D11_REQ_MIP_LEVELS;

// Registers the outcome of a device creation call under the handle the command stream uses. The
// object is stored as IUnknown, so one table can hold every interface type, and Lookup asks for
// the wanted interface later. A failed call still inserts the handle, with a null object.
template <typename Interface>
void InsertCreated(LocalRenderContext& context, Handle handle, HRESULT result, ComPtr<Interface>& created)
{
    // Stays null unless the call succeeded and gave an object. It is moved into the table, so the
    // table takes over this reference while the caller's created keeps its own until it goes out
    // of scope.
    ComPtr<IUnknown> object;
    if (SUCCEEDED(result) && created) created.As(&object);
    context.handles.Insert(handle, std::move(object));
}

// Gives the handle a named dummy instead of a real D3D object. The creation functions below take
// the real device from context.device and never look it up through a handle.
void InsertDummy(LocalRenderContext& context, Handle handle, const char* name)
{
    context.handles.Insert(handle, local::Dummy::Create(name));
}

// Initial data of every subresource of a texture, each checked against the level it fills: what a record does not
// hold is given as zeros, so the runtime never reads past the record.
class InitialData {
public:
    // data holds the level as the game laid it out, with these pitches; a level that lies wholly inside it is used
    // in place, anything else is copied into zeroed storage of the packed layout.
    void Add(std::span<const std::byte> data, uint64_t rowPitch, uint64_t slicePitch, uint32_t format, uint32_t width,
             uint32_t height, uint32_t depth)
    {
        // rowBytes and blockRows describe the packed level. The source pitches are judged against
        // them, and the copy path below uses them as its target layout.
        TexturePitch level = ComputeTexturePitch(format, width, height);
        uint64_t packedSlice = level.PackedSliceBytes();
        // In-place use needs a known row size, a pitch that does not make rows overlap, and
        // pitches that fit the 32-bit fields of D3D11_SUBRESOURCE_DATA. The slice pitch must cover
        // a whole slice only when there is more than one, which is why CreateTexture2D can pass 0
        // for it.
        bool inPlace = level.rowBytes != 0 && rowPitch >= level.rowBytes && rowPitch <= UINT32_MAX &&
                       slicePitch <= UINT32_MAX && (depth <= 1 || slicePitch >= level.blockRows * rowPitch);
        if (inPlace) {
            // Counts up to the last byte read: the last slice and the last row need no padding
            // after them. With rowBytes 16, blockRows 4, depth 2, rowPitch 32 and slicePitch 128
            // this is 128 + 96 + 16 = 240, not 256.
            uint64_t needed = (uint64_t(depth) - 1) * slicePitch + (level.blockRows - 1) * rowPitch + level.rowBytes;
            inPlace = data.size() >= needed;
        }
        if (inPlace) {
            // Only the pointer is kept, so the memory behind data must stay alive and unchanged
            // until the texture has been created.
            subresources.push_back({data.data(), static_cast<UINT>(rowPitch), static_cast<UINT>(slicePitch)});
            return;
        }
        // At least 16 bytes are allocated, so pSysMem is a real pointer even for a level whose
        // packed size comes out as zero.
        uint64_t bytes = std::max<uint64_t>(packedSlice * depth, 16);
        std::vector<std::byte>& zeros = storage.emplace_back(static_cast<size_t>(bytes));
        // A pitch of zero means the source is packed: rows then follow each other at rowBytes, and
        // slices at the row pitch times blockRows.
        uint64_t sourceRow = rowPitch ? rowPitch : level.rowBytes;
        uint64_t sourceSlice = slicePitch ? slicePitch : sourceRow * level.blockRows;
        CopyLevelRows(zeros.data(), zeros.size(), level.rowBytes, packedSlice, data.data(), data.size(), sourceRow,
                      sourceSlice, level.rowBytes, level.blockRows, depth);
        // The entry describes the packed copy, so it carries the packed pitches and not those of
        // the source.
        subresources.push_back({zeros.data(), static_cast<UINT>(level.rowBytes), static_cast<UINT>(packedSlice)});
    }

    // Null when no level was added, which the Create calls take as a texture without initial data.
    // Otherwise the entries stand in the order of the Add calls, which must be D3D subresource
    // order: all levels of slice 0, then those of slice 1. The pointer is good until the next Add.
    const D3D11_SUBRESOURCE_DATA* Get() const { return subresources.empty() ? nullptr : subresources.data(); }

private:
    std::vector<D3D11_SUBRESOURCE_DATA> subresources;
    // Owns the zero-filled copies that subresources points into. When the outer vector grows, the
    // inner vectors are moved and keep their heap blocks, so pointers handed out earlier stay
    // valid. Storing the bytes directly in one growing vector would break that.
    std::vector<std::vector<std::byte>> storage;
};

// Size of one dimension at a mip level: halved and rounded down per level, but never below 1. A
// size of 5 gives 5, 2, 1 and again 1 for levels 0 to 3.
uint32_t ShiftedSize(uint32_t size, uint32_t level)
{
    return std::max(1u, size >> level);
}

// The format a render-target view sees in its resource: 0 when the resource is no texture.
uint32_t TextureFormatOf(ID3D11Resource* resource, D3D11_RESOURCE_DIMENSION& dimension)
{
    resource->GetType(&dimension);
    ComPtr<ID3D11Texture2D> texture2D;
    ComPtr<ID3D11Texture1D> texture1D;
    ComPtr<ID3D11Texture3D> texture3D;
    D3D11_TEXTURE2D_DESC desc2D;
    D3D11_TEXTURE1D_DESC desc1D;
    D3D11_TEXTURE3D_DESC desc3D;
    // QueryInterface serves as the type test here. A resource supports just one of the three
    // texture interfaces, so the order of the tests does not change the answer.
    if (SUCCEEDED(resource->QueryInterface(IID_PPV_ARGS(&texture2D)))) {
        texture2D->GetDesc(&desc2D);
        return desc2D.Format;
    }
    if (SUCCEEDED(resource->QueryInterface(IID_PPV_ARGS(&texture1D)))) {
        texture1D->GetDesc(&desc1D);
        return desc1D.Format;
    }
    if (SUCCEEDED(resource->QueryInterface(IID_PPV_ARGS(&texture3D)))) {
        texture3D->GetDesc(&desc3D);
        return desc3D.Format;
    }
    // Reached for buffers. CreateRenderTargetView takes this value as a sign that no format cast
    // applies and makes the view on the resource itself.
    return DXGI_FORMAT_UNKNOWN;
}

// A texture like resource in another format, for a view that casts between linear and sRGB.
ComPtr<ID3D11Resource> CreateCastCopy(ID3D11Device* device, ID3D11Resource* resource, DXGI_FORMAT format)
{
    // Stays null when the resource is no texture or the runtime refuses the new description. The
    // caller tests for that before making a view.
    ComPtr<ID3D11Resource> copy;
    ComPtr<ID3D11Texture2D> texture2D;
    ComPtr<ID3D11Texture1D> texture1D;
    ComPtr<ID3D11Texture3D> texture3D;
    if (SUCCEEDED(resource->QueryInterface(IID_PPV_ARGS(&texture2D)))) {
        D3D11_TEXTURE2D_DESC desc;
        texture2D->GetDesc(&desc);
        // Only the format changes; size, mip levels, array size, usage and bind flags carry over,
        // so a view description written for the original addresses the same subresources in the
        // copy. No initial data is passed, so the texels of the original are not transferred here.
        desc.Format = format;
        ComPtr<ID3D11Texture2D> made;
        if (SUCCEEDED(device->CreateTexture2D(&desc, nullptr, &made))) made.As(&copy);
    } else if (SUCCEEDED(resource->QueryInterface(IID_PPV_ARGS(&texture1D)))) {
        D3D11_TEXTURE1D_DESC desc;
        texture1D->GetDesc(&desc);
        desc.Format = format;
        ComPtr<ID3D11Texture1D> made;
        if (SUCCEEDED(device->CreateTexture1D(&desc, nullptr, &made))) made.As(&copy);
    } else if (SUCCEEDED(resource->QueryInterface(IID_PPV_ARGS(&texture3D)))) {
        D3D11_TEXTURE3D_DESC desc;
        texture3D->GetDesc(&desc);
        desc.Format = format;
        ComPtr<ID3D11Texture3D> made;
        if (SUCCEEDED(device->CreateTexture3D(&desc, nullptr, &made))) made.As(&copy);
    }
    return copy;
}

// Shared body of the four state-object commands. The record type supplies desc and the state
// handle, and create is the ID3D11Device method to call, passed as a member pointer.
template <typename Record, typename Desc, typename Interface, typename Create>
bool CreateState(LocalRenderContext& context, const CommandView& command, Create create)
{
    Record record;
    // A record that cannot be read is passed over: no handle is inserted and the command still
    // returns true. The other creation commands do the same.
    if (!ReadRecord(command, record)) return true;
    ComPtr<Interface> state;
    // D3D11 may return an existing state object for an equal description, so two handles can name
    // the same object.
    HRESULT result = (context.device.Get()->*create)(&record.desc, &state);
    InsertCreated(context, record.state, result, state);
    return true;
}

// Shared body of the shader-resource, unordered-access and depth-stencil view commands.
// Render-target views have their own function because they may need a copy of the resource in
// another format.
template <typename Record, typename Desc, typename Interface, typename Create>
bool CreateView(LocalRenderContext& context, const CommandView& command, Create create)
{
    Record record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11Resource> resource = context.handles.Lookup<ID3D11Resource>(record.resource);
    if (!resource) return true;  // nothing to view: the view's handle stays unknown
    ComPtr<Interface> view;
    // Without a description the null pointer asks the runtime for its default view, which covers
    // the whole resource in the resource's own format.
    HRESULT result = (context.device.Get()->*create)(resource.Get(), record.hasDesc ? &record.desc : nullptr, &view);
    InsertCreated(context, record.view, result, view);
    return true;
}

}  // namespace

// Creates no D3D device. The handles for the device and its immediate context only need something
// to name, so each gets its own dummy.
bool CreateDevice(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CreateDeviceRecord record;
    if (!ReadRecord(command, record)) return true;
    InsertDummy(context, record.device, "D3D11Device");
    InsertDummy(context, record.immediateContext, "D3D11ImmediateContext");
    return true;
}

// One body for all six shader stages, chosen at compile time by Fid. The bytecode follows the
// fixed record in the command's payload.
template <CommandFid Fid>
bool CreateShader(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CreateShaderRecord<Fid> record;
    if (!ReadRecord(command, record)) return true;
    std::span<const std::byte> bytecode = command.PayloadAfter(sizeof(record));
    // The length comes from the record, so it is checked against the bytes that really follow;
    // otherwise the runtime would read past the command. The handle is still inserted, with a null
    // object.
    if (record.bytecodeLength > bytecode.size()) {
        context.handles.Insert(record.shader, nullptr);
        return true;
    }
    ID3D11Device* device = context.device.Get();
    const void* code = bytecode.data();
    SIZE_T length = record.bytecodeLength;
    HRESULT result = E_FAIL;
    // The choice has to be if constexpr: each stage has its own interface, and record is a
    // different type for each Fid.
    if constexpr (Fid == FID_CloudCreateVertexShader) {
        ComPtr<ID3D11VertexShader> shader;
        // Every stage is created with a null class linkage, also when the stream has made one
        // through CreateClassLinkage.
        result = device->CreateVertexShader(code, length, nullptr, &shader);
        InsertCreated(context, record.shader, result, shader);
    } else if constexpr (Fid == FID_CloudCreateGeometryShader) {
        ComPtr<ID3D11GeometryShader> shader;
        result = device->CreateGeometryShader(code, length, nullptr, &shader);
        InsertCreated(context, record.shader, result, shader);
    } else if constexpr (Fid == FID_CloudCreateComputeShader) {
        ComPtr<ID3D11ComputeShader> shader;
        result = device->CreateComputeShader(code, length, nullptr, &shader);
        InsertCreated(context, record.shader, result, shader);
    } else if constexpr (Fid == FID_CloudCreatePixelShader) {
        ComPtr<ID3D11PixelShader> shader;
        result = device->CreatePixelShader(code, length, nullptr, &shader);
        InsertCreated(context, record.shader, result, shader);
    } else if constexpr (Fid == FID_CloudCreateHullShader) {
        ComPtr<ID3D11HullShader> shader;
        result = device->CreateHullShader(code, length, nullptr, &shader);
        InsertCreated(context, record.shader, result, shader);
    } else {
        // The last branch takes whatever Fid is left, which among the instantiations below is only
        // the domain shader. A further stage would need its own branch above, or it would be
        // created as a domain shader.
        ComPtr<ID3D11DomainShader> shader;
        result = device->CreateDomainShader(code, length, nullptr, &shader);
        InsertCreated(context, record.shader, result, shader);
    }
    return true;
}

// The template is defined in this source file, so each stage used from elsewhere must be
// instantiated explicitly here; a missing one shows up as a link error.
template bool CreateShader<FID_CloudCreateVertexShader>(LocalRenderContext&, const CommandView&,
                                                        CloudClientCommandBuffer&);
template bool CreateShader<FID_CloudCreateGeometryShader>(LocalRenderContext&, const CommandView&,
                                                          CloudClientCommandBuffer&);
template bool CreateShader<FID_CloudCreateComputeShader>(LocalRenderContext&, const CommandView&,
                                                         CloudClientCommandBuffer&);
template bool CreateShader<FID_CloudCreatePixelShader>(LocalRenderContext&, const CommandView&,
                                                       CloudClientCommandBuffer&);
template bool CreateShader<FID_CloudCreateHullShader>(LocalRenderContext&, const CommandView&,
                                                      CloudClientCommandBuffer&);
template bool CreateShader<FID_CloudCreateDomainShader>(LocalRenderContext&, const CommandView&,
                                                        CloudClientCommandBuffer&);

// Rebuilds the element array from the record and passes it on with the shader bytecode that
// follows the record, against whose input signature the runtime validates the layout.
bool CreateInputLayout(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    // The record is large; it is read field by field rather than copied whole onto the stack twice.
    auto record = std::make_unique<CreateInputLayoutRecord>();
    if (!ReadRecord(command, *record)) return true;
    std::span<const std::byte> bytecode = command.PayloadAfter(sizeof(CreateInputLayoutRecord));
    // More elements than the record has room for were cut off by the writer: the layout cannot be rebuilt.
    if (record->numElements > CreateInputLayoutRecord::ElementLimit || record->bytecodeLength > bytecode.size()) {
        context.handles.Insert(record->inputLayout, nullptr);
        return true;
    }
    D3D11_INPUT_ELEMENT_DESC elements[CreateInputLayoutRecord::ElementLimit];
    for (uint32_t i = 0; i < record->numElements; ++i) {
        // Must be a reference: the element description keeps a pointer to semanticName, so the
        // name has to live in record, which outlasts the CreateInputLayout call. A local copy of
        // the slot would leave that pointer dangling.
        InputElementSlot& slot = record->elements[i];
        // Forces a terminator into the last byte, so reading the name as a C string ends inside
        // its slot even if the record filled it completely.
        slot.semanticName[RecordSemanticNameSize - 1] = 0;
        elements[i] = {slot.semanticName,
                       slot.semanticIndex,
                       static_cast<DXGI_FORMAT>(slot.format),
                       slot.inputSlot,
                       slot.alignedByteOffset,
                       static_cast<D3D11_INPUT_CLASSIFICATION>(slot.inputSlotClass),
                       slot.instanceDataStepRate};
    }
    ComPtr<ID3D11InputLayout> layout;
    HRESULT result = context.device->CreateInputLayout(elements, record->numElements, bytecode.data(),
                                                       record->bytecodeLength, &layout);
    InsertCreated(context, record->inputLayout, result, layout);
    return true;
}

// Creates the buffer and, when the CPU may access it, a system-memory shadow of the same size that
// is kept in the handle's entry. Where initial data is given, the shadow and the buffer are filled
// from the same bytes.
bool CreateBuffer(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CreateBufferRecord record;
    if (!ReadRecord(command, record)) return true;
    const D3D11_BUFFER_DESC& desc = record.desc;
    std::span<const std::byte> data = command.PayloadAfter(sizeof(record));
    std::vector<std::byte> zeros;
    D3D11_SUBRESOURCE_DATA initial = {};
    bool hasInitial = record.hasInitialData != 0;
    if (hasInitial) {
        initial.pSysMem = data.data();
        // A record shorter than the buffer gives the rest as zeros.
        if (data.size() < desc.ByteWidth) {
            // The runtime reads ByteWidth bytes whatever the record holds. With 100 bytes of
            // payload for a 256-byte buffer, the last 156 come from this zeroed block, which has
            // to outlive the CreateBuffer call.
            zeros.assign(desc.ByteWidth, std::byte{0});
            std::copy(data.begin(), data.end(), zeros.begin());
            initial.pSysMem = zeros.data();
        }
    }

    std::unique_ptr<CloudBufferCompression> shadow;
    // Buffers without CPU access get no shadow. For the others a shadow that cannot be set up is
    // dropped, and the buffer is created without one.
    if (desc.CPUAccessFlags != 0) {
        if (desc.ByteWidth == 0) {
            CLOUD_ASSERT_NONTERMINATING(L"");
        } else {
            shadow = std::make_unique<CloudBufferCompression>();
            if (!shadow->Initialize(desc.ByteWidth)) {
                shadow.reset();
            } else if (hasInitial) {
                shadow->SetData(initial.pSysMem, desc.ByteWidth);
            } else if ((desc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE) && desc.Usage != D3D11_USAGE_DYNAMIC) {
                shadow->Clear(desc.ByteWidth);
                initial.pSysMem = shadow->Shadow();
                hasInitial = true;
            }
        }
    }
    ComPtr<ID3D11Buffer> buffer;
    HRESULT result = context.device->CreateBuffer(&desc, hasInitial ? &initial : nullptr, &buffer);
    ComPtr<IUnknown> object;
    if (SUCCEEDED(result) && buffer) buffer.As(&object);
    // The shadow is handed over only now, because initial.pSysMem may point into it during
    // CreateBuffer. Moving the unique_ptr does not move the shadow itself.
    if (HandleEntry* entry = context.handles.Insert(record.buffer, std::move(object))) {
        entry->kind = HandleKind::Buffer;
        entry->shadow = std::move(shadow);
    }
    return true;
}

// Keeps the data of one subresource until CreateTexture2D for the same texture handle collects it,
// so these commands must come before that one. A second record for the same subresource replaces
// the first.
bool StoreSubresourceData(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    SubresourceDataRecord record;
    if (!ReadRecord(command, record)) return true;
    std::span<const std::byte> data = command.PayloadAfter(sizeof(record));
    // All checks come before the map is touched, so a rejected record leaves no empty list behind.
    // The bound on subresource also limits how far a single record can make the list grow.
    if (record.size > data.size() || record.subresource >= MaxSubresources || record.texture == NoHandle) return true;
    std::vector<SubresourceEntry>& list = context.subresourceData[record.texture];
    // Records may come in any order or leave gaps. Subresource 5 arriving first makes six entries;
    // entries 0 to 4 stay empty until their own data comes, and CreateTexture2D turns empty ones
    // into zeros.
    if (list.size() <= record.subresource) list.resize(record.subresource + 1);
    SubresourceEntry& entry = list[record.subresource];
    entry.rowPitch = record.sysMemPitch & 0x7FFFFFFF;
    entry.flag = record.flag != 0;
    entry.data.assign(data.begin(), data.begin() + record.size);
    return true;
}

bool CreateTexture2D(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CreateTexture2DRecord record;
    if (!ReadRecord(command, record)) return true;
    D3D11_TEXTURE2D_DESC desc = record.desc;
    // A staging texture must have some CPU access to be created at all. Read access is added to
    // whatever flags the game asked for.
    if (desc.Usage == D3D11_USAGE_STAGING) desc.CPUAccessFlags |= D3D11_CPU_ACCESS_READ;

    // Looked up once and used twice: for the levels below and for the removal at the end. The list
    // must stay untouched in between, since initial may point straight into it.
    auto stored = context.subresourceData.find(record.texture);
    InitialData initial;
    if (record.subresourceCount > 0) {
        static const std::vector<SubresourceEntry> none;
        const std::vector<SubresourceEntry>& list = stored != context.subresourceData.end() ? stored->second : none;
        // MipLevels 0 asks for the full chain, so the number of levels has to be worked out here
        // to know how many subresources to supply.
        uint32_t levels = desc.MipLevels ? desc.MipLevels : FullMipChain(desc.Width, desc.Height);
        uint64_t count = uint64_t(levels) * desc.ArraySize;
        // The runtime reads every subresource; those the game did not send are zeros.
        for (uint64_t i = 0; i < count && i < MaxSubresources; ++i) {
            // Subresources run through all levels of a slice before the next slice. With 9 levels
            // and 2 slices, index 10 is level 1 of slice 1, so a 256-wide texture has width 128
            // there.
            uint32_t level = static_cast<uint32_t>(i % levels);
            std::span<const std::byte> data;
            if (i < list.size() && i < record.subresourceCount) data = list[i].data;
            uint32_t width = ShiftedSize(desc.Width, level), height = ShiftedSize(desc.Height, level);
            // The rows arrive packed, whatever pitch the game gave.
            uint64_t rowBytes = ComputeTexturePitch(desc.Format, width, height).rowBytes;
            initial.Add(data, rowBytes, 0, desc.Format, width, height, 1);
        }
    }
    ComPtr<ID3D11Texture2D> texture;
    HRESULT result = context.device->CreateTexture2D(&desc, initial.Get(), &texture);
    InsertCreated(context, record.texture, result, texture);
    // Erased only after the creation call, which still reads from the stored bytes. This happens
    // whether or not the call succeeded, so the data does not pile up and cannot leak into a later
    // texture with the same handle.
    if (stored != context.subresourceData.end()) context.subresourceData.erase(stored);
    return true;
}

bool CreateTexture1D(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    auto record = std::make_unique<CreateTexture1DRecord>();
    if (!ReadRecord(command, *record)) return true;
    const D3D11_TEXTURE1D_DESC& desc = record->desc;
    // More levels than a record can carry inline cannot be rebuilt, so the handle is inserted with
    // a null object.
    if (record->count > InlineSubresourceLimit) {
        context.handles.Insert(record->texture, nullptr);
        return true;
    }
    std::span<const std::byte> data = command.PayloadAfter(sizeof(CreateTexture1DRecord));
    InitialData initial;
    if (record->count > 0) {
        uint32_t levels = desc.MipLevels ? desc.MipLevels : FullMipChain(desc.Width);
        uint64_t at = 0;
        // The record carries the first slice's chain; the other slices start as zeros.
        for (uint64_t i = 0; i < uint64_t(levels) * desc.ArraySize && i < MaxSubresources; ++i) {
            uint32_t level = static_cast<uint32_t>(i % levels);
            std::span<const std::byte> levelData;
            if (i < record->count) {
                uint32_t shifted = level < 32 ? desc.Width >> level : 0;
                uint64_t length = CreateTexture1DRecord::LevelBytes(desc.Format, shifted);  // as the writer laid it
                // The position moves on by the full length even when the payload is short. With
                // 100 bytes and levels of 64, 32, 16 and 8, the third gets the 4 bytes from 96 on;
                // the fourth would start at 112 and gets none. The test on at comes first because
                // subspan must not start past the end.
                if (at <= data.size()) levelData = data.subspan(at, std::min<uint64_t>(length, data.size() - at));
                at += length;
            }
            // A row pitch of 0 rules out in-place use, so each 1D level is copied into zeroed
            // packed storage. This also covers levels whose data is cut short or absent.
            initial.Add(levelData, 0, 0, desc.Format, ShiftedSize(desc.Width, level), 1, 1);
        }
    }
    ComPtr<ID3D11Texture1D> texture;
    HRESULT result = context.device->CreateTexture1D(&desc, initial.Get(), &texture);
    InsertCreated(context, record->texture, result, texture);
    return true;
}

bool CreateTexture3D(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    auto record = std::make_unique<CreateTexture3DRecord>();
    if (!ReadRecord(command, *record)) return true;
    const D3D11_TEXTURE3D_DESC& desc = record->desc;
    // The same limit also bounds level where sysMemPitch and sysMemSlicePitch are indexed below.
    if (record->count > InlineSubresourceLimit) {
        context.handles.Insert(record->texture, nullptr);
        return true;
    }
    std::span<const std::byte> data = command.PayloadAfter(sizeof(CreateTexture3DRecord));
    InitialData initial;
    if (record->count > 0) {
        uint32_t levels = desc.MipLevels ? desc.MipLevels : FullMipChain(desc.Width, desc.Height, desc.Depth);
        uint64_t at = 0;
        // A 3D texture has no array slices, so the subresource index is simply the mip level.
        for (uint32_t level = 0; level < levels && level < D3D11_REQ_MIP_LEVELS; ++level) {
            std::span<const std::byte> levelData;
            uint64_t rowPitch = 0, slicePitch = 0;
            if (level < record->count) {
                rowPitch = record->sysMemPitch[level];
                slicePitch = record->sysMemSlicePitch[level];
                // Reading must follow the writer's layout exactly, or every later level would
                // start at the wrong place. Depth 8 at level 2 with a slice pitch of 256 takes 2 *
                // 256 = 512 bytes. The 64-bit product keeps large pitches from wrapping.
                uint64_t length = uint64_t(desc.Depth >> level) * slicePitch;  // what the writer laid down
                if (at <= data.size()) levelData = data.subspan(at, std::min<uint64_t>(length, data.size() - at));
                at += length;
            }
            // A level the record does not carry arrives with empty data and zero pitches, which
            // Add turns into a zeroed packed level.
            initial.Add(levelData, rowPitch, slicePitch, desc.Format, ShiftedSize(desc.Width, level),
                        ShiftedSize(desc.Height, level), ShiftedSize(desc.Depth, level));
        }
    }
    ComPtr<ID3D11Texture3D> texture;
    HRESULT result = context.device->CreateTexture3D(&desc, initial.Get(), &texture);
    InsertCreated(context, record->texture, result, texture);
    return true;
}

bool CreateShaderResourceView(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    return CreateView<CreateShaderResourceViewRecord, D3D11_SHADER_RESOURCE_VIEW_DESC, ID3D11ShaderResourceView>(
        context, command, &ID3D11Device::CreateShaderResourceView);
}

bool CreateUnorderedAccessView(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    return CreateView<CreateUnorderedAccessViewRecord, D3D11_UNORDERED_ACCESS_VIEW_DESC, ID3D11UnorderedAccessView>(
        context, command, &ID3D11Device::CreateUnorderedAccessView);
}

bool CreateDepthStencilView(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    return CreateView<CreateDepthStencilViewRecord, D3D11_DEPTH_STENCIL_VIEW_DESC, ID3D11DepthStencilView>(
        context, command, &ID3D11Device::CreateDepthStencilView);
}

// Makes the view on the resource itself, or on a copy in a matching format when the view would
// cast between linear and sRGB, which D3D11 refuses for a fully typed resource.
bool CreateRenderTargetView(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CreateRenderTargetViewRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11Resource> resource = context.handles.Lookup<ID3D11Resource>(record.resource);
    if (!resource) return true;
    ComPtr<ID3D11Resource> target = resource;
    bool cast = false;
    if (record.hasDesc && record.desc.Format != DXGI_FORMAT_UNKNOWN) {
        D3D11_RESOURCE_DIMENSION dimension;
        uint32_t resourceFormat = TextureFormatOf(resource.Get(), dimension);
        uint32_t viewFormat = record.desc.Format;
        // A copy is made only for a typed texture whose format differs from the view's in being
        // sRGB or not. A typeless resource needs none, as the runtime lets views choose the type.
        // Other mismatches go to the runtime unchanged, and a refusal there leaves the handle with
        // a null object.
        if (resourceFormat != DXGI_FORMAT_UNKNOWN && viewFormat != resourceFormat &&
            !IsTypelessFormat(resourceFormat) && IsSrgbFormat(viewFormat) != IsSrgbFormat(resourceFormat)) {
            OutputDebugStringA(
                "TEVRA: WARNING: CloudDevice::CreateRenderTargetView -- Creating copy of resource to do the "
                "texture/view format cast.\n");
            // The copy's format is derived from the resource's, not taken from the view: an
            // R8G8B8A8_UNORM texture under an sRGB view goes through ToSrgbFormat, an sRGB texture
            // under a linear view through LinearPartnerOf.
            uint32_t copyFormat = IsSrgbFormat(viewFormat) ? ToSrgbFormat(static_cast<DXGI_FORMAT>(resourceFormat))
                                                           : LinearPartnerOf(resourceFormat);
            target = CreateCastCopy(context.device.Get(), resource.Get(), static_cast<DXGI_FORMAT>(copyFormat));
            if (!target) {
                context.handles.Insert(record.view, nullptr);
                return true;
            }
            cast = true;
        }
    }
    ComPtr<ID3D11RenderTargetView> view;
    HRESULT result =
        context.device->CreateRenderTargetView(target.Get(), record.hasDesc ? &record.desc : nullptr, &view);
    ComPtr<IUnknown> object;
    if (SUCCEEDED(result) && view) view.As(&object);
    HandleEntry* entry = context.handles.Insert(record.view, std::move(object));
    // Only a view that really exists is marked as a cast view. Its entry then records the original
    // resource first and the copy second, since the view draws into the copy and not into the
    // resource the game named.
    if (entry && cast && entry->object) {
        entry->kind = HandleKind::CastView;
        entry->castCopy = std::make_unique<CastCopy>(CastCopy{resource, target});
    }
    return true;
}

bool CreateClassLinkage(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CreateClassLinkageRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11ClassLinkage> linkage;
    HRESULT result = context.device->CreateClassLinkage(&linkage);
    InsertCreated(context, record.classLinkage, result, linkage);
    return true;
}

bool CreateBlendState(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    return CreateState<CreateBlendStateRecord, D3D11_BLEND_DESC, ID3D11BlendState>(context, command,
                                                                                   &ID3D11Device::CreateBlendState);
}

bool CreateDepthStencilState(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    return CreateState<CreateDepthStencilStateRecord, D3D11_DEPTH_STENCIL_DESC, ID3D11DepthStencilState>(
        context, command, &ID3D11Device::CreateDepthStencilState);
}

bool CreateRasterizerState(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    return CreateState<CreateRasterizerStateRecord, D3D11_RASTERIZER_DESC, ID3D11RasterizerState>(
        context, command, &ID3D11Device::CreateRasterizerState);
}

bool CreateSamplerState(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    return CreateState<CreateSamplerStateRecord, D3D11_SAMPLER_DESC, ID3D11SamplerState>(
        context, command, &ID3D11Device::CreateSamplerState);
}

// Creates the query and stores its type and reply key beside it in the handle's entry. These are
// attached only when the object exists, so an entry set to the Query kind here has both the object
// and its QueryRecord.
bool CreateQuery(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    CreateQueryRecord record;
    if (!ReadRecord(command, record)) return true;
    ComPtr<ID3D11Query> query;
    HRESULT result = context.device->CreateQuery(&record.desc, &query);
    ComPtr<IUnknown> object;
    if (SUCCEEDED(result) && query) query.As(&object);
    HandleEntry* entry = context.handles.Insert(record.query, std::move(object));
    if (entry && entry->object) {
        entry->kind = HandleKind::Query;
        entry->query = std::make_unique<QueryRecord>();
        entry->query->type = record.desc.Query;
        entry->query->replyKey = record.replyKey;
    }
    return true;
}

bool SwapChainBuffersCreated(LocalRenderContext& context, const CommandView& command, CloudClientCommandBuffer&)
{
    SwapChainBuffersCreatedRecord record;
    // Without a back buffer there is nothing for the handles to name, so none of them is inserted.
    if (!ReadRecord(command, record) || !context.backBuffer) return true;
    // Every back-buffer handle names the one texture that stands for the game's back buffer.
    for (Handle handle : record.backBuffers) {
        // The list ends at the first empty handle; anything after it is ignored.
        if (handle == NoHandle) break;
        // Taken anew for each handle because Insert moves it away. Each entry thus holds its own
        // reference to the same texture.
        ComPtr<IUnknown> object;
        context.backBuffer.As(&object);
        context.handles.Insert(handle, std::move(object));
    }
    return true;
}

}  // namespace tevra::replay
