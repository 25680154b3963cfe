#pragma once
// The emulated IDirect3DDevice9Ex: one real Direct3D 11 device with its immediate context and a DXGI swap chain on
// the game's focus window, and the whole Direct3D 9 state in one record. Setters store state; the draw path turns
// it into Direct3D 11 calls. Every method enters the device lock; the methods are spread over files by topic.

#include "Rendering/D3D9/Device/ConstantBufferBinding.h"
#include "Rendering/D3D9/Device/DeviceLock.h"
#include "Rendering/D3D9/Device/DeviceStateRecord.h"
#include "Rendering/D3D9/Device/InternalRef.h"
#include "Rendering/D3D9/Shaders/ShaderDeclaration.h"
#include "Rendering/D3D9/States/StateObjectCache.h"

#include <d3d11.h>
#include <d3d9.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tevra {

class ShaderManager;
class CloudDirect3DStateBlock9;
class CloudDirect3DSurface9;
class CloudDirect3DSwapChain9;
class CloudDirect3DVertexDeclaration9;
class DrawPath;

inline constexpr uint32_t MaxSwapChains = 4;
inline constexpr uint32_t ConstantBufferSlots = 13;
inline constexpr uint32_t FixedFunctionConstantsSize = 432;
inline constexpr uint32_t ColorFillBufferSize = 48;
inline constexpr uint32_t PresentBufferSize = 16;
inline constexpr uint32_t UserPointerBufferSize = 0x400000;

// What creation needs besides the presentation parameters.
struct DeviceCreation {
    IDirect3D9* parent;
    UINT adapter;
    D3DDEVTYPE deviceType;
    HWND focusWindow;
    DWORD behaviorFlags;
    bool extended;
};

class CloudDirect3DDevice9 final : public IDirect3DDevice9Ex {
public:
    // Builds a device; on success out holds it with one reference, on failure out stays null.
    static HRESULT Create(const DeviceCreation& creation, D3DPRESENT_PARAMETERS* parameters,
                          CloudDirect3DDevice9** out);

