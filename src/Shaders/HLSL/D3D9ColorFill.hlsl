// The colour fill of the Direct3D 9 emulation: a rectangle of one colour, drawn as a four-vertex strip with no
// vertex buffer. Rect is laid out as the device writes it.

cbuffer Rect : register(b0)
{
    float4 RectColor;
    float2 RectTopLeft;
    float2 RectSize;
    float2 SurfaceSize;
};

float4 VSMain(uint vertexId : SV_VertexID) : SV_Position
{
    // Dividing by the surface size (not size - 1) puts the rectangle's edges on pixel edges, so a fill covers
    // exactly the pixels inside it.
    float2 centre = ((RectTopLeft + RectSize * 0.5) * float2(2.0, -2.0)) / SurfaceSize + float2(-1.0, 1.0);
    float sx = 1.0 - 2.0 * (float)((vertexId >> 1) & 1);
    float sy = 1.0 - 2.0 * (float)(vertexId & 1);
    float2 corner = float2(sx * RectSize.x / SurfaceSize.x, sy * RectSize.y / SurfaceSize.y);
    return float4(centre + corner, 0.0, 1.0);
}

float4 PSMain() : SV_Target
{
    return RectColor;
}
