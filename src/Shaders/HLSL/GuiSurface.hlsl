// The overlay surface blended over the frame: a quad placed by fractions of the viewport. The texture coordinate
// runs from -1 to 0 vertically, which the wrapping sampler maps onto the whole surface.

cbuffer QuandConstants : register(b0)
{
    float4 vSettings;  // x, y, width, height as fractions of the viewport
};

Texture2D QuadTexture : register(t0);
SamplerState ClientSampler : register(s0);

struct VertexOutput
{
    float4 position : SV_Position;
    float2 texcoord : TEXCOORD0;
};

VertexOutput VSMain(float2 p : POSITION)
{
    VertexOutput output;
    output.position = float4(2.0 * vSettings.x + (p.x + 1.0) * vSettings.z - 1.0,
                             1.0 - 2.0 * vSettings.y + (p.y - 1.0) * vSettings.w, 0.5, 1.0);
    output.texcoord = float2((p.x + 1.0) * 0.5, (p.y + 1.0) * -0.5);
    return output;
}

float4 PSMain(VertexOutput input) : SV_Target
{
    return QuadTexture.Sample(ClientSampler, input.texcoord);
}