    // Identity and life (DeviceLifetime.cpp)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override;
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9**) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9*) override;
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) override;
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS*) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceState(HWND) override;
    HRESULT STDMETHODCALLTYPE ResetEx(D3DPRESENT_PARAMETERS*, D3DDISPLAYMODEEX*) override;

    // Swap chains, Present, StretchRect, ColorFill and Clear (DevicePresent.cpp)
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT, D3DDISPLAYMODE*) override;
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9**) override;
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT, IDirect3DSwapChain9**) override;
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override;
    HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const RGNDATA*) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override;
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT, D3DRASTER_STATUS*) override;
    void STDMETHODCALLTYPE SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) override;
    void STDMETHODCALLTYPE GetGammaRamp(UINT, D3DGAMMARAMP*) override;
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT, IDirect3DSurface9*) override;
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*,
                                          D3DTEXTUREFILTERTYPE) override;
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9*, const RECT*, D3DCOLOR) override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override;
    HRESULT STDMETHODCALLTYPE PresentEx(const RECT*, const RECT*, HWND, const RGNDATA*, DWORD) override;

    // Surface factories (DeviceSurfaces.cpp)
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                 IDirect3DSurface9**, HANDLE*) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                        IDirect3DSurface9**, HANDLE*) override;
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**,
                                                          HANDLE*) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTargetEx(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                   IDirect3DSurface9**, HANDLE*, DWORD) override;
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurfaceEx(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**,
                                                            HANDLE*, DWORD) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurfaceEx(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                                          IDirect3DSurface9**, HANDLE*, DWORD) override;

    // Shader constants (DeviceConstants.cpp)
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT, const float*, UINT) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT, float*, UINT) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT, const int*, UINT) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT, int*, UINT) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT, const BOOL*, UINT) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT, BOOL*, UINT) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT, const float*, UINT) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT, float*, UINT) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT, const int*, UINT) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT, int*, UINT) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT, const BOOL*, UINT) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT, BOOL*, UINT) override;

    // Methods that do nothing (DeviceUnsupported.cpp)
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*) override;
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD*) override;
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*,
                                              DWORD) override;
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) override;
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) override;
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT) override;
    HRESULT STDMETHODCALLTYPE SetConvolutionMonoKernel(UINT, UINT, float*, float*) override;
    HRESULT STDMETHODCALLTYPE ComposeRects(IDirect3DSurface9*, IDirect3DSurface9*, IDirect3DVertexBuffer9*, UINT,
                                           IDirect3DVertexBuffer9*, D3DCOMPOSERECTSOP, INT, INT) override;
    HRESULT STDMETHODCALLTYPE GetGPUThreadPriority(INT*) override;
    HRESULT STDMETHODCALLTYPE SetGPUThreadPriority(INT) override;
    HRESULT STDMETHODCALLTYPE WaitForVBlank(UINT) override;
    HRESULT STDMETHODCALLTYPE CheckResourceResidency(IDirect3DResource9**, UINT32) override;
    HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT) override;
    HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT*) override;
    HRESULT STDMETHODCALLTYPE GetDisplayModeEx(UINT, D3DDISPLAYMODEEX*, D3DDISPLAYROTATION*) override;

    // Cursor, dialog mode, software processing and N-patches
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT, UINT, IDirect3DSurface9*) override;
    void STDMETHODCALLTYPE SetCursorPosition(int, int, DWORD) override;
    BOOL STDMETHODCALLTYPE ShowCursor(BOOL) override;
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(BOOL) override;
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(BOOL) override;
    BOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override;
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float) override;
    float STDMETHODCALLTYPE GetNPatchMode() override;

    // Texture, buffer and query factories
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**,
                                            HANDLE*) override;
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                                  IDirect3DVolumeTexture9**, HANDLE*) override;
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**,
                                                HANDLE*) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**,
                                                 HANDLE*) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**,
                                                HANDLE*) override;
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*) override;
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE, IDirect3DQuery9**) override;

    // Render targets and depth-stencil surface
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD, IDirect3DSurface9*) override;
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD, IDirect3DSurface9**) override;
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9*) override;
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9**) override;

    // Transforms, viewport, material, lights and clipping
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override;
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override;
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9*) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9*) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9*) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9*) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD, const D3DLIGHT9*) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD, D3DLIGHT9*) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD, BOOL) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD, BOOL*) override;
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD, const float*) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD, float*) override;
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9*) override;
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9*) override;
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT*) override;
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT*) override;

    // Render states
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE, DWORD) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE, DWORD*) override;

    // State blocks
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9**) override;
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9**) override;

    // Textures, texture stages, samplers and palettes
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD, IDirect3DBaseTexture9**) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD, IDirect3DBaseTexture9*) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override;
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD*) override;
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) override;
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT, const PALETTEENTRY*) override;
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT, PALETTEENTRY*) override;
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT) override;
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT*) override;

    // Draws
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT,
                                                     const void*, UINT) override;

    // Vertex declarations and FVF
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override;
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9*) override;
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9**) override;
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD) override;
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD*) override;

    // Shaders
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD*, IDirect3DVertexShader9**) override;
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9*) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9**) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD*, IDirect3DPixelShader9**) override;
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9*) override;
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9**) override;

    // Streams and indices
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override;
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT, UINT) override;
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT, UINT*) override;
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9*) override;
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9**) override;

    // An emulated object that the game holds keeps the device alive through these (see D3D9Object).
    void HoldForObject() { ++objectHolds; }
    // True when that was the last thing holding the device; the caller then frees it with FinalRelease.
    bool ReleaseObjectHold();
    // Tears the device down under its lock and frees it.
    void FinalRelease();

    DeviceLock& Lock() { return lock; }
    ID3D11Device* D3D11Device() const { return device.Get(); }
    ID3D11DeviceContext* Context() const { return context.Get(); }
    DeviceStateRecord& State() { return state; }
    bool IsExtended() const { return extended; }
    CloudDirect3DSwapChain9* ImplicitSwapChain() const { return swapChains[0].Get(); }

    // The Direct3D 11 state objects of the current descriptions, and of the fixed ones of the internal draws.
    BlendStateCache& BlendStates() { return *blendStates; }
    DepthStencilStateCache& DepthStencilStates() { return *depthStencilStates; }
    RasterizerStateCache& RasterizerStates() { return *rasterizerStates; }
    SamplerStateCache& SamplerStates() { return *samplerStates; }

    // Draws source into destination over the destination rectangle (right, bottom, left, top in pixels), reading
    // the source rectangle (maxU, maxV, minU, minV); the context's state is put back afterwards.
    void PresentBlit(ID3D11ShaderResourceView* source, ID3D11RenderTargetView* destination, const float sourceRect[4],
                     const float destinationRect[4]);
    // The same from a surface, resolved first when it is multisampled; false when it cannot be sampled.
    bool BlitSurface(CloudDirect3DSurface9* source, ID3D11RenderTargetView* destination, const float sourceRect[4],
                     const float destinationRect[4]);

    // Makes the next draw bind its texture views again: an internal draw's target may have made Direct3D 11 drop one.
    void ForgetBoundViews();
    // Tells the draws that stream 0 or the index buffer holds the device's own binding again, not a user-pointer one.
    void ForgetBorrowedBindings(bool stream0, bool indices);
    // Uploads the changed shader constants of the stages that run a game shader (at draw time).
    void UploadShaderConstants(bool vertexShaderSet, bool vertexIndirect, bool pixelShaderSet, bool pixelIndirect);
    // Rewrites b3 when a value in it changed (at draw time).
    void RefillShaderGlobals();

