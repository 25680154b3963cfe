// The blit of the Direct3D 9 emulation's Present and StretchRect: one triangle that covers the viewport, with no
// vertex buffer. MAX_UV 1 reads only the source rectangle given in MaxMinUVs.

#ifndef MAX_UV
#define MAX_UV 0
#endif

Texture2D g_inputTexture : register(t0);
SamplerState g_inputSampler : register(s0);

cbuffer PresentRect : register(b0)
{
    float4 MaxMinUVs;  // maxU, maxV, minU, minV
};

struct BlitVertex {
    float4 position : SV_Position;
    float2 texCoord : TEXCOORD0;
};

BlitVertex VSMain(uint vertexId : SV_VertexID)
{
    BlitVertex output;
    float u = (float)((vertexId << 1) & 2);
    float v = (float)(vertexId & 2);
    output.position = float4(2.0 * u - 1.0, 1.0 - 2.0 * v, 0.0, 1.0);
    output.texCoord = float2(u, v);
    return output;
}

float4 PSMain(BlitVertex input) : SV_Target
{
#if MAX_UV
    float2 lowest = MaxMinUVs.zw;
    float2 highest = MaxMinUVs.xy;
    return g_inputTexture.Sample(g_inputSampler, lowest + input.texCoord * (highest - lowest));
#else
    return g_inputTexture.Sample(g_inputSampler, input.texCoord);
#endif
}
