// The fixed-function stages of the Direct3D 9 emulation. The draw path picks a permutation by the vertex declaration,
// the texture at sampler 0 and the alpha test; every macro below is one field of that permutation's number.
//
// The vertex outputs are, in this order: position, COLOR0, COLOR1 (with specular), the texture coordinates, NORMAL
// (with a normal). The pixel inputs are a prefix of that list, and the signature handed to a game's pixel shader is
// built from the same list, so that either stage links with the other.

#ifndef TEVRA_VERTEX_DECL_POSITION
#define TEVRA_VERTEX_DECL_POSITION 0
#endif
#ifndef TEVRA_VERTEX_DECL_POSITIONT
#define TEVRA_VERTEX_DECL_POSITIONT 0
#endif
#ifndef TEVRA_VERTEX_DECL_BLENDWEIGHTS
#define TEVRA_VERTEX_DECL_BLENDWEIGHTS 0
#endif
#ifndef TEVRA_VERTEX_DECL_BLENDINDICES
#define TEVRA_VERTEX_DECL_BLENDINDICES 0
#endif
#ifndef TEVRA_VERTEX_DECL_NORMAL
#define TEVRA_VERTEX_DECL_NORMAL 0
#endif
#ifndef TEVRA_VERTEX_DECL_PSIZE
#define TEVRA_VERTEX_DECL_PSIZE 0
#endif
#ifndef TEVRA_VERTEX_DECL_DIFFUSE
#define TEVRA_VERTEX_DECL_DIFFUSE 0
#endif
#ifndef TEVRA_VERTEX_DECL_SPECULAR
#define TEVRA_VERTEX_DECL_SPECULAR 0
#endif
#ifndef TEVRA_VERTEX_DECL_TEXCOUNT
#define TEVRA_VERTEX_DECL_TEXCOUNT 0
#endif
#ifndef TEVRA_PIXEL_DECL_ALPHATESTING
#define TEVRA_PIXEL_DECL_ALPHATESTING 7
#endif

#if TEVRA_VERTEX_DECL_TEXCOUNT > 8
#undef TEVRA_VERTEX_DECL_TEXCOUNT
#define TEVRA_VERTEX_DECL_TEXCOUNT 8
#endif
#if TEVRA_VERTEX_DECL_BLENDWEIGHTS > 4
#undef TEVRA_VERTEX_DECL_BLENDWEIGHTS
#define TEVRA_VERTEX_DECL_BLENDWEIGHTS 4
#endif

Texture2D Textures[8] : register(t0);
SamplerState Samplers[8] : register(s0);

cbuffer Constants : register(b0)
{
    float4 Viewport;  // width, height, left, top
    float4x4 Projection;
    float4x4 View;
    float4x4 World;
    float4x4 World1;
    float4x4 World2;
    float4x4 World3;
    float4 TextureFactor;
    float AlphaTestRef;
};

// Shared with the converted shaders: the half-pixel shift that puts Direct3D 9 pixel centres on Direct3D 11's.
cbuffer ShaderGlobalsConvert : register(b3)
{
    float4 FogColor;
    float2 PixelOffsets;
    float AlphaRef;
};

struct VertexInput
{
#if TEVRA_VERTEX_DECL_POSITION
    float4 position : POSITION;
#elif TEVRA_VERTEX_DECL_POSITIONT
    float4 position : POSITIONT;
#endif
#if TEVRA_VERTEX_DECL_NORMAL
    float3 normal : NORMAL;
#endif
#if TEVRA_VERTEX_DECL_PSIZE
    float pointSize : PSIZE;
#endif
#if TEVRA_VERTEX_DECL_DIFFUSE
    float4 diffuse : COLOR0;
#endif
#if TEVRA_VERTEX_DECL_SPECULAR
    float4 specular : COLOR1;
#endif
#if TEVRA_VERTEX_DECL_TEXCOUNT > 0
    float4 texCoord[TEVRA_VERTEX_DECL_TEXCOUNT] : TEXCOORD0;
#endif
#if !TEVRA_VERTEX_DECL_POSITION && !TEVRA_VERTEX_DECL_POSITIONT && !TEVRA_VERTEX_DECL_NORMAL && \
    !TEVRA_VERTEX_DECL_PSIZE && !TEVRA_VERTEX_DECL_DIFFUSE && !TEVRA_VERTEX_DECL_SPECULAR && \
    TEVRA_VERTEX_DECL_TEXCOUNT == 0
    uint vertexId : SV_VertexID;
#endif
};

