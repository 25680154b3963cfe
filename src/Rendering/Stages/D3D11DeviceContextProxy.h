/*
 * Presents one ID3D11DeviceContext type to the game for both kinds of context, with the state
 * behind it held in a D3D11DeviceContextProxyData that Data() returns. The methods for contents
 * and command lists branch on that data's immediate flag and stamp ContextHandle() into what they
 * record, so a renderer sees the same handle from either kind. Map has to precede Unmap, which
 * sends what was written in between. FinishCommandList turns a context's records into a list, and
 * ExecuteCommandList replays a list or copies it into another recording; after an execution the
 * pipeline shadow no longer counts as known.
 */
#pragma once
// The game's ID3D11DeviceContext. The immediate context lives in the handle table and records each call into the
// process's command buffer; a deferred context lives in global memory, carries the immediate context's handle and
// records the same bytes into its own record list until the list is executed. Both keep the pipeline shadow that
// filters binds that change nothing and answers every getter.
//
// The immediate context answers its own reference count and adds each reference on its device as well: the two die
// together, once neither is held, at the device's final release, which calls DestroyImmediate. A deferred context holds
// a reference on its device and is freed at its own final release. The methods are spread over files by topic: state,
// work, contents, queries and command lists.

#include "Rendering/ProxyObjects/CloudComProxy.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>

namespace tevra {

// Only declared here, so that users of the proxy do not depend on the layout of its state. A
// source file that touches a member, or destroys the unique_ptr taken by the constructor, needs
// the full definition from D3D11DeviceContextProxyData.h.
class D3D11DeviceContextProxyData;

// The class passes itself to its base as a template argument, so the base can reach its
// non-virtual methods through the concrete type. It declares no data members: the object must stay
// the size of the proxy head, and new state belongs in the side data.
class D3D11DeviceContextProxy final : public CloudTableProxy<D3D11DeviceContextProxy, CloudProxyType::DeviceContext,
                                                             ID3D11DeviceContext, ID3D11DeviceChild> {
public:
    // The immediate context of device, placed in the handle table with a count of 0; null when the table or memory is
    // exhausted. The device owns it and ends it with DestroyImmediate.
    static D3D11DeviceContextProxy* CreateImmediate(ID3D11Device* device);
    // A deferred context of device whose records name the immediate context's handle; null when memory ran out.
    static Microsoft::WRL::ComPtr<ID3D11DeviceContext> CreateDeferred(ID3D11Device* device, uint32_t immediateHandle);
    // The device's final release: the immediate context's side data goes and its index waits for the announcement.
    void DestroyImmediate();

    // Deferred contexts are made in global memory; the immediate context is constructed in its table element.
    static void* operator new(size_t size) noexcept { return GlobalAlloc(GMEM_FIXED, size); }
    // Pairs with the GlobalAlloc in operator new and is therefore right for deferred contexts
    // only. The immediate context's storage is part of the handle table, so a delete expression on
    // it would pass GlobalFree a pointer that GlobalAlloc never returned. Because operator new is
    // noexcept, a failed allocation makes the new expression yield null without running the
    // constructor.
    static void operator delete(void* object) noexcept
    {
        if (object) GlobalFree(object);
    }

    // Takes ownership of the side data. Data() hands out a reference and not a pointer, so a
    // context must not be put to use without it.
    explicit D3D11DeviceContextProxy(std::unique_ptr<D3D11DeviceContextProxyData> sideData);

    // Must stay in step with Release. On the immediate context each reference is also one on the
    // device, so a reference added here and not given back there would keep the device from ever
    // reaching its final release.
    ULONG STDMETHODCALLTYPE AddRef() override;
    // A result of 0 from the immediate context does not mean that the object is gone: while the
    // device is still held, the context stays in its table element and can be handed out again.
    // Only a deferred context ends here.
    ULONG STDMETHODCALLTYPE Release() override;
    // Neither virtual nor part of the COM interface: it is found through the concrete type, so its
    // name and signature have to stay as callers of that type expect them.
    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);

