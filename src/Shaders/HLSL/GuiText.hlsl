// Overlay text: one instanced quad per glyph, its cell taken from the font atlas. The glyph's alpha is the atlas
// luminance, so the atlas can be drawn light on dark without an alpha channel of its own.

cbuffer QuandConstants : register(b0)
{
    float4 vSettings;      // text x, y as fractions of the viewport; font height over viewport width and height
    float4 vFontSettings;  // cell width and height over the image's, font height over cell height, image width
    float4 vColor;
};

cbuffer InstanceData : register(b1)
{
    float4 vCharacterDescriptor[1024];  // cell column, cell row, index in the string, horizontal offset
};

// Rec. 601 luma weights.
static const float3 LuminanceWeights = float3(0.2990, 0.5870, 0.1140);

Texture2D FontTexture : register(t0);
SamplerState FontSampler : register(s0);

struct VertexOutput
{
    float4 position : SV_Position;
    float2 texcoord : TEXCOORD0;
};

VertexOutput VSMain(float2 p : POSITION, uint instance : SV_InstanceID)
{
    const float4 glyph = vCharacterDescriptor[instance];
    const float cu = vFontSettings.x;
    const float cv = vFontSettings.y;
    const float k = vFontSettings.z;
    VertexOutput output;
    output.position = float4(2.0 * vSettings.x + (p.x + 1.0) * vSettings.z - 1.0 + glyph.w,
                             1.0 - 2.0 * vSettings.y + (p.y - 1.0) * vSettings.w, 0.5, 1.0);
    output.texcoord = float2(k * cu * (p.x + 1.0) * 0.5 + glyph.x * cu,
                             k * cv * (k - (p.y + 1.0) * 0.5 - 1.0) + (glyph.y + 1.0) * cv);
    return output;
}

float4 PSMain(VertexOutput input) : SV_Target
{
    float4 colour = FontTexture.Sample(FontSampler, float2(input.texcoord.x, input.texcoord.y - 1.0 / vFontSettings.w));
    colour.a = dot(colour.rgb, LuminanceWeights);
    return colour * vColor;
}
