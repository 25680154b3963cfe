// A filled overlay rectangle: a quad placed by fractions of the viewport, coloured by its 1 x 1 texture.

cbuffer RectangleConstants : register(b0)
{
    float4 vSettings;  // x, y, width, height as fractions of the viewport
};

Texture2D QuadTexture : register(t0);
SamplerState QuadSampler : register(s0);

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
    output.texcoord = float2((p.x + 1.0) * 0.5, (p.y - 1.0) * -0.5);
    return output;
}

float4 PSMain(VertexOutput input) : SV_Target
{
    return QuadTexture.Sample(QuadSampler, input.texcoord);
}