    // By COM convention the device comes back with a reference added, which the caller has to
    // release.
    void STDMETHODCALLTYPE GetDevice(ID3D11Device** device) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* size, void* bytes) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT size, const void* bytes) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* object) override;

    // As with the other slot-range binds, element i goes to slot startSlot + i: startSlot 2 with
    // numBuffers 3 touches slots 2, 3 and 4 and leaves the rest bound as they were. A null element
    // empties its slot. The vtable order comes from d3d11.h, so the order of declarations here is
    // free, but each signature must match the interface or override fails to compile.
    void STDMETHODCALLTYPE VSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE PSSetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    // A null shader switches the stage off and is a valid bind, not an error. The class instances
    // belong to the bind as well, so two calls with the same shader but different instances are
    // not the same state.
    void STDMETHODCALLTYPE PSSetShader(ID3D11PixelShader* pPixelShader, ID3D11ClassInstance* const* ppClassInstances,
                                       UINT numClassInstances) override;
    void STDMETHODCALLTYPE PSSetSamplers(UINT startSlot, UINT numSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    void STDMETHODCALLTYPE VSSetShader(ID3D11VertexShader* pVertexShader, ID3D11ClassInstance* const* ppClassInstances,
                                       UINT numClassInstances) override;
    // baseVertexLocation is signed and is added to each index after it is read: index 5 with a
    // base of -2 fetches vertex 3. It must not pass through an unsigned type that is later
    // widened.
    void STDMETHODCALLTYPE DrawIndexed(UINT indexCount, UINT startIndexLocation, INT baseVertexLocation) override;
    void STDMETHODCALLTYPE Draw(UINT vertexCount, UINT startVertexLocation) override;
    // Hands out memory of this process, never the renderer's: a resource's shadow, its
    // write-watched region, or a block owned by a deferred context. On the immediate context a
    // read waits for the renderer first, and so does a write to a 2D staging texture.
    // pMappedResource is filled only on success, and a resource that is neither a buffer nor a 2D
    // or 3D texture gives E_INVALIDARG.
    HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* pResource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                                  D3D11_MAPPED_SUBRESOURCE* pMappedResource) override;
    // Turns the finished map into a record. Without an open map it does nothing, and on the
    // immediate context a map for reading is closed without sending anything. The pointer from Map
    // must not be written afterwards, since those bytes would miss the record.
    void STDMETHODCALLTYPE Unmap(ID3D11Resource* pResource, UINT subresource) override;
    void STDMETHODCALLTYPE PSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE IASetInputLayout(ID3D11InputLayout* pInputLayout) override;
    // The three arrays run in parallel: element i of each describes slot startSlot + i. A change
    // of stride or offset alone is a change of state, even when the buffer stays the same.
    void STDMETHODCALLTYPE IASetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer* const* ppVertexBuffers,
                                              const UINT* pStrides, const UINT* pOffsets) override;
    // The offset counts bytes, not indices: with DXGI_FORMAT_R16_UINT an offset of 6 skips three
    // indices, and DrawIndexed's startIndexLocation is counted from there.
    void STDMETHODCALLTYPE IASetIndexBuffer(ID3D11Buffer* pIndexBuffer, DXGI_FORMAT format, UINT offset) override;
    // The index count is per instance: 36 indices and 10 instances process 360.
    // startInstanceLocation shifts the fetch of per-instance vertex data but is not added to
    // SV_InstanceID.
    void STDMETHODCALLTYPE DrawIndexedInstanced(UINT indexCountPerInstance, UINT instanceCount, UINT startIndexLocation,
                                                INT baseVertexLocation, UINT startInstanceLocation) override;
    void STDMETHODCALLTYPE DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount, UINT startVertexLocation,
                                         UINT startInstanceLocation) override;
    void STDMETHODCALLTYPE GSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE GSSetShader(ID3D11GeometryShader* pShader, ID3D11ClassInstance* const* ppClassInstances,
                                       UINT numClassInstances) override;
    void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override;
    void STDMETHODCALLTYPE VSSetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    void STDMETHODCALLTYPE VSSetSamplers(UINT startSlot, UINT numSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    // Event and timestamp queries have no beginning and are issued by End alone, so a missing
    // Begin is no sign of misuse for them.
    void STDMETHODCALLTYPE Begin(ID3D11Asynchronous* pAsync) override;
    void STDMETHODCALLTYPE End(ID3D11Asynchronous* pAsync) override;
    // An answer that is not ready yet is S_FALSE, which SUCCEEDED accepts; callers and wrappers
    // have to compare with S_OK before they use pData.
    HRESULT STDMETHODCALLTYPE GetData(ID3D11Asynchronous* pAsync, void* pData, UINT dataSize,
                                      UINT getDataFlags) override;
    // A null predicate lifts predication, so that later draws run unconditionally.
    void STDMETHODCALLTYPE SetPredication(ID3D11Predicate* pPredicate, WINBOOL predicateValue) override;
    void STDMETHODCALLTYPE GSSetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    void STDMETHODCALLTYPE GSSetSamplers(UINT startSlot, UINT numSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    // Unlike the slot-range binds, this replaces the whole set: two views fill slots 0 and 1 and
    // empty slots 2 to 7. D3D11 also drops a resource from shader inputs when it becomes an
    // output, so one call can change state in other stages.
    void STDMETHODCALLTYPE OMSetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* ppRenderTargetViews,
                                              ID3D11DepthStencilView* pDepthStencilView) override;
    // Views of both kinds share one range of output slots, with the unordered ones starting at or
    // after numRTVs. numRTVs and numUAVs can also hold the D3D11_KEEP constants, which leave that
    // half as bound; test for them before using either as an array length, because each is
    // 0xffffffff.
    void STDMETHODCALLTYPE OMSetRenderTargetsAndUnorderedAccessViews(
        UINT numRTVs, ID3D11RenderTargetView* const* ppRenderTargetViews, ID3D11DepthStencilView* pDepthStencilView,
        UINT uAVStartSlot, UINT numUAVs, ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
        const UINT* pUAVInitialCounts) override;
    // Null has a meaning for both pointers: a null state selects the default blend state, and a
    // null blendFactor stands for 1, 1, 1, 1.
    void STDMETHODCALLTYPE OMSetBlendState(ID3D11BlendState* pBlendState, const FLOAT blendFactor[4],
                                           UINT sampleMask) override;
    void STDMETHODCALLTYPE OMSetDepthStencilState(ID3D11DepthStencilState* pDepthStencilState,
                                                  UINT stencilRef) override;
    // Replaces all stream-output targets at once. An offset of -1 appends behind what was last
    // written to that buffer, so such a bind cannot be reduced to a fixed position.
    void STDMETHODCALLTYPE SOSetTargets(UINT numBuffers, ID3D11Buffer* const* ppSOTargets,
                                        const UINT* pOffsets) override;
    void STDMETHODCALLTYPE DrawAuto() override;
    // The counts are read from the buffer when the draw runs, so they are not known from the
    // arguments. One argument set is five 32-bit values, so an offset of 20 selects the second of
    // a packed array.
    void STDMETHODCALLTYPE DrawIndexedInstancedIndirect(ID3D11Buffer* pBufferForArgs,
                                                        UINT alignedByteOffsetForArgs) override;
    void STDMETHODCALLTYPE DrawInstancedIndirect(ID3D11Buffer* pBufferForArgs, UINT alignedByteOffsetForArgs) override;
    void STDMETHODCALLTYPE Dispatch(UINT threadGroupCountX, UINT threadGroupCountY, UINT threadGroupCountZ) override;
    void STDMETHODCALLTYPE DispatchIndirect(ID3D11Buffer* pBufferForArgs, UINT alignedByteOffsetForArgs) override;
    void STDMETHODCALLTYPE RSSetState(ID3D11RasterizerState* pRasterizerState) override;
    // Viewports are set as a whole: those beyond numViewports are disabled rather than kept.
    // Scissor rectangles follow the same rule.
    void STDMETHODCALLTYPE RSSetViewports(UINT numViewports, const D3D11_VIEWPORT* pViewports) override;
    void STDMETHODCALLTYPE RSSetScissorRects(UINT numRects, const D3D11_RECT* pRects) override;
    // The box's right, bottom and back are exclusive: left 4 and right 12 copy 8 texels. A null
    // box takes the whole source subresource, while an empty one copies nothing.
    void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* pDstResource, UINT dstSubresource, UINT dstX,
                                                 UINT dstY, UINT dstZ, ID3D11Resource* pSrcResource,
                                                 UINT srcSubresource, const D3D11_BOX* pSrcBox) override;
    void STDMETHODCALLTYPE CopyResource(ID3D11Resource* pDstResource, ID3D11Resource* pSrcResource) override;
    // For a buffer only the box's left and right count, in bytes: 16 and 48 update 32 bytes from
    // offset 16. There is no result to report failure, so a box outside the resource simply
    // records nothing. The caller may reuse pSrcData once the call returns, which means the bytes
    // must be in the record by then.
    void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource* pDstResource, UINT dstSubresource,
                                             const D3D11_BOX* pDstBox, const void* pSrcData, UINT srcRowPitch,
                                             UINT srcDepthPitch) override;
    void STDMETHODCALLTYPE CopyStructureCount(ID3D11Buffer* pDstBuffer, UINT dstAlignedByteOffset,
                                              ID3D11UnorderedAccessView* pSrcView) override;
    void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11RenderTargetView* pRenderTargetView,
                                                 const FLOAT colorRGBA[4]) override;
    void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* pUnorderedAccessView,
                                                        const UINT values[4]) override;
    void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* pUnorderedAccessView,
                                                         const FLOAT values[4]) override;
    void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DepthStencilView* pDepthStencilView, UINT clearFlags,
                                                 FLOAT depth, UINT8 stencil) override;
    void STDMETHODCALLTYPE GenerateMips(ID3D11ShaderResourceView* pShaderResourceView) override;
    void STDMETHODCALLTYPE SetResourceMinLOD(ID3D11Resource* pResource, FLOAT minLOD) override;
    FLOAT STDMETHODCALLTYPE GetResourceMinLOD(ID3D11Resource* pResource) override;
    void STDMETHODCALLTYPE ResolveSubresource(ID3D11Resource* pDstResource, UINT dstSubresource,
                                              ID3D11Resource* pSrcResource, UINT srcSubresource,
                                              DXGI_FORMAT format) override;
    // The immediate context replays the list at once, while a deferred one appends a copy of its
    // records to its own. Either way the shadow is marked unknown, since filtering binds against
    // the state from before the list could drop one that is needed. An object that is not one of
    // this device's lists is reported and ignored.
    void STDMETHODCALLTYPE ExecuteCommandList(ID3D11CommandList* pCommandList, WINBOOL restoreContextState) override;
    void STDMETHODCALLTYPE HSSetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    void STDMETHODCALLTYPE HSSetShader(ID3D11HullShader* pHullShader, ID3D11ClassInstance* const* ppClassInstances,
                                       UINT numClassInstances) override;
    void STDMETHODCALLTYPE HSSetSamplers(UINT startSlot, UINT numSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    void STDMETHODCALLTYPE HSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE DSSetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    void STDMETHODCALLTYPE DSSetShader(ID3D11DomainShader* pDomainShader, ID3D11ClassInstance* const* ppClassInstances,
                                       UINT numClassInstances) override;
    void STDMETHODCALLTYPE DSSetSamplers(UINT startSlot, UINT numSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    void STDMETHODCALLTYPE DSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    void STDMETHODCALLTYPE CSSetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView* const* ppShaderResourceViews) override;
    // An initial count of -1 keeps the hidden counter of an append or counter view, so binding the
    // same view again with another count still has an effect.
    void STDMETHODCALLTYPE CSSetUnorderedAccessViews(UINT startSlot, UINT numUAVs,
                                                     ID3D11UnorderedAccessView* const* ppUnorderedAccessViews,
                                                     const UINT* pUAVInitialCounts) override;
    void STDMETHODCALLTYPE CSSetShader(ID3D11ComputeShader* pComputeShader,
                                       ID3D11ClassInstance* const* ppClassInstances, UINT numClassInstances) override;
    void STDMETHODCALLTYPE CSSetSamplers(UINT startSlot, UINT numSamplers,
                                         ID3D11SamplerState* const* ppSamplers) override;
    void STDMETHODCALLTYPE CSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer* const* ppConstantBuffers) override;
    // Getters for bound objects return each non-null pointer with a reference added, and the
    // caller must release it. Empty slots come back as null.
    void STDMETHODCALLTYPE VSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE PSGetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    // pNumClassInstances works both ways: it holds the capacity of the array on entry and the
    // number of instances on return.
    void STDMETHODCALLTYPE PSGetShader(ID3D11PixelShader** ppPixelShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE PSGetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE VSGetShader(ID3D11VertexShader** ppVertexShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE PSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE IAGetInputLayout(ID3D11InputLayout** ppInputLayout) override;
    void STDMETHODCALLTYPE IAGetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D11Buffer** ppVertexBuffers,
                                              UINT* pStrides, UINT* pOffsets) override;
    void STDMETHODCALLTYPE IAGetIndexBuffer(ID3D11Buffer** pIndexBuffer, DXGI_FORMAT* format, UINT* offset) override;
    void STDMETHODCALLTYPE GSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE GSGetShader(ID3D11GeometryShader** ppGeometryShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* pTopology) override;
    void STDMETHODCALLTYPE VSGetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE VSGetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE GetPredication(ID3D11Predicate** ppPredicate, WINBOOL* pPredicateValue) override;
    void STDMETHODCALLTYPE GSGetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE GSGetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE OMGetRenderTargets(UINT numViews, ID3D11RenderTargetView** ppRenderTargetViews,
                                              ID3D11DepthStencilView** ppDepthStencilView) override;
    void STDMETHODCALLTYPE OMGetRenderTargetsAndUnorderedAccessViews(
        UINT numRTVs, ID3D11RenderTargetView** ppRenderTargetViews, ID3D11DepthStencilView** ppDepthStencilView,
        UINT uAVStartSlot, UINT numUAVs, ID3D11UnorderedAccessView** ppUnorderedAccessViews) override;
    void STDMETHODCALLTYPE OMGetBlendState(ID3D11BlendState** ppBlendState, FLOAT blendFactor[4],
                                           UINT* pSampleMask) override;
    void STDMETHODCALLTYPE OMGetDepthStencilState(ID3D11DepthStencilState** ppDepthStencilState,
                                                  UINT* pStencilRef) override;
    void STDMETHODCALLTYPE SOGetTargets(UINT numBuffers, ID3D11Buffer** ppSOTargets) override;
    void STDMETHODCALLTYPE RSGetState(ID3D11RasterizerState** ppRasterizerState) override;
    // The count is the array's capacity on entry and the number of viewports on return; with a
    // null array only the number is returned, which lets a caller size the array first.
    void STDMETHODCALLTYPE RSGetViewports(UINT* pNumViewports, D3D11_VIEWPORT* pViewports) override;
    void STDMETHODCALLTYPE RSGetScissorRects(UINT* pNumRects, D3D11_RECT* pRects) override;
    void STDMETHODCALLTYPE HSGetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE HSGetShader(ID3D11HullShader** ppHullShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE HSGetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE HSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE DSGetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE DSGetShader(ID3D11DomainShader** ppDomainShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE DSGetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE DSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE CSGetShaderResources(UINT startSlot, UINT numViews,
                                                ID3D11ShaderResourceView** ppShaderResourceViews) override;
    void STDMETHODCALLTYPE CSGetUnorderedAccessViews(UINT startSlot, UINT numUAVs,
                                                     ID3D11UnorderedAccessView** ppUnorderedAccessViews) override;
    void STDMETHODCALLTYPE CSGetShader(ID3D11ComputeShader** ppComputeShader, ID3D11ClassInstance** ppClassInstances,
                                       UINT* pNumClassInstances) override;
    void STDMETHODCALLTYPE CSGetSamplers(UINT startSlot, UINT numSamplers, ID3D11SamplerState** ppSamplers) override;
    void STDMETHODCALLTYPE CSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                ID3D11Buffer** ppConstantBuffers) override;
    void STDMETHODCALLTYPE ClearState() override;
    void STDMETHODCALLTYPE Flush() override;
    D3D11_DEVICE_CONTEXT_TYPE STDMETHODCALLTYPE GetType() override;
    UINT STDMETHODCALLTYPE GetContextFlags() override;
    // The output is set to null before anything can fail, and on success the caller owns the one
    // reference that Detach passes on. A deferred context then forgets its shadow, so the next
    // recording sets its state afresh.
    HRESULT STDMETHODCALLTYPE FinishCommandList(WINBOOL restoreDeferredContextState,
                                                ID3D11CommandList** ppCommandList) override;

    // Const only with regard to the proxy: the side data it returns can be changed. For the
    // immediate context the reference is no longer valid after DestroyImmediate.
    D3D11DeviceContextProxyData& Data() const;
    // The context handle that records carry: the immediate context's index for both kinds.
    uint32_t ContextHandle() const { return handle & ProxyHandleIndexBits; }

private:
    bool EndedWithDevice() const;
};
// The immediate context is built inside a table element, so the object may not outgrow the head. A
// data member or a further base with its own vtable pointer would break the build here instead of
// running into the neighbouring element.
static_assert(sizeof(D3D11DeviceContextProxy) == CloudProxyHeadSize);

}  // namespace tevra