struct VertexOutput
{
    float4 position : SV_Position;
    float4 color0 : COLOR0;
#if TEVRA_VERTEX_DECL_SPECULAR
    float4 color1 : COLOR1;
#endif
#if TEVRA_VERTEX_DECL_TEXCOUNT > 0
    float4 texCoord[TEVRA_VERTEX_DECL_TEXCOUNT] : TEXCOORD0;
#endif
#if TEVRA_VERTEX_DECL_NORMAL
    float4 normal : NORMAL0;
#endif
};

VertexOutput VSMain(VertexInput input)
{
    VertexOutput output;
#if TEVRA_VERTEX_DECL_POSITION
    float4 position = mul(mul(mul(float4(input.position.xyz, 1.0f), World), View), Projection);
#elif TEVRA_VERTEX_DECL_POSITIONT
    // Screen pixels to clip space. The viewport origin is part of the screen position already, and w = 1 / rhw
    // gives back the perspective that the game divided out (an rhw of 0 counts as 1).
    float2 halfViewport = Viewport.xy * 0.5f;
    float2 screen = input.position.xy - Viewport.zw;
    float w = input.position.w != 0.0f ? 1.0f / input.position.w : 1.0f;
    float4 position = float4((screen.x - halfViewport.x) / halfViewport.x, -(screen.y - halfViewport.y) / halfViewport.y,
                             input.position.z, 1.0f) * w;
#else
    float4 position = float4(0.0f, 0.0f, 0.0f, 1.0f);
#endif
    position.xy += PixelOffsets * position.ww;
    output.position = position;

    output.color0 = TextureFactor;
#if TEVRA_VERTEX_DECL_DIFFUSE
    output.color0 *= input.diffuse;
#endif
#if TEVRA_VERTEX_DECL_SPECULAR
    output.color1 = input.specular;
#endif
#if TEVRA_VERTEX_DECL_TEXCOUNT > 0
    output.texCoord = input.texCoord;
#endif
#if TEVRA_VERTEX_DECL_NORMAL
#if TEVRA_VERTEX_DECL_POSITIONT
    output.normal = float4(mul(input.normal, (float3x3)World), 0.0f);
#else
    output.normal = float4(input.normal, 0.0f);
#endif
#endif
    return output;
}

struct PixelInput
{
    float4 position : SV_Position;
    float4 color0 : COLOR0;
#if TEVRA_VERTEX_DECL_SPECULAR
    float4 color1 : COLOR1;
#endif
#if TEVRA_VERTEX_DECL_TEXCOUNT > 0
    float4 texCoord0 : TEXCOORD0;
#endif
};

float4 PSMain(PixelInput input) : SV_Target0
{
    float4 color = input.color0;
#if TEVRA_VERTEX_DECL_TEXCOUNT > 0
    color *= Textures[0].Sample(Samplers[0], input.texCoord0.xy);
#endif
    // Direct3D 9 compares the alpha as an 8-bit value with the 8-bit reference.
    int alpha = (int)(saturate(color.a) * 255.0f + 0.5f);
    int reference = (int)(AlphaTestRef * 255.0f + 0.5f);
#if TEVRA_PIXEL_DECL_ALPHATESTING == 0
    clip(-1.0f);
#elif TEVRA_PIXEL_DECL_ALPHATESTING == 1
    clip(alpha < reference ? 1.0f : -1.0f);
#elif TEVRA_PIXEL_DECL_ALPHATESTING == 2
    clip(alpha == reference ? 1.0f : -1.0f);
#elif TEVRA_PIXEL_DECL_ALPHATESTING == 3
    clip(alpha <= reference ? 1.0f : -1.0f);
#elif TEVRA_PIXEL_DECL_ALPHATESTING == 4
    clip(alpha > reference ? 1.0f : -1.0f);
#elif TEVRA_PIXEL_DECL_ALPHATESTING == 5
    clip(alpha != reference ? 1.0f : -1.0f);
#elif TEVRA_PIXEL_DECL_ALPHATESTING == 6
    clip(alpha >= reference ? 1.0f : -1.0f);
#endif
    return color;
}
