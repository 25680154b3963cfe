#pragma once
// Every piece of Direct3D 9 state of one emulated device, in fixed-size storage, so that no setter allocates in
// the steady state. Setters store state here; the draw path turns it into Direct3D 11 calls; state blocks capture
// and apply parts of it. Object fields are internal references, dropped when the record goes.

#include "Rendering/D3D9/Device/InternalRef.h"
#include "Rendering/D3D9/Device/PaletteStore.h"

#include <d3d11.h>
#include <d3d9.h>

#include <array>
#include <cstdint>
#include <unordered_map>

namespace tevra {

class CloudDirect3DBaseTexture9;
class CloudDirect3DIndexBuffer9;
class CloudDirect3DPixelShader9;
class CloudDirect3DSurface9;
class CloudDirect3DVertexBuffer9;
class CloudDirect3DVertexDeclaration9;
class CloudDirect3DVertexShader9;

inline constexpr uint32_t MaxRenderTargets = 4;
inline constexpr uint32_t MaxStreams = 16;
inline constexpr uint32_t MaxSamplers = 16;
inline constexpr uint32_t MaxTextureStages = 16;
inline constexpr uint32_t TextureStageStateCount = 18;
inline constexpr uint32_t VertexFloatRegisters = 256;
// What the caps announce; the registers past the 256 kept read as zero.
inline constexpr uint32_t AnnouncedVertexFloatRegisters = 8192;
inline constexpr uint32_t PixelFloatRegisters = 224;
inline constexpr uint32_t IntegerRegisters = 16;
inline constexpr uint32_t BooleanRegisters = 16;
inline constexpr uint32_t TransformCount = 512;
inline constexpr uint32_t MaxLights = 8;
inline constexpr uint32_t MaxClipPlanes = 8;

// The 32 bytes of b3 that converted shaders read beside their registers; a shader interface, so the layout is fixed.
struct ShaderGlobalsConvert {
    float fogColor[4];
    float pixelOffsets[2];
    float alphaRef;
    float unused;
};
static_assert(sizeof(ShaderGlobalsConvert) == 32);

struct ShaderConstantRegisters {
    uint32_t floatDirtyGroups = 0;  // bit g for registers 32g to 32g + 31
    bool integerDirty = false;
    bool booleanDirty = false;
    std::array<std::array<int32_t, 4>, IntegerRegisters> integers{};
    std::array<uint32_t, BooleanRegisters> booleans{};
};

struct DeviceStateRecord {
    // Blending
    D3D11_BLEND_DESC blend{};
    uint32_t separateAlphaBlendEnable = 0;
    float blendFactor[4]{};
    bool blendDirty = false;

    // Alpha test and shader globals
    uint32_t alphaTestEnable = 0;
    uint32_t alphaRef = 0;
    uint32_t alphaFunc = 0;
    bool shaderGlobalsDirty = false;
    uint32_t srgbWriteEnable = 0;

    // Depth and stencil
    D3D11_DEPTH_STENCIL_DESC depthStencil{};
    uint32_t stencilReadMask = 0;
    uint32_t stencilWriteMask = 0;
    uint32_t stencilRef = 0;
    bool twoSidedStencil = false;
    bool depthStencilDirty = false;

    // Rasterizer
    D3D11_RASTERIZER_DESC rasterizer{};
    uint32_t lastPixel = 0;
    bool rasterizerDirty = false;
    uint32_t multisampleMask = 0;

    D3D11_VIEWPORT viewport{};

    uint32_t clipping = 0;
    uint32_t clipPlaneEnable = 0;
    float clipPlanes[MaxClipPlanes][4]{};

    D3DCLIPSTATUS9 clipStatus{};
    RECT scissorRect{};
    bool scissorDirty = false;
    float nPatchSegments = 0.0f;

    InternalRef<CloudDirect3DVertexDeclaration9> vertexDeclaration;

