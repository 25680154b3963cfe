#pragma once
// The game's ID3D11Device. No real device exists on this side: each creation method builds a proxy with its side
// data, gives it a handle and writes one creation record for the renderer, which makes the real object; capability
// questions are answered from the canned adapter record. Creation never fails towards the game except where the
// object could not be made or its record could not travel (E_OUTOFMEMORY, null output).
//
// The device and its immediate context live and die together. Each answers its own reference count, as a game
// counts them, but the head's count of the device is what keeps both: the device's references and the context's
// (which the context adds there too). Once it falls to 0 the device and the context end, so neither is freed while
// the game holds the other. A swap chain, a deferred context and a DXGI device that the game holds keep the device
// alive as well.

#include "Rendering/DXGI/DXGIDevice1Proxy.h"
#include "Rendering/ProxyObjects/CloudComProxy.h"

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>

namespace tevra {

class D3D11DeviceContextProxy;

class D3D11DeviceProxyData final : public CloudProxyData {
public:
    bool OnReply(const ProxyReply&) override { return RefuseProxyReply(L"D3D11DeviceProxyData"); }

    // The immediate context, owned by the device and ended at its final release; null when it could not be made.
    D3D11DeviceContextProxy* immediateContext = nullptr;
    std::unique_ptr<DXGIDevice1Proxy> dxgiDevice;  // null when it could not be made
};

class D3D11DeviceProxy final : public CloudTableProxy<D3D11DeviceProxy, CloudProxyType::Device, ID3D11Device> {
public:
    // A new device in the table with its side data, DXGI device and immediate context, holding the first reference;
    // null (reported where the table is exhausted) when any of them could not be made.
    static Microsoft::WRL::ComPtr<D3D11DeviceProxy> Create();

    explicit D3D11DeviceProxy(std::unique_ptr<D3D11DeviceProxyData> sideData);

    D3D11DeviceProxyData* Data() const { return static_cast<D3D11DeviceProxyData*>(data.get()); }
    // The immediate context; the caller takes a reference (which counts on this device) if it keeps it.
    D3D11DeviceContextProxy* ImmediateContext() const;

private:
    // The device's own count as the game sees it: what keeps it, less what its immediate context holds.
    static ULONG OwnCount(int32_t kept, const D3D11DeviceContextProxy* context);

public:
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT QueryOtherInterface(REFIID interfaceId, void** object);

