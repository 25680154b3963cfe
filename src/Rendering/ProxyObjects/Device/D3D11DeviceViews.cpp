// Views. Each takes a reference to its resource for its whole life and completes the caller's description from the
// resource's own, the way the real device would; the record carries the caller's description, so that the
// renderer's device completes it alike.

#include "Rendering/CommandBuffer/Records/ViewRecords.h"
#include "Rendering/ProxyObjects/D3D11/D3D11BufferProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture1DProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture2DProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11Texture3DProxy.h"
#include "Rendering/ProxyObjects/D3D11/D3D11ViewProxy.h"
#include "Rendering/ProxyObjects/Device/D3D11DeviceCreation.h"
#include "Rendering/ProxyObjects/Device/D3D11DeviceProxy.h"
#include "Rendering/ProxyObjects/ScopedCommand.h"

namespace tevra {

namespace {

// The mip count with which Direct3D lets a caller ask for the rest of the chain without knowing
// its length.
constexpr UINT AllMips = 0xFFFFFFFF;

// What a view needs of its resource's description; found only for the device's own resource proxies.
struct ResourceFacts {
    // Stays unknown when the resource is of an unexpected kind or its side data is not found; the
    // Default overloads then fail, and so does completing a shader-resource description with a
    // gap.
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT mipLevels = 0;
    // The value 1 also stands for kinds without slices, so IsArray is false for buffers and 3D
    // textures with no case of their own.
    UINT arraySize = 1;
    // Set for 2D textures alone; the other kinds keep 1 and count as not multisampled.
    UINT sampleCount = 1;
    UINT depth = 1;
    // Together with the stride this gives the element count of a default unordered-access view.
    // Both stay 0 for textures.
    UINT byteWidth = 0;
    UINT structureByteStride = 0;
};

// Collects the facts in two steps: GetType names the kind, then the lookup for that kind must find
// the proxy's data. The dimension is filled in only when both succeed, so a known dimension means
// the other facts are real and not defaults.
ResourceFacts FactsOf(ID3D11Resource* resource)
{
    ResourceFacts facts;
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    switch (dimension) {
    case D3D11_RESOURCE_DIMENSION_BUFFER:
        // A buffer's description has no format, so format stays DXGI_FORMAT_UNKNOWN for it.
        if (const D3D11BufferProxyData* buffer = BufferDataOf(resource)) {
            facts.dimension = dimension;
            facts.byteWidth = buffer->desc.ByteWidth;
            facts.structureByteStride = buffer->desc.StructureByteStride;
        }
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        // Both the cast and the data are tested, since the description is read through the data
        // pointer.
        if (auto* proxy = TableProxyCast<D3D11Texture1DProxy>(resource); proxy && proxy->Data()) {
            const D3D11_TEXTURE1D_DESC& desc = proxy->Data()->desc;
            facts.dimension = dimension;
            facts.format = desc.Format;
            facts.mipLevels = desc.MipLevels;
            facts.arraySize = desc.ArraySize;
        }
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        if (const D3D11Texture2DProxyData* texture = Texture2DDataOf(resource)) {
            facts.dimension = dimension;
            facts.format = texture->desc.Format;
            facts.mipLevels = texture->desc.MipLevels;
            facts.arraySize = texture->desc.ArraySize;
            facts.sampleCount = texture->desc.SampleDesc.Count;
        }
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        // Slices of a 3D texture are counted in depth, not in arraySize, and the default views use
        // it as their WSize.
        if (const D3D11Texture3DProxyData* texture = Texture3DDataOf(resource)) {
            facts.dimension = dimension;
            facts.format = texture->desc.Format;
            facts.mipLevels = texture->desc.MipLevels;
            facts.depth = texture->desc.Depth;
        }
        break;
    default:
        break;
    }
    return facts;
}

bool IsArray(const ResourceFacts& facts)
{
    // A texture with a single slice counts as plain, so it gets a TEXTURE2D view and not an array
    // view of one slice.
    return facts.arraySize > 1;
}
bool IsMultisampled(const ResourceFacts& facts)
{
    // A count of 0 is treated like 1, as not multisampled.
    return facts.sampleCount > 1;
}

// The 2D dimensions of shader-resource and render-target views, which share their order: plain, multisampled, array,
// multisampled array.
template <typename Dimension>
Dimension Texture2DDimension(const ResourceFacts& facts, Dimension plain, Dimension multisampled, Dimension array,
                             Dimension multisampledArray)
{
    // For 4 slices and 1 sample this gives array, for 4 slices and 4 samples multisampledArray.
    // The caller passes the enum values, so one function serves view types whose enums differ.
    if (IsArray(facts)) return IsMultisampled(facts) ? multisampledArray : array;
    return IsMultisampled(facts) ? multisampled : plain;
}

void ReportIncomplete(const wchar_t* view)
{
    // The name completes the method's name in the message: RenderTargetView gives
    // ID3D11Device::CreateRenderTargetView. Reporting does not stop the creation.
    CLOUD_ASSERT_NONTERMINATING(L"ID3D11Device::Create%ls: the description cannot be completed from the resource.",
                                view);
}

// Completes a given description where its Format or ViewDimension is 0. False (reported) where it cannot be.
bool Complete(D3D11_SHADER_RESOURCE_VIEW_DESC& desc, const ResourceFacts& facts)
{
    bool done = true;
    // One missing half is enough to need the resource's facts. A description with both given
    // counts as done even when the resource is unknown.
    if (desc.Format == DXGI_FORMAT_UNKNOWN || desc.ViewDimension == D3D11_SRV_DIMENSION_UNKNOWN) {
        switch (facts.dimension) {
        case D3D11_RESOURCE_DIMENSION_BUFFER:
            desc.Format = DXGI_FORMAT_UNKNOWN;
            desc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
            break;
        case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
            // The halves are filled separately, so a format the caller chose, for instance a typed
            // one over a typeless texture, survives when just the dimension was missing.
            if (!desc.Format) desc.Format = facts.format;
            if (!desc.ViewDimension) desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE1D;
            break;
        case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
            if (!desc.Format) desc.Format = facts.format;
            if (!desc.ViewDimension) {
                // A texture of 1 slice and 4 samples becomes TEXTURE2DMS here. Only the dimension
                // is set; the slice and mip fields stay as the caller left them.
                desc.ViewDimension =
                    Texture2DDimension(facts, D3D11_SRV_DIMENSION_TEXTURE2D, D3D11_SRV_DIMENSION_TEXTURE2DMS,
                                       D3D11_SRV_DIMENSION_TEXTURE2DARRAY, D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY);
            }
            break;
        case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
            if (!desc.Format) desc.Format = facts.format;
            if (!desc.ViewDimension) desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
            break;
        default:
            // This is stricter than the unordered-access and render-target overloads: a dimension
            // given by the caller does not make up for a missing format when the resource is
            // unknown.
            done = false;
            break;
        }
    }
    // A mip count of all ones is "to the end of the chain".
    switch (facts.dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        if (desc.Texture1D.MipLevels == AllMips) desc.Texture1D.MipLevels = facts.mipLevels;
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        if (desc.Texture2D.MipLevels == AllMips && (!IsArray(facts) || facts.sampleCount == 0))
            desc.Texture2D.MipLevels = facts.mipLevels;
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        if (desc.Texture3D.MipLevels == AllMips) desc.Texture3D.MipLevels = facts.mipLevels;
        break;
    default:
        break;
    }
    return done;
}

// Fills the format and the dimension from the resource, each one where it is missing, and leaves
// the ranges in the description alone.
bool Complete(D3D11_UNORDERED_ACCESS_VIEW_DESC& desc, const ResourceFacts& facts)
{
    if (desc.Format != DXGI_FORMAT_UNKNOWN && desc.ViewDimension != D3D11_UAV_DIMENSION_UNKNOWN) return true;
    switch (facts.dimension) {
    case D3D11_RESOURCE_DIMENSION_BUFFER:
        // The format is left as it is, because the buffer has none to lend; a structured buffer's
        // view properly has DXGI_FORMAT_UNKNOWN.
        if (!desc.ViewDimension) desc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        if (!desc.Format) desc.Format = facts.format;
        if (!desc.ViewDimension) desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE1D;
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        if (!desc.Format) desc.Format = facts.format;
        // Multisampling plays no part in the choice, as these view dimensions have no multisampled
        // form in Direct3D 11.
        if (!desc.ViewDimension)
            desc.ViewDimension = IsArray(facts) ? D3D11_UAV_DIMENSION_TEXTURE2DARRAY : D3D11_UAV_DIMENSION_TEXTURE2D;
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        if (!desc.Format) desc.Format = facts.format;
        if (!desc.ViewDimension) desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE3D;
        return true;
    default:
        // With nothing known of the resource, a dimension given by the caller is accepted and the
        // format stays unknown. The description fails if the dimension is missing too.
        return desc.ViewDimension != D3D11_UAV_DIMENSION_UNKNOWN;
    }
}

// Works like the unordered-access overload, but a 2D texture can also become one of the
// multisampled dimensions.
bool Complete(D3D11_RENDER_TARGET_VIEW_DESC& desc, const ResourceFacts& facts)
{
    if (desc.Format != DXGI_FORMAT_UNKNOWN && desc.ViewDimension != D3D11_RTV_DIMENSION_UNKNOWN) return true;
    switch (facts.dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        if (!desc.Format) desc.Format = facts.format;
        if (!desc.ViewDimension) desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE1D;
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        if (!desc.Format) desc.Format = facts.format;
        if (!desc.ViewDimension) {
            desc.ViewDimension =
                Texture2DDimension(facts, D3D11_RTV_DIMENSION_TEXTURE2D, D3D11_RTV_DIMENSION_TEXTURE2DMS,
                                   D3D11_RTV_DIMENSION_TEXTURE2DARRAY, D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY);
        }
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        if (!desc.Format) desc.Format = facts.format;
        if (!desc.ViewDimension) desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE3D;
        return true;
    default:
        // Buffers arrive here as well, having no case above: one passes if the caller named the
        // dimension and fails if not.
        return desc.ViewDimension != D3D11_RTV_DIMENSION_UNKNOWN;
    }
}

bool Complete(D3D11_DEPTH_STENCIL_VIEW_DESC& desc, const ResourceFacts& facts)
{
    if (desc.Format != DXGI_FORMAT_UNKNOWN && desc.ViewDimension != D3D11_DSV_DIMENSION_UNKNOWN) return true;
    // A gap can be filled from a 2D texture alone. For other kinds the description fails even if
    // the caller gave one of the two halves.
    if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D) return false;
    if (!desc.Format) desc.Format = facts.format;
    if (!desc.ViewDimension) {
        desc.ViewDimension =
            Texture2DDimension(facts, D3D11_DSV_DIMENSION_TEXTURE2D, D3D11_DSV_DIMENSION_TEXTURE2DMS,
                               D3D11_DSV_DIMENSION_TEXTURE2DARRAY, D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY);
    }
    return true;
}

// The descriptions of views made without one: the whole resource.
bool Default(D3D11_SHADER_RESOURCE_VIEW_DESC& desc, const ResourceFacts& facts)
{
    // Clearing sets the first mip and the first slice to 0, so the cases below add just the
    // format, the dimension and the extents.
    desc = {};
    switch (facts.dimension) {
    case D3D11_RESOURCE_DIMENSION_BUFFER:
        desc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        desc.Format = facts.format;
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE1D;
        // Mip counts have to be set explicitly, because the cleared value 0 would mean no levels
        // and not all of them.
        desc.Texture1D.MipLevels = facts.mipLevels;
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        desc.Format = facts.format;
        desc.ViewDimension =
            Texture2DDimension(facts, D3D11_SRV_DIMENSION_TEXTURE2D, D3D11_SRV_DIMENSION_TEXTURE2DMS,
                               D3D11_SRV_DIMENSION_TEXTURE2DARRAY, D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY);
        // The extents sit in a union, so the member written must be the one the dimension selects.
        // TEXTURE2DMS has no branch: it has neither mips nor slices to describe.
        if (desc.ViewDimension == D3D11_SRV_DIMENSION_TEXTURE2D) {
            desc.Texture2D.MipLevels = facts.mipLevels;
        } else if (desc.ViewDimension == D3D11_SRV_DIMENSION_TEXTURE2DARRAY) {
            desc.Texture2DArray.MipLevels = facts.mipLevels;
            desc.Texture2DArray.ArraySize = facts.arraySize;
        } else if (desc.ViewDimension == D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY) {
            // A multisampled texture has a single mip level, so the slice count is its only
            // extent.
            desc.Texture2DMSArray.ArraySize = facts.arraySize;
        }
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        desc.Format = facts.format;
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE3D;
        desc.Texture3D.MipLevels = facts.mipLevels;
        return true;
    default:
        return false;
    }
}

// Builds an unordered-access description of mip 0 with all slices or the full depth. Such a view
// covers one mip level, so the mip count is not used.
bool Default(D3D11_UNORDERED_ACCESS_VIEW_DESC& desc, const ResourceFacts& facts)
{
    desc = {};
    switch (facts.dimension) {
    case D3D11_RESOURCE_DIMENSION_BUFFER:
        desc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        // Without a structure stride the number of elements cannot be worked out, and the division
        // below would be by zero. The description then fails with the buffer dimension already set
        // and no elements.
        if (facts.structureByteStride == 0) return false;
        // A buffer of 1024 bytes with a stride of 16 gives 64 elements; a remainder smaller than
        // one element is dropped.
        desc.Buffer.NumElements = facts.byteWidth / facts.structureByteStride;
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        desc.Format = facts.format;
        desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE1D;
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        desc.Format = facts.format;
        if (IsArray(facts)) {
            desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2DARRAY;
            // FirstArraySlice is 0 from the clearing, so this count reaches from the first slice
            // to the last.
            desc.Texture2DArray.ArraySize = facts.arraySize;
        } else {
            desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
        }
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        desc.Format = facts.format;
        desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE3D;
        // The view is of mip 0, where the texture has its full depth, so the depth needs no
        // shifting.
        desc.Texture3D.WSize = facts.depth;
        return true;
    default:
        return false;
    }
}

// Builds a render-target description of mip 0. A buffer has no default here and fails like an
// unknown resource, since its format and range could not be told from the facts.
bool Default(D3D11_RENDER_TARGET_VIEW_DESC& desc, const ResourceFacts& facts)
{
    desc = {};
    switch (facts.dimension) {
    case D3D11_RESOURCE_DIMENSION_TEXTURE1D:
        desc.Format = facts.format;
        desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE1D;
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        desc.Format = facts.format;
        desc.ViewDimension =
            Texture2DDimension(facts, D3D11_RTV_DIMENSION_TEXTURE2D, D3D11_RTV_DIMENSION_TEXTURE2DMS,
                               D3D11_RTV_DIMENSION_TEXTURE2DARRAY, D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY);
        // The two array dimensions need a slice count, without which the view would span 0 slices.
        // The plain ones are complete with the cleared mip index 0.
        if (desc.ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2DARRAY) {
            desc.Texture2DArray.ArraySize = facts.arraySize;
        } else if (desc.ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY) {
            desc.Texture2DMSArray.ArraySize = facts.arraySize;
        }
        return true;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        desc.Format = facts.format;
        desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE3D;
        // All depth slices of mip 0 are covered, starting from the cleared FirstWSlice.
        desc.Texture3D.WSize = facts.depth;
        return true;
    default:
        return false;
    }
}

// The default is limited to 2D textures, as in the matching Complete, and takes the resource's own
// format.
bool Default(D3D11_DEPTH_STENCIL_VIEW_DESC& desc, const ResourceFacts& facts)
{
    desc = {};
    if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D) return false;
    desc.Format = facts.format;
    desc.ViewDimension = Texture2DDimension(facts, D3D11_DSV_DIMENSION_TEXTURE2D, D3D11_DSV_DIMENSION_TEXTURE2DMS,
                                            D3D11_DSV_DIMENSION_TEXTURE2DARRAY, D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY);
    // As for render targets, the array forms get every slice, and the cleared Flags leave depth
    // and stencil writable.
    if (desc.ViewDimension == D3D11_DSV_DIMENSION_TEXTURE2DARRAY) {
        desc.Texture2DArray.ArraySize = facts.arraySize;
    } else if (desc.ViewDimension == D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY) {
        desc.Texture2DMSArray.ArraySize = facts.arraySize;
    }
    return true;
}

