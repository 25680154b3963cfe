#pragma once
// What Direct3D 9 vertex elements mean to Direct3D 11: the size and input format of each declaration type, the
// semantic of each usage, and the check that an element is one the tables know.

#include <d3d9.h>
#include <dxgiformat.h>

#include <cstdint>
#include <span>

namespace tevra {

inline constexpr uint32_t DeclarationStreams = 16;
// The end marker plus at most 31 elements.
inline constexpr uint32_t MaxDeclarationElements = 32;
inline constexpr D3DVERTEXELEMENT9 DeclarationEnd = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};

struct DeclTypeInfo {
    DXGI_FORMAT format;
    uint32_t size;
};

inline constexpr DeclTypeInfo DeclTypeTable[] = {
    {DXGI_FORMAT_R32_FLOAT, 4},           {DXGI_FORMAT_R32G32_FLOAT, 8},       {DXGI_FORMAT_R32G32B32_FLOAT, 12},
    {DXGI_FORMAT_R32G32B32A32_FLOAT, 16}, {DXGI_FORMAT_B8G8R8A8_UNORM, 4},     {DXGI_FORMAT_R8G8B8A8_UINT, 4},
    {DXGI_FORMAT_R16G16_SINT, 4},         {DXGI_FORMAT_R16G16B16A16_SINT, 8},  {DXGI_FORMAT_R8G8B8A8_UNORM, 4},
    {DXGI_FORMAT_R16G16_SNORM, 4},        {DXGI_FORMAT_R16G16B16A16_SNORM, 8}, {DXGI_FORMAT_R16G16_UNORM, 4},
    {DXGI_FORMAT_R16G16B16A16_UNORM, 8},  {DXGI_FORMAT_R10G10B10A2_UINT, 4},   {DXGI_FORMAT_R10G10B10A2_UNORM, 4},
    {DXGI_FORMAT_R16G16_FLOAT, 4},        {DXGI_FORMAT_R16G16B16A16_FLOAT, 8}, {DXGI_FORMAT_UNKNOWN, 0},
};
static_assert(sizeof(DeclTypeTable) / sizeof(DeclTypeTable[0]) == D3DDECLTYPE_UNUSED + 1);

inline constexpr const char* DeclUsageSemantics[] = {
    "POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE", "TEXCOORD", "TANGENT",
    "BINORMAL", "TESSFACTOR",  "POSITIONT",    "COLOR",  "FOG",   "DEPTH",    "SAMPLE"};
static_assert(sizeof(DeclUsageSemantics) / sizeof(DeclUsageSemantics[0]) == D3DDECLUSAGE_SAMPLE + 1);

inline constexpr uint32_t DeclTypeSize(uint32_t type)
{
    return type <= D3DDECLTYPE_UNUSED ? DeclTypeTable[type].size : 0;
}

inline constexpr bool IsDeclarationEnd(const D3DVERTEXELEMENT9& element)
{
    return element.Stream == 0xFF && element.Type == D3DDECLTYPE_UNUSED;
}

// An element that the input-layout tables can describe: a stream below 16, a known type and usage.
inline constexpr bool IsValidVertexElement(const D3DVERTEXELEMENT9& element)
{
    return element.Stream < DeclarationStreams && element.Type < D3DDECLTYPE_UNUSED &&
           element.Usage <= D3DDECLUSAGE_SAMPLE;
}

// Builds the elements of an FVF code, end marker included; answers their count, or 0 for a code that has no
// declaration (an unknown position type, more than 8 texture sets).
uint32_t FVFToElements(uint32_t fvf, D3DVERTEXELEMENT9 (&out)[MaxDeclarationElements]);

}  // namespace tevra