private:
    CloudDirect3DDevice9();
    ~CloudDirect3DDevice9();
    CloudDirect3DDevice9(const CloudDirect3DDevice9&) = delete;
    CloudDirect3DDevice9& operator=(const CloudDirect3DDevice9&) = delete;

    HRESULT Initialize(const DeviceCreation& creation, D3DPRESENT_PARAMETERS* parameters);
    void Teardown();
    HRESULT CreateBuffers();
    // The view to sample surface through: its own, or that of a single-sample copy when it is multisampled.
    ID3D11ShaderResourceView* SourceView(CloudDirect3DSurface9* surface);
    // Draws the colour-fill rectangle of constants (the layout of the colour-fill buffer) into target and depth (or
    // none) with the depth-stencil state and reference and the blend state (null: no blending, every channel);
    // false when there is no shader to draw with. The context's state is put back afterwards.
    bool DrawFill(ID3D11RenderTargetView* target, ID3D11DepthStencilView* depth, ID3D11DepthStencilState* depthState,
                  UINT stencilReference, ID3D11BlendState* blend, const float* constants,
                  const D3D11_VIEWPORT& viewport);
    // Clear as one draw into the game's colour target and depth-stencil surface together; false when a draw cannot
    // write exactly what the views' own clears write.
    bool ClearInOnePass(DWORD flags, D3DCOLOR color, float z, DWORD stencil);

    // Members shared with the drawing half of the device.
public:
    uint32_t gameReferences = 1;
    uint32_t objectHolds = 0;
    Microsoft::WRL::ComPtr<IDirect3D9> parent;
    D3DDEVICE_CREATION_PARAMETERS creationParameters{};
    D3DGAMMARAMP gammaRamps[MaxSwapChains]{};
    std::array<InternalRef<CloudDirect3DSwapChain9>, MaxSwapChains> swapChains;
    uint32_t swapChainCount = 0;
    DeviceStateRecord state;
    InternalRef<CloudDirect3DStateBlock9> recordingStateBlock;
    bool autoDepthStencil = false;
    InternalRef<CloudDirect3DSurface9> autoDepthStencilSurface;
    // By the whole FVF code, texture-size bits included.
    std::unordered_map<uint32_t, InternalRef<CloudDirect3DVertexDeclaration9>> fvfDeclarations;
    // The fixed pixel stage behind a game vertex shader, without and with a texture (ShaderObjects/GameShaders.cpp).
    std::array<InternalRef<CloudDirect3DPixelShader9>, 2> fixedPixelStages;
    // The fixed vertex stage's outputs for a game pixel shader's variant lookup, kept so that a draw allocates nothing.
    std::vector<ShaderDeclaration> fixedVertexOutputs;
    uint32_t fixedFunctionVertexKey = 0;
    uint32_t fixedFunctionPixelKey = 0;
    bool extended = false;
    DeviceLock lock;
    Microsoft::WRL::ComPtr<ID3D11Device> device;
    Microsoft::WRL::ComPtr<ID3D11DeviceContext> context;
    std::unique_ptr<BlendStateCache> blendStates;
    std::unique_ptr<DepthStencilStateCache> depthStencilStates;
    std::unique_ptr<RasterizerStateCache> rasterizerStates;
    std::unique_ptr<SamplerStateCache> samplerStates;
    uint8_t fixedFunctionConstants[FixedFunctionConstantsSize]{};
    std::array<std::shared_ptr<ConstantBufferBinding>, ConstantBufferSlots> vertexConstantBuffers;
    std::array<std::shared_ptr<ConstantBufferBinding>, ConstantBufferSlots> pixelConstantBuffers;
    Microsoft::WRL::ComPtr<ID3D11Buffer> colorFillBuffer;
    Microsoft::WRL::ComPtr<ID3D11Buffer> presentBuffer;
    Microsoft::WRL::ComPtr<ID3D11Buffer> shaderGlobalsBuffer;
    Microsoft::WRL::ComPtr<ID3D11Buffer> userPointerVertexBuffer;
    Microsoft::WRL::ComPtr<ID3D11Buffer> userPointerIndexBuffer;
    // The draw half's own objects, made on the first draw (Draw/DrawPath.h).
    std::unique_ptr<DrawPath, void (*)(DrawPath*)> drawPath{nullptr, nullptr};
    D3D_FEATURE_LEVEL featureLevel = D3D_FEATURE_LEVEL_11_0;
    std::unique_ptr<ShaderManager> shaderManager;
    // The single-sample copy that a multisampled back buffer or StretchRect source is resolved into before it is
    // sampled, kept for the next frame.
    Microsoft::WRL::ComPtr<ID3D11Texture2D> resolveTexture;
    Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> resolveView;
};

}  // namespace tevra