// The one body of the four view creations. Record is the view's creation record; the render-target record names the
// view before the resource.
template <typename ViewProxy, typename Record, typename Desc, typename Interface>
HRESULT CreateView(ID3D11Device* device, ID3D11Resource* resource, const Desc* givenDesc, Interface** view,
                   const wchar_t* name)
{
    // A null output ends the call before the resource is looked at, so no reference is taken and
    // no report is made.
    if (!view) return S_FALSE;
    *view = nullptr;
    if (!resource) return E_INVALIDARG;
    // The resource has to be non-null by now, because FactsOf calls it at once.
    ResourceFacts facts = FactsOf(resource);
    Desc desc{};
    // The caller's description is copied first and the copy completed, so the original stays as
    // given for the record below. Without one, Default builds the description from the facts
    // alone.
    bool filled = givenDesc ? (desc = *givenDesc, Complete(desc, facts)) : Default(desc, facts);
    // A render-target view's description counts as filled when one was given, complete or not.
    if (!filled) ReportIncomplete(name);
    // The flag is false in one case: no description was given and none could be derived, as for a
    // buffer without a stride in an unordered-access view. Even then the view is created and
    // recorded.
    bool filledFlag = filled || givenDesc != nullptr;
    // The side data gets the resource and the completed description. It is made before the handle,
    // so a failure here leaves no table entry.
    auto sideData = MakeGlobal<typename ViewProxy::Data>(resource, desc, filledFlag);
    if (!sideData) return E_OUTOFMEMORY;
    Handle handle = 0;
    // Once this has succeeded the proxy owns the side data; sideData is empty and must not be read
    // for the record.
    HRESULT result =
        CreateInTable<ViewProxy>(CloudClientHandleTable::HandleOf(device), view, &handle, std::move(sideData));
    if (FAILED(result)) return result;

    // The fields are assigned by name, which lets one body fill records whose fields are in a
    // different order.
    Record record{};
    record.device = CloudClientHandleTable::HandleOf(device);
    record.view = handle;
    record.resource = CloudClientHandleTable::HandleOf(resource);
    // The flag tells a missing description from one that is given but all zero, as the record's
    // desc is zero in both cases.
    record.hasDesc = givenDesc ? 1 : 0;
    // What is sent is the original, not the completed desc. If the game gave a format and
    // dimension 0, the record says 0 while the proxy holds the completed value.
    if (givenDesc) record.desc = *givenDesc;
    ScopedCommand command(Record::fid, Record::channel, sizeof(record));
    command.WriteRecord(record);
    return S_OK;
}

}  // namespace

