#include "Rendering/D3D/Shader/ShaderPermutationTable.h"

#include <d3dcompiler.h>

#include <array>
#include <span>

namespace tevra {

namespace {

using Entry = ShaderPermutationEntry;

// The fixed-function shaders of the Direct3D 9 emulation, one permutation per vertex declaration and pixel state.
constexpr ShaderMacro FixedFunctionVertexMacros[] = {
    {"TEVRA_VERTEX_DECL_POSITION", 1, 1},     {"TEVRA_VERTEX_DECL_POSITIONT", 1, 1},
    {"TEVRA_VERTEX_DECL_BLENDWEIGHTS", 2, 4}, {"TEVRA_VERTEX_DECL_BLENDINDICES", 1, 1},
    {"TEVRA_VERTEX_DECL_NORMAL", 1, 1},       {"TEVRA_VERTEX_DECL_PSIZE", 1, 1},
    {"TEVRA_VERTEX_DECL_DIFFUSE", 1, 1},      {"TEVRA_VERTEX_DECL_SPECULAR", 1, 1},
    {"TEVRA_VERTEX_DECL_TEXCOUNT", 4, 8},
};
constexpr ShaderMacro FixedFunctionPixelMacros[] = {
    {"TEVRA_VERTEX_DECL_NORMAL", 1, 1},   {"TEVRA_VERTEX_DECL_DIFFUSE", 1, 1},     {"TEVRA_VERTEX_DECL_SPECULAR", 1, 1},
    {"TEVRA_VERTEX_DECL_TEXCOUNT", 4, 8}, {"TEVRA_PIXEL_DECL_ALPHATESTING", 3, 7},
};
constexpr ShaderMacro MaxUvMacros[] = {{"MAX_UV", 1, 1}};
constexpr ShaderMacro FilterMacros[] = {{"FILTER", 2, 3}};
constexpr ShaderMacro JpegQualityMacros[] = {{"JPEG_QUALITY", 4, 9}};
constexpr ShaderMacro VideoFilterMacros[] = {
    {"YCBCR_CONVERT", 1, 1},
    {"INVERSE_FILTER", 2, 2},
    {"VIDEO_FILTER", 2, 2},
};
constexpr ShaderMacro LowPassMacros[] = {{"LOW_PASS_MODE", 2, 2}};
constexpr ShaderMacro MedianMacros[] = {{"MEDIAN_MODE", 1, 1}};

constexpr ShaderDescriptor FromSource(ShaderStage stage, std::span<const ShaderMacro> macros, const char* entryPoint)
{
    return {ShaderOriginSource,
            stage,
            macros.data(),
            static_cast<uint32_t>(macros.size()),
            FixedFunctionShaderSourceId,
            entryPoint,
            D3DCOMPILE_OPTIMIZATION_LEVEL3,
            nullptr,
            0};
}

constexpr ShaderDescriptor Precompiled(ShaderStage stage, std::span<const Entry> table,
                                       std::span<const ShaderMacro> macros = {})
{
    return {ShaderOriginPrecompiled,
            stage,
            macros.data(),
            static_cast<uint32_t>(macros.size()),
            0,
            nullptr,
            0,
            table.data(),
            static_cast<uint32_t>(table.size())};
}

// The nine compiled qualities of a JPEG kind, after permutation 0, which has no shader.
constexpr std::array<Entry, 10> JpegTable(uint64_t first)
{
    std::array<Entry, 10> table{};
    for (uint64_t quality = 1; quality < table.size(); ++quality) table[quality] = {first + quality - 1, 0};
    return table;
}

constexpr auto JpegVertex = JpegTable(10006);
constexpr auto JpegPixel13 = JpegTable(10015);
constexpr auto JpegPixel14 = JpegTable(10024);
constexpr auto JpegPixel15 = JpegTable(10033);
constexpr auto JpegPixel16 = JpegTable(10042);
constexpr auto JpegPixel17 = JpegTable(10051);
constexpr auto JpegPixel18 = JpegTable(10060);
constexpr auto JpegPixel19 = JpegTable(10069);

constexpr Entry BlitVertex[] = {{10005, 0}, {10083, 0}};
constexpr Entry BlitPixel[] = {{10004, 0}, {10082, 0}};
constexpr Entry FillVertex[] = {{10079, 0}};
constexpr Entry FillPixel[] = {{10078, 0}};
constexpr Entry Kind3Pixel[] = {{10080, 0}};
constexpr Entry Kind4Pixel[] = {{10107, 0}, {10108, 0}, {10109, 0}, {10110, 0}};
constexpr Entry Kind5Compute[] = {{10003, 0}};
constexpr Entry Kind6Compute[] = {{10002, 0}};
constexpr Entry Kind7Compute[] = {{10001, 0}};
constexpr Entry Kind8Compute[] = {{10127, 0}};
constexpr Entry Kind9Compute[] = {{10126, 0}};
constexpr Entry Kind10Compute[] = {{10116, 0}};
constexpr Entry Kind11Compute[] = {{10117, 0}};
constexpr Entry Kind12Compute[] = {{10118, 0}};
constexpr Entry Kind20Vertex[] = {{10085, 0}};
constexpr Entry Kind20Pixel[] = {{10086, 0}};
constexpr Entry Kind21Vertex[] = {{10087, 0}};
// Five bits of macros but only 31 entries: permutation 31 lies outside the table.
constexpr Entry Kind21Pixel[] = {
    {11101, 0}, {11107, 0}, {11113, 0}, {0, 0}, {11102, 0}, {11108, 0}, {11114, 0}, {0, 0},
    {11103, 0}, {11109, 0}, {11115, 0}, {0, 0}, {0, 0},     {0, 0},     {0, 0},     {0, 0},
    {11104, 0}, {11110, 0}, {11116, 0}, {0, 0}, {11105, 0}, {11111, 0}, {11117, 0}, {0, 0},
    {11106, 0}, {11112, 0}, {11118, 0}, {0, 0}, {0, 0},     {0, 0},     {0, 0},
};
constexpr Entry Kind22Vertex[] = {{10089, 0}};
constexpr Entry Kind22Pixel[] = {{10090, 0}};
constexpr Entry GuiTextVertex[] = {{GuiTextVertexShaderId, 0}};
constexpr Entry GuiTextPixel[] = {{GuiTextPixelShaderId, 0}};
constexpr Entry Kind24Vertex[] = {{10093, 0}};
constexpr Entry Kind24Pixel[] = {{10094, 0}};
constexpr Entry GuiSurfaceVertex[] = {{GuiSurfaceVertexShaderId, 0}};
constexpr Entry GuiSurfacePixel[] = {{GuiSurfacePixelShaderId, 0}};
constexpr Entry GuiRectangleVertex[] = {{GuiRectangleVertexShaderId, 0}};
constexpr Entry GuiRectanglePixel[] = {{GuiRectanglePixelShaderId, 0}};
constexpr Entry Kind27Vertex[] = {{10099, 0}};
constexpr Entry Kind27Pixel[] = {{10100, 0}};
constexpr Entry Kind28Pixel[] = {{10111, 0}, {10112, 0}, {10113, 0}};
constexpr Entry Kind29Pixel[] = {{10114, 0}, {10115, 0}};
constexpr Entry Kind30Pixel[] = {{10128, 0}};
constexpr Entry Kind31Pixel[] = {{10129, 0}};
constexpr Entry Kind32Pixel[] = {{10130, 0}};
constexpr Entry Kind33Compute[] = {{10131, 0}};
constexpr Entry Kind34Compute[] = {{10132, 0}};

constexpr ShaderDescriptor FixedFunctionVertex = FromSource(ShaderStageVertex, FixedFunctionVertexMacros, "VSMain");
constexpr ShaderDescriptor FixedFunctionPixel = FromSource(ShaderStagePixel, FixedFunctionPixelMacros, "PSMain");

// Descriptors named by kind and stage; the JPEG kinds share one vertex descriptor.
constexpr ShaderDescriptor Kind1Vs = Precompiled(ShaderStageVertex, BlitVertex, MaxUvMacros);
constexpr ShaderDescriptor Kind1Ps = Precompiled(ShaderStagePixel, BlitPixel, MaxUvMacros);
constexpr ShaderDescriptor Kind2Vs = Precompiled(ShaderStageVertex, FillVertex);
constexpr ShaderDescriptor Kind2Ps = Precompiled(ShaderStagePixel, FillPixel);
constexpr ShaderDescriptor Kind3Ps = Precompiled(ShaderStagePixel, Kind3Pixel);
constexpr ShaderDescriptor Kind4Ps = Precompiled(ShaderStagePixel, Kind4Pixel, FilterMacros);
constexpr ShaderDescriptor Kind5Cs = Precompiled(ShaderStageCompute, Kind5Compute);
constexpr ShaderDescriptor Kind6Cs = Precompiled(ShaderStageCompute, Kind6Compute);
constexpr ShaderDescriptor Kind7Cs = Precompiled(ShaderStageCompute, Kind7Compute);
constexpr ShaderDescriptor Kind8Cs = Precompiled(ShaderStageCompute, Kind8Compute);
constexpr ShaderDescriptor Kind9Cs = Precompiled(ShaderStageCompute, Kind9Compute);
constexpr ShaderDescriptor Kind10Cs = Precompiled(ShaderStageCompute, Kind10Compute);
constexpr ShaderDescriptor Kind11Cs = Precompiled(ShaderStageCompute, Kind11Compute);
constexpr ShaderDescriptor Kind12Cs = Precompiled(ShaderStageCompute, Kind12Compute);
constexpr ShaderDescriptor JpegVs = Precompiled(ShaderStageVertex, JpegVertex, JpegQualityMacros);
constexpr ShaderDescriptor Jpeg13Ps = Precompiled(ShaderStagePixel, JpegPixel13, JpegQualityMacros);
constexpr ShaderDescriptor Jpeg14Ps = Precompiled(ShaderStagePixel, JpegPixel14, JpegQualityMacros);
constexpr ShaderDescriptor Jpeg15Ps = Precompiled(ShaderStagePixel, JpegPixel15, JpegQualityMacros);
constexpr ShaderDescriptor Jpeg16Ps = Precompiled(ShaderStagePixel, JpegPixel16, JpegQualityMacros);
constexpr ShaderDescriptor Jpeg17Ps = Precompiled(ShaderStagePixel, JpegPixel17, JpegQualityMacros);
constexpr ShaderDescriptor Jpeg18Ps = Precompiled(ShaderStagePixel, JpegPixel18, JpegQualityMacros);
constexpr ShaderDescriptor Jpeg19Ps = Precompiled(ShaderStagePixel, JpegPixel19, JpegQualityMacros);
constexpr ShaderDescriptor Kind20Vs = Precompiled(ShaderStageVertex, Kind20Vertex);
constexpr ShaderDescriptor Kind20Ps = Precompiled(ShaderStagePixel, Kind20Pixel);
constexpr ShaderDescriptor Kind21Vs = Precompiled(ShaderStageVertex, Kind21Vertex);
constexpr ShaderDescriptor Kind21Ps = Precompiled(ShaderStagePixel, Kind21Pixel, VideoFilterMacros);
constexpr ShaderDescriptor Kind22Vs = Precompiled(ShaderStageVertex, Kind22Vertex);
constexpr ShaderDescriptor Kind22Ps = Precompiled(ShaderStagePixel, Kind22Pixel);
constexpr ShaderDescriptor Kind23Vs = Precompiled(ShaderStageVertex, GuiTextVertex);
constexpr ShaderDescriptor Kind23Ps = Precompiled(ShaderStagePixel, GuiTextPixel);
constexpr ShaderDescriptor Kind24Vs = Precompiled(ShaderStageVertex, Kind24Vertex);
constexpr ShaderDescriptor Kind24Ps = Precompiled(ShaderStagePixel, Kind24Pixel);
constexpr ShaderDescriptor Kind25Vs = Precompiled(ShaderStageVertex, GuiSurfaceVertex);
constexpr ShaderDescriptor Kind25Ps = Precompiled(ShaderStagePixel, GuiSurfacePixel);
constexpr ShaderDescriptor Kind26Vs = Precompiled(ShaderStageVertex, GuiRectangleVertex);
constexpr ShaderDescriptor Kind26Ps = Precompiled(ShaderStagePixel, GuiRectanglePixel);
constexpr ShaderDescriptor Kind27Vs = Precompiled(ShaderStageVertex, Kind27Vertex);
constexpr ShaderDescriptor Kind27Ps = Precompiled(ShaderStagePixel, Kind27Pixel);
constexpr ShaderDescriptor Kind28Ps = Precompiled(ShaderStagePixel, Kind28Pixel, LowPassMacros);
constexpr ShaderDescriptor Kind29Ps = Precompiled(ShaderStagePixel, Kind29Pixel, MedianMacros);
constexpr ShaderDescriptor Kind30Ps = Precompiled(ShaderStagePixel, Kind30Pixel);
constexpr ShaderDescriptor Kind31Ps = Precompiled(ShaderStagePixel, Kind31Pixel);
constexpr ShaderDescriptor Kind32Ps = Precompiled(ShaderStagePixel, Kind32Pixel);
constexpr ShaderDescriptor Kind33Cs = Precompiled(ShaderStageCompute, Kind33Compute);
constexpr ShaderDescriptor Kind34Cs = Precompiled(ShaderStageCompute, Kind34Compute);

// Kind-major: vertex, pixel, compute of kind 0, then of kind 1, and so on.
constexpr ShaderDescriptorTable Table = {
    &FixedFunctionVertex,
    &FixedFunctionPixel,
    nullptr,  // 0
    &Kind1Vs,
    &Kind1Ps,
    nullptr,  // 1
    &Kind2Vs,
    &Kind2Ps,
    nullptr,  // 2
    nullptr,
    &Kind3Ps,
    nullptr,  // 3
    nullptr,
    &Kind4Ps,
    nullptr,  // 4
    nullptr,
    nullptr,
    &Kind5Cs,  // 5
    nullptr,
    nullptr,
    &Kind6Cs,  // 6
    nullptr,
    nullptr,
    &Kind7Cs,  // 7
    nullptr,
    nullptr,
    &Kind8Cs,  // 8
    nullptr,
    nullptr,
    &Kind9Cs,  // 9
    nullptr,
    nullptr,
    &Kind10Cs,  // 10
    nullptr,
    nullptr,
    &Kind11Cs,  // 11
    nullptr,
    nullptr,
    &Kind12Cs,  // 12
    &JpegVs,
    &Jpeg13Ps,
    nullptr,  // 13
    &JpegVs,
    &Jpeg14Ps,
    nullptr,  // 14
    &JpegVs,
    &Jpeg15Ps,
    nullptr,  // 15
    &JpegVs,
    &Jpeg16Ps,
    nullptr,  // 16
    &JpegVs,
    &Jpeg17Ps,
    nullptr,  // 17
    &JpegVs,
    &Jpeg18Ps,
    nullptr,  // 18
    &JpegVs,
    &Jpeg19Ps,
    nullptr,  // 19
    &Kind20Vs,
    &Kind20Ps,
    nullptr,  // 20
    &Kind21Vs,
    &Kind21Ps,
    nullptr,  // 21
    &Kind22Vs,
    &Kind22Ps,
    nullptr,  // 22
    &Kind23Vs,
    &Kind23Ps,
    nullptr,  // 23
    &Kind24Vs,
    &Kind24Ps,
    nullptr,  // 24
    &Kind25Vs,
    &Kind25Ps,
    nullptr,  // 25
    &Kind26Vs,
    &Kind26Ps,
    nullptr,  // 26
    &Kind27Vs,
    &Kind27Ps,
    nullptr,  // 27
    nullptr,
    &Kind28Ps,
    nullptr,  // 28
    nullptr,
    &Kind29Ps,
    nullptr,  // 29
    nullptr,
    &Kind30Ps,
    nullptr,  // 30
    nullptr,
    &Kind31Ps,
    nullptr,  // 31
    nullptr,
    &Kind32Ps,
    nullptr,  // 32
    nullptr,
    nullptr,
    &Kind33Cs,  // 33
    nullptr,
    nullptr,
    &Kind34Cs,  // 34
};

}  // namespace

uint32_t ShaderPermutationBits(const ShaderDescriptor& descriptor)
{
    uint32_t bits = 0;
    for (uint32_t i = 0; i < descriptor.macroCount; ++i) bits += descriptor.macros[i].bits;
    return bits % 32;
}

uint32_t ShaderMacroValue(const ShaderDescriptor& descriptor, uint32_t index, uint32_t permutation)
{
    uint32_t start = 0;
    for (uint32_t i = 0; i < index; ++i) start += descriptor.macros[i].bits;
    const uint32_t bits = descriptor.macros[index].bits;
    if (start >= 32) return 0;
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return (permutation >> start) & mask;
}

const ShaderDescriptorTable& ShaderPermutationTable()
{
    return Table;
}

const ShaderDescriptor* FindShaderDescriptor(uint32_t kind, uint32_t stage)
{
    if (kind >= ShaderKindCount || stage >= ShaderStageCount) return nullptr;
    const ShaderDescriptor* descriptor = Table[ShaderSlot(kind, stage)];
    return descriptor && descriptor->stage != ShaderStageNone ? descriptor : nullptr;
}

}  // namespace tevra