    std::array<InternalRef<CloudDirect3DVertexBuffer9>, MaxStreams> streams;
    uint32_t streamOffsets[MaxStreams]{};
    uint32_t streamStrides[MaxStreams]{};
    uint32_t streamFrequencies[MaxStreams]{};

    InternalRef<CloudDirect3DIndexBuffer9> indices;

    std::array<InternalRef<CloudDirect3DSurface9>, MaxRenderTargets> renderTargets;
    InternalRef<CloudDirect3DSurface9> depthStencilSurface;
    bool targetsDirty = false;

    std::array<InternalRef<CloudDirect3DBaseTexture9>, MaxSamplers> textures;

    uint32_t textureStages[MaxTextureStages][TextureStageStateCount]{};

    D3D11_SAMPLER_DESC samplers[MaxSamplers]{};
    bool samplerSrgb[MaxSamplers]{};
    bool samplerDirty[MaxSamplers]{};
    uint32_t samplerFilters[MaxSamplers][3]{};  // magnification, minification, mip

    PaletteStore palettes;
    uint32_t currentTexturePalette = 0;

    uint32_t textureFactor = 0;
    uint32_t wrap[16]{};

    InternalRef<CloudDirect3DVertexShader9> vertexShader;
    float vertexFloats[VertexFloatRegisters][4]{};
    ShaderConstantRegisters vertexConstants;

    InternalRef<CloudDirect3DPixelShader9> pixelShader;
    float pixelFloats[PixelFloatRegisters][4]{};
    ShaderConstantRegisters pixelConstants;

    // Cursor and modes, stored as given
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    uint32_t cursorFlags = 0;
    uint32_t cursorHotSpotX = 0;
    uint32_t cursorHotSpotY = 0;
    InternalRef<CloudDirect3DSurface9> cursorSurface;
    uint32_t cursorShown = 0;
    uint32_t dialogBoxMode = 0;
    uint32_t softwareVertexProcessing = 0;

    D3DMATRIX transforms[TransformCount]{};

    // Render states without a Direct3D 11 object, stored as given (floats as their bit patterns)
    uint32_t pointSize = 0;
    uint32_t pointSizeMin = 0;
    uint32_t pointSizeMax = 0;
    uint32_t pointSpriteEnable = 0;
    uint32_t pointScaleEnable = 0;
    uint32_t pointScaleA = 0;
    uint32_t pointScaleB = 0;
    uint32_t pointScaleC = 0;
    uint32_t fogEnable = 0;
    uint32_t fogColor = 0;
    uint32_t fogTableMode = 0;
    uint32_t fogStart = 0;
    uint32_t fogEnd = 0;
    uint32_t fogDensity = 0;
    uint32_t rangeFogEnable = 0;
    uint32_t fogVertexMode = 0;
    uint32_t vertexBlend = 0;
    uint32_t indexedVertexBlendEnable = 0;
    uint32_t normalizeNormals = 0;
    uint32_t tweenFactor = 0;
    uint32_t patchEdgeStyle = 0;
    uint32_t minTessellationLevel = 0;
    uint32_t maxTessellationLevel = 0;
    uint32_t adaptiveTessX = 0;
    uint32_t adaptiveTessY = 0;
    uint32_t adaptiveTessZ = 0;
    uint32_t adaptiveTessW = 0;
    uint32_t enableAdaptiveTessellation = 0;
    uint32_t positionDegree = 0;
    uint32_t normalDegree = 0;
    uint32_t ambient = 0;
    uint32_t colorVertex = 0;

    D3DMATERIAL9 material{};
    uint32_t specularEnable = 0;
    uint32_t shadeMode = 0;
    uint32_t diffuseMaterialSource = 0;
    uint32_t specularMaterialSource = 0;
    uint32_t ambientMaterialSource = 0;
    uint32_t emissiveMaterialSource = 0;
    uint32_t lighting = 0;

    D3DLIGHT9 lights[MaxLights]{};
    uint32_t lightEnable[MaxLights]{};

    uint32_t fvf = 0;
    uint32_t ditherEnable = 0;
    uint32_t localViewer = 0;
};

}  // namespace tevra