HRESULT D3D11DeviceProxy::CreateShaderResourceView(ID3D11Resource* resource,
                                                   const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                                   ID3D11ShaderResourceView** view)
{
    // The proxy and the record are named here, while the description and interface types follow
    // from the arguments; the description type in turn picks the overloads of Complete and
    // Default. The string serves the report alone.
    return CreateView<D3D11ShaderResourceViewProxy, CreateShaderResourceViewRecord>(this, resource, desc, view,
                                                                                    L"ShaderResourceView");
}

HRESULT D3D11DeviceProxy::CreateUnorderedAccessView(ID3D11Resource* resource,
                                                    const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                                    ID3D11UnorderedAccessView** view)
{
    return CreateView<D3D11UnorderedAccessViewProxy, CreateUnorderedAccessViewRecord>(this, resource, desc, view,
                                                                                      L"UnorderedAccessView");
}

HRESULT D3D11DeviceProxy::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                                 ID3D11RenderTargetView** view)
{
    // Through its description type this call reaches the overloads that have no buffer case.
    return CreateView<D3D11RenderTargetViewProxy, CreateRenderTargetViewRecord>(this, resource, desc, view,
                                                                                L"RenderTargetView");
}

HRESULT D3D11DeviceProxy::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                                 ID3D11DepthStencilView** view)
{
    return CreateView<D3D11DepthStencilViewProxy, CreateDepthStencilViewRecord>(this, resource, desc, view,
                                                                                L"DepthStencilView");
}

}  // namespace tevra