    // Resources (D3D11DeviceResources.cpp).
    HRESULT STDMETHODCALLTYPE CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                           ID3D11Buffer** buffer) override;
    HRESULT STDMETHODCALLTYPE CreateTexture1D(const D3D11_TEXTURE1D_DESC* desc,
                                              const D3D11_SUBRESOURCE_DATA* initialData,
                                              ID3D11Texture1D** texture) override;
    HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                                              const D3D11_SUBRESOURCE_DATA* initialData,
                                              ID3D11Texture2D** texture) override;
    HRESULT STDMETHODCALLTYPE CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc,
                                              const D3D11_SUBRESOURCE_DATA* initialData,
                                              ID3D11Texture3D** texture) override;

    // Views (D3D11DeviceViews.cpp).
    HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Resource* resource,
                                                       const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                                       ID3D11ShaderResourceView** view) override;
    HRESULT STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D11Resource* resource,
                                                        const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                                        ID3D11UnorderedAccessView** view) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Resource* resource,
                                                     const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                                     ID3D11RenderTargetView** view) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Resource* resource,
                                                     const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                                     ID3D11DepthStencilView** view) override;

    // Shaders and input layouts (D3D11DeviceShaders.cpp).
    HRESULT STDMETHODCALLTYPE CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT numElements,
                                                const void* bytecode, SIZE_T bytecodeLength,
                                                ID3D11InputLayout** layout) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const void* bytecode, SIZE_T bytecodeLength,
                                                 ID3D11ClassLinkage* classLinkage,
                                                 ID3D11VertexShader** shader) override;
    HRESULT STDMETHODCALLTYPE CreateGeometryShader(const void* bytecode, SIZE_T bytecodeLength,
                                                   ID3D11ClassLinkage* classLinkage,
                                                   ID3D11GeometryShader** shader) override;
    HRESULT STDMETHODCALLTYPE CreateGeometryShaderWithStreamOutput(const void* bytecode, SIZE_T bytecodeLength,
                                                                   const D3D11_SO_DECLARATION_ENTRY* entries,
                                                                   UINT numEntries, const UINT* bufferStrides,
                                                                   UINT numStrides, UINT rasterizedStream,
                                                                   ID3D11ClassLinkage* classLinkage,
                                                                   ID3D11GeometryShader** shader) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const void* bytecode, SIZE_T bytecodeLength,
                                                ID3D11ClassLinkage* classLinkage, ID3D11PixelShader** shader) override;
    HRESULT STDMETHODCALLTYPE CreateHullShader(const void* bytecode, SIZE_T bytecodeLength,
                                               ID3D11ClassLinkage* classLinkage, ID3D11HullShader** shader) override;
    HRESULT STDMETHODCALLTYPE CreateDomainShader(const void* bytecode, SIZE_T bytecodeLength,
                                                 ID3D11ClassLinkage* classLinkage,
                                                 ID3D11DomainShader** shader) override;
    HRESULT STDMETHODCALLTYPE CreateComputeShader(const void* bytecode, SIZE_T bytecodeLength,
                                                  ID3D11ClassLinkage* classLinkage,
                                                  ID3D11ComputeShader** shader) override;
    HRESULT STDMETHODCALLTYPE CreateClassLinkage(ID3D11ClassLinkage** linkage) override;

    // States, queries and contexts (D3D11DeviceStates.cpp).
    HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc,
                                                      ID3D11DepthStencilState** state) override;
    HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc,
                                                    ID3D11RasterizerState** state) override;
    HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) override;
    HRESULT STDMETHODCALLTYPE CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) override;
    HRESULT STDMETHODCALLTYPE CreatePredicate(const D3D11_QUERY_DESC* desc, ID3D11Predicate** predicate) override;
    HRESULT STDMETHODCALLTYPE CreateCounter(const D3D11_COUNTER_DESC* desc, ID3D11Counter** counter) override;
    HRESULT STDMETHODCALLTYPE CreateDeferredContext(UINT flags, ID3D11DeviceContext** context) override;
    HRESULT STDMETHODCALLTYPE OpenSharedResource(HANDLE resource, REFIID interfaceId, void** object) override;

    // Answers from the canned adapter and the rest (D3D11DeviceProxy.cpp).
    HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT format, UINT* support) override;
    HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount,
                                                            UINT* levels) override;
    void STDMETHODCALLTYPE CheckCounterInfo(D3D11_COUNTER_INFO* info) override;
    HRESULT STDMETHODCALLTYPE CheckCounter(const D3D11_COUNTER_DESC* desc, D3D11_COUNTER_TYPE* type, UINT* count,
                                           LPSTR name, UINT* nameLength, LPSTR units, UINT* unitsLength,
                                           LPSTR description, UINT* descriptionLength) override;
    HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D11_FEATURE feature, void* data, UINT dataSize) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* dataSize, void* data) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT dataSize, const void* data) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* data) override;
    D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() override;
    UINT STDMETHODCALLTYPE GetCreationFlags() override;
    HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override;
    void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** context) override;
    HRESULT STDMETHODCALLTYPE SetExceptionMode(UINT flags) override;
    UINT STDMETHODCALLTYPE GetExceptionMode() override;
};
static_assert(sizeof(D3D11DeviceProxy) == CloudProxyHeadSize);

// The device proxy that the game handed in; null for anything else and for a released proxy.
D3D11DeviceProxy* DeviceProxyOf(const void* device);

}  // namespace tevra
