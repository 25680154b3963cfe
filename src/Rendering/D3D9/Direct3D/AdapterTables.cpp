/*
 * Answers questions about the one presented adapter from constant data. Format questions take two
 * steps: a lookup turns a Direct3D value into its position in a list, then that position selects a
 * table entry or a bit in a mask. A value missing from its list gets the list's length, which the
 * second step refuses. The order of the lists therefore carries meaning and ties the tables
 * together. The format tables are built at compile time, while the identity and the capabilities
 * are filled on first use and then shared by reference.
 */
#include "Rendering/D3D9/Direct3D/AdapterTables.h"

#include "Rendering/D3D9/Device/DeviceStateRecord.h"

#include <array>

namespace tevra {

namespace {

// The position here is both the format's index and its bit in the 64-bit masks, so the list can't
// grow past 64 entries. FormatCount must equal the number of entries: with a larger count the rest
// would be zero, which is D3DFMT_UNKNOWN, and that value would then be found as a known format.
constexpr D3DFORMAT Formats[FormatCount] = {
    D3DFMT_R8G8B8,      D3DFMT_A8R8G8B8,      D3DFMT_X8R8G8B8,     D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
    D3DFMT_A1R5G5B5,    D3DFMT_A4R4G4B4,      D3DFMT_R3G3B2,       D3DFMT_A8,       D3DFMT_A8R3G3B2,
    D3DFMT_X4R4G4B4,    D3DFMT_A2B10G10R10,   D3DFMT_A8B8G8R8,     D3DFMT_X8B8G8R8, D3DFMT_G16R16,
    D3DFMT_A2R10G10B10, D3DFMT_A16B16G16R16,  D3DFMT_A8P8,         D3DFMT_P8,       D3DFMT_L8,
    D3DFMT_A8L8,        D3DFMT_A4L4,          D3DFMT_V8U8,         D3DFMT_L6V5U5,   D3DFMT_X8L8V8U8,
    D3DFMT_Q8W8V8U8,    D3DFMT_V16U16,        D3DFMT_A2W10V10U10,  D3DFMT_UYVY,     D3DFMT_R8G8_B8G8,
    D3DFMT_YUY2,        D3DFMT_G8R8_G8B8,     D3DFMT_DXT1,         D3DFMT_DXT2,     D3DFMT_DXT3,
    D3DFMT_DXT4,        D3DFMT_DXT5,          D3DFMT_D16_LOCKABLE, D3DFMT_D32,      D3DFMT_D15S1,
    D3DFMT_D24S8,       D3DFMT_D24X8,         D3DFMT_D24X4S4,      D3DFMT_D16,      D3DFMT_D32F_LOCKABLE,
    D3DFMT_D24FS8,      D3DFMT_D32_LOCKABLE,  D3DFMT_S8_LOCKABLE,  D3DFMT_L16,      D3DFMT_R16F,
    D3DFMT_G16R16F,     D3DFMT_A16B16G16R16F, D3DFMT_R32F,         D3DFMT_G32R32F,  D3DFMT_A32B32G32R32F,
};

// FullScreenBackBuffers is addressed by these positions, so both must keep the same order.
constexpr D3DFORMAT AdapterFormats[AdapterFormatCount] = {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_X1R5G5B5,
                                                          D3DFMT_R5G6B5};

// This order is the column order of the masks in SupportRows.
constexpr D3DRESOURCETYPE ResourceTypes[ResourceTypeCount] = {D3DRTYPE_SURFACE, D3DRTYPE_VOLUME, D3DRTYPE_TEXTURE,
                                                              D3DRTYPE_VOLUMETEXTURE, D3DRTYPE_CUBETEXTURE};

// The position of a flag is its bit number in the support masks. Entry 0 stands for no flag, so
// bit 0 says that the format can be used for the resource type at all.
constexpr DWORD Usages[] = {0,
                            D3DUSAGE_RENDERTARGET,
                            D3DUSAGE_DEPTHSTENCIL,
                            D3DUSAGE_DYNAMIC,
                            D3DUSAGE_AUTOGENMIPMAP,
                            D3DUSAGE_SOFTWAREPROCESSING,
                            D3DUSAGE_QUERY_LEGACYBUMPMAP,
                            D3DUSAGE_QUERY_SRGBREAD,
                            D3DUSAGE_QUERY_FILTER,
                            D3DUSAGE_QUERY_SRGBWRITE,
                            D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                            D3DUSAGE_QUERY_VERTEXTEXTURE,
                            D3DUSAGE_QUERY_WRAPANDMIP};
// One past the last position in Usages. No mask in SupportRows has bit 13 set, so a flag unknown
// here tests as unsupported without a special case. A new entry in Usages would take this number
// over.
constexpr uint32_t UnknownUsageBit = 13;

// Linear search that returns the first match, or N when there is none. Being constexpr, it also
// serves to build the masks below.
template <size_t N, typename T>
constexpr uint32_t IndexIn(const T (&list)[N], T value)
{
    for (uint32_t i = 0; i < N; ++i)
        if (list[i] == value) return i;
    return N;
}

// The format must be in Formats. A missing one would shift by 55, which is still legal for 64 bits
// and sets a bit that belongs to no format. For example, D3DFMT_R5G6B5 is at position 3 and gives
// 8.
constexpr uint64_t Bit(D3DFORMAT format)
{
    return uint64_t{1} << IndexIn(Formats, format);
}

// Positions 1 to 4 and 15, which makes 0x801E.
constexpr uint64_t WindowedBackBuffers =
    Bit(D3DFMT_A8R8G8B8) | Bit(D3DFMT_X8R8G8B8) | Bit(D3DFMT_R5G6B5) | Bit(D3DFMT_X1R5G5B5) | Bit(D3DFMT_A2R10G10B10);

// One mask for each entry of AdapterFormats, in its order. The first is 6, for positions 1 and 2,
// and the last is 8. The two zeros mean that those adapter formats offer no full-screen back
// buffer.
constexpr uint64_t FullScreenBackBuffers[AdapterFormatCount] = {Bit(D3DFMT_A8R8G8B8) | Bit(D3DFMT_X8R8G8B8), 0, 0,
                                                                Bit(D3DFMT_R5G6B5)};

// Formats that can have more than one sample; the order has no meaning here.
constexpr D3DFORMAT MultisampleFormats[] = {
    D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8,     D3DFMT_R5G6B5,       D3DFMT_A2B10G10R10, D3DFMT_G16R16,
    D3DFMT_A2R10G10B10, D3DFMT_A16B16G16R16, D3DFMT_L8,           D3DFMT_D24S8,       D3DFMT_D24X8,
    D3DFMT_D16,         D3DFMT_L16,          D3DFMT_R16F,         D3DFMT_G16R16F,     D3DFMT_A16B16G16R16F,
    D3DFMT_R32F,        D3DFMT_G32R32F,      D3DFMT_A32B32G32R32F};

// What one format supports, as a usage mask for each resource type.
struct Support {
    D3DFORMAT format;
    // Bit n stands for Usages[n]. For example, 0x152D has bits 0, 2, 3, 5, 8, 10 and 12: usable as
    // a depth stencil (bit 2) but not as a render target (bit 1).
    uint16_t masks[ResourceTypeCount];  // surface, volume, texture, volume texture, cube texture
};

// Formats without a row support nothing. Rows can stand in any order, as FormatSupport searches by
// format. A single bit can matter: 0x1FBB differs from 0x17BB only by bit 11, the vertex texture
// query.
constexpr Support SupportRows[] = {
    {D3DFMT_A8R8G8B8, {0x17BB, 0x17A9, 0x1FBB, 0x17A9, 0x17BB}},
    {D3DFMT_X8R8G8B8, {0x17BB, 0x17A9, 0x17BB, 0x17A9, 0x17BB}},
    {D3DFMT_R5G6B5, {0x15BB, 0x15A9, 0x15BB, 0x15A9, 0x15BB}},
    {D3DFMT_X1R5G5B5, {0x15BB, 0x15A9, 0x15BB, 0x15A9, 0x15BB}},
    {D3DFMT_L8, {0x15BB, 0x15A9, 0x15BB, 0x15A9, 0x15BB}},
    {D3DFMT_A1R5G5B5, {0, 0x15A9, 0x15B9, 0x15A9, 0x15B9}},
    {D3DFMT_A4R4G4B4, {0, 0x15A9, 0x15B9, 0x15A9, 0x15B9}},
    {D3DFMT_A8L8, {0, 0x15A9, 0x15B9, 0x15A9, 0x15B9}},
    {D3DFMT_DXT1, {0, 0x15A9, 0x15B9, 0x15A9, 0x15B9}},
    {D3DFMT_DXT2, {0, 0x15A9, 0x15B9, 0x15A9, 0x15B9}},
    {D3DFMT_DXT3, {0, 0x15A9, 0x15B9, 0x15A9, 0x15B9}},
    {D3DFMT_DXT4, {0, 0x15A9, 0x15B9, 0x15A9, 0x15B9}},
    {D3DFMT_DXT5, {0, 0x15A9, 0x15B9, 0x15A9, 0x15B9}},
    {D3DFMT_A8, {0, 0x1529, 0x153B, 0x1529, 0x153B}},
    {D3DFMT_A2B10G10R10, {0x153B, 0x1529, 0x153B, 0x1529, 0x153B}},
    {D3DFMT_G16R16, {0x153B, 0x1529, 0x153B, 0x1529, 0x153B}},
    {D3DFMT_A2R10G10B10, {0x153B, 0x1529, 0x153B, 0x1529, 0x153B}},
    {D3DFMT_A16B16G16R16, {0x153B, 0x1529, 0x153B, 0x1529, 0x153B}},
    {D3DFMT_L16, {0x153B, 0x1529, 0x153B, 0x1529, 0x153B}},
    {D3DFMT_V8U8, {0, 0, 0x1579, 0, 0}},
    {D3DFMT_X8L8V8U8, {0, 0, 0x1579, 0, 0}},
    {D3DFMT_Q8W8V8U8, {0, 0, 0x1539, 0, 0x1539}},
    {D3DFMT_V16U16, {0, 0x1529, 0x1539, 0x1529, 0x1539}},
    {D3DFMT_D24S8, {0x152D, 0, 0x153D, 0, 0}},
    {D3DFMT_D24X8, {0x152D, 0, 0x153D, 0, 0}},
    {D3DFMT_D16, {0x152D, 0, 0x153D, 0, 0}},
    {D3DFMT_D32F_LOCKABLE, {0x152D, 0, 0x153D, 0, 0}},
    {D3DFMT_R16F, {0x153B, 0x1529, 0x1D3B, 0x1529, 0x153B}},
    {D3DFMT_G16R16F, {0x153B, 0x1529, 0x1D3B, 0x1529, 0x153B}},
    {D3DFMT_A16B16G16R16F, {0x153B, 0x1529, 0x1D3B, 0x1529, 0x153B}},
    {D3DFMT_R32F, {0x153B, 0x1529, 0x1D3B, 0x1529, 0x153B}},
    {D3DFMT_G32R32F, {0x153B, 0x1529, 0x1D3B, 0x1529, 0x153B}},
    {D3DFMT_A32B32G32R32F, {0x153B, 0x1529, 0x1D3B, 0x1529, 0x153B}},
};

// Formats that convert freely among each other. The list in the loop of BuildConversions names the
// same eight and has to change along with this.
constexpr uint64_t ConvertibleSet = Bit(D3DFMT_A8R8G8B8) | Bit(D3DFMT_X8R8G8B8) | Bit(D3DFMT_R5G6B5) |
                                    Bit(D3DFMT_X1R5G5B5) | Bit(D3DFMT_A2B10G10R10) | Bit(D3DFMT_A2R10G10B10) |
                                    Bit(D3DFMT_A16B16G16R16F) | Bit(D3DFMT_A32B32G32R32F);

// Builds one mask of targets for each source format. The steps run from general to special, and
// each assignment replaces the whole entry, so the later ones have to name the source format again
// to keep it convertible to itself.
constexpr std::array<uint64_t, FormatCount> BuildConversions()
{
    std::array<uint64_t, FormatCount> table{};
    // Every format converts at least to itself.
    for (uint32_t i = 0; i < FormatCount; ++i) table[i] = uint64_t{1} << i;
    for (D3DFORMAT source : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A2B10G10R10,
                             D3DFMT_A2R10G10B10, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F})
        table[IndexIn(Formats, source)] = ConvertibleSet;
    // This works in one direction: the format converts into the set, but the set does not contain
    // it, so D3DFMT_A8R8G8B8 does not convert to D3DFMT_A1R5G5B5.
    table[IndexIn(Formats, D3DFMT_A1R5G5B5)] = ConvertibleSet | Bit(D3DFMT_A1R5G5B5);
    table[IndexIn(Formats, D3DFMT_A4R4G4B4)] = ConvertibleSet | Bit(D3DFMT_A4R4G4B4) | Bit(D3DFMT_X4R4G4B4);
    // Narrower than the entry above: without alpha, the format reaches only its own pair and not
    // the set.
    table[IndexIn(Formats, D3DFMT_X4R4G4B4)] = Bit(D3DFMT_A4R4G4B4) | Bit(D3DFMT_X4R4G4B4);
    table[IndexIn(Formats, D3DFMT_A8B8G8R8)] = Bit(D3DFMT_A8B8G8R8) | Bit(D3DFMT_X8B8G8R8);
    table[IndexIn(Formats, D3DFMT_X8B8G8R8)] = Bit(D3DFMT_A8B8G8R8) | Bit(D3DFMT_X8B8G8R8);
    table[IndexIn(Formats, D3DFMT_A16B16G16R16)] = ConvertibleSet | Bit(D3DFMT_A16B16G16R16);
    // The two packed YUV formats are sources only; no other format lists them as a target.
    table[IndexIn(Formats, D3DFMT_UYVY)] = ConvertibleSet | Bit(D3DFMT_UYVY);
    table[IndexIn(Formats, D3DFMT_YUY2)] = ConvertibleSet | Bit(D3DFMT_YUY2);
    return table;
}

constexpr std::array<uint64_t, FormatCount> Conversions = BuildConversions();

// Every listed mode runs at 60 Hz.
constexpr D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format)
{
    return {width, height, 60, format};
}

// The order is visible to games, since EnumAdapterModes counts through it within one format. Both
// formats list the same eleven sizes in the same order, so index 8 is 720 by 480 for either.
constexpr D3DDISPLAYMODE Modes[] = {
    Mode(640, 480, D3DFMT_X8R8G8B8),   Mode(800, 600, D3DFMT_X8R8G8B8),   Mode(1024, 768, D3DFMT_X8R8G8B8),
    Mode(1152, 864, D3DFMT_X8R8G8B8),  Mode(1280, 1024, D3DFMT_X8R8G8B8), Mode(1600, 900, D3DFMT_X8R8G8B8),
    Mode(1600, 1024, D3DFMT_X8R8G8B8), Mode(1680, 1050, D3DFMT_X8R8G8B8), Mode(720, 480, D3DFMT_X8R8G8B8),
    Mode(1280, 720, D3DFMT_X8R8G8B8),  Mode(1920, 1080, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_R5G6B5),
    Mode(800, 600, D3DFMT_R5G6B5),     Mode(1024, 768, D3DFMT_R5G6B5),    Mode(1152, 864, D3DFMT_R5G6B5),
    Mode(1280, 1024, D3DFMT_R5G6B5),   Mode(1600, 900, D3DFMT_R5G6B5),    Mode(1600, 1024, D3DFMT_R5G6B5),
    Mode(1680, 1050, D3DFMT_R5G6B5),   Mode(720, 480, D3DFMT_R5G6B5),     Mode(1280, 720, D3DFMT_R5G6B5),
    Mode(1920, 1080, D3DFMT_R5G6B5),
};

// The array's size comes from its type, so a longer text is cut to N - 1 characters and the result
// is always terminated.
template <size_t N>
void CopyText(char (&out)[N], const char* text)
{
    size_t i = 0;
    for (; text[i] && i + 1 < N; ++i) out[i] = text[i];
    out[i] = 0;
}

D3DADAPTER_IDENTIFIER9 MakeIdentifier()
{
    // Starting from zero also clears the bytes behind each text, so the whole structure is the
    // same in every run.
    D3DADAPTER_IDENTIFIER9 identifier{};
    CopyText(identifier.Driver, "nvd3dum.dll");
    CopyText(identifier.Description, "NVIDIA GeForce GTX 690");
    CopyText(identifier.DeviceName, "\\\\.\\DISPLAY10");
    identifier.DriverVersion.HighPart = 0x00090012;
    identifier.DriverVersion.LowPart = 0x000D07E2;
    identifier.VendorId = 0x10DE;
    identifier.DeviceId = 0x1188;
    identifier.SubSysId = 0x26903842;
    identifier.Revision = 0xA1;
    identifier.DeviceIdentifier = {0xD7B71E3E, 0x52C8, 0x11CF, {0x10, 0x5C, 0x9D, 0x06, 0x1C, 0xC2, 0xC4, 0x35}};
    identifier.WHQLLevel = 0;
    return identifier;
}

D3DCAPS9 MakeCaps()
{
    // Fields not named below stay zero, which announces the feature as absent.
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = 0;
    caps.Caps = 0x00020000;
    caps.Caps2 = 0xE0020000;
    caps.Caps3 = 0x000003A0;
    caps.PresentationIntervals = 0x8000000F;
    caps.CursorCaps = 0x1;
    caps.DevCaps = 0x001BBEF0;
    caps.PrimitiveMiscCaps = 0x002FCEF2;
    caps.RasterCaps = 0x07732191;
    caps.ZCmpCaps = 0xFF;
    caps.SrcBlendCaps = 0x3FFF;
    caps.DestBlendCaps = 0x3FFF;
    caps.AlphaCmpCaps = 0xFF;
    caps.ShadeCaps = 0x00084208;
    caps.TextureCaps = 0x0001ECC5;
    caps.TextureFilterCaps = 0x03030700;
    caps.CubeTextureFilterCaps = 0x03030300;
    caps.VolumeTextureFilterCaps = 0x03030300;
    caps.TextureAddressCaps = 0x3F;
    caps.VolumeTextureAddressCaps = 0x3F;
    caps.LineCaps = 0x1F;
    caps.MaxTextureWidth = 8192;
    caps.MaxTextureHeight = 8192;
    caps.MaxVolumeExtent = 2048;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = 8192;
    caps.MaxAnisotropy = 16;
    caps.MaxVertexW = 1.0e10f;
    caps.GuardBandLeft = -1.0e8f;
    caps.GuardBandTop = -1.0e8f;
    caps.GuardBandRight = 1.0e8f;
    caps.GuardBandBottom = 1.0e8f;
    caps.ExtentsAdjust = 0.0f;
    caps.StencilCaps = 0x1FF;
    caps.FVFCaps = 0x00180008;
    caps.TextureOpCaps = 0x03FEFFFF;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.VertexProcessingCaps = 0x17B;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 8;
    caps.MaxVertexBlendMatrices = 4;
    caps.MaxVertexBlendMatrixIndex = 255;
    caps.MaxPointSize = 8192.0f;
    caps.MaxPrimitiveCount = 0xFFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    // Shader versions carry the major number in the second byte and the minor in the lowest:
    // 0xFFFE0300 is vertex shader 3.0, and 0xFFFF0300 below is pixel shader 3.0.
    caps.VertexShaderVersion = 0xFFFE0300;
    // Taken from the shared constant, so the announced register count follows any change to it.
    caps.MaxVertexShaderConst = AnnouncedVertexFloatRegisters;
    caps.PixelShaderVersion = 0xFFFF0300;
    caps.PixelShader1xMaxValue = 65504.0f;
    caps.DevCaps2 = 0x51;
    caps.MaxNpatchTessellationLevel = 0.0f;
    caps.Reserved5 = 0;
    caps.MasterAdapterOrdinal = 0;
    caps.AdapterOrdinalInGroup = 0;
    // A group of one, in line with the single adapter that GetAdapterCount reports.
    caps.NumberOfAdaptersInGroup = 1;
    caps.DeclTypes = 0x3FF;
    caps.NumSimultaneousRTs = 4;
    caps.StretchRectFilterCaps = 0x03000300;
    caps.VS20Caps.Caps = 0x1;
    caps.VS20Caps.DynamicFlowControlDepth = 24;
    caps.VS20Caps.NumTemps = 32;
    caps.VS20Caps.StaticFlowControlDepth = 4;
    caps.PS20Caps.Caps = 0x1F;
    caps.PS20Caps.DynamicFlowControlDepth = 24;
    caps.PS20Caps.NumTemps = 32;
    caps.PS20Caps.StaticFlowControlDepth = 4;
    caps.PS20Caps.NumInstructionSlots = 512;
    caps.VertexTextureFilterCaps = 0x1B031B00;
    caps.MaxVShaderInstructionsExecuted = 0xFFFFFFFF;
    caps.MaxPShaderInstructionsExecuted = 0xFFFF;
    caps.MaxVertexShader30InstructionSlots = 32768;
    caps.MaxPixelShader30InstructionSlots = 4096;
    return caps;
}

}  // namespace

const D3DADAPTER_IDENTIFIER9& AdapterIdentifier()
{
    // Built on the first call; the language makes this happen once even when threads race. The
    // reference stays valid until the program ends.
    static const D3DADAPTER_IDENTIFIER9 identifier = MakeIdentifier();
    return identifier;
}

const D3DDISPLAYMODE& CurrentDisplayMode()
{
    // This mode is also an entry of Modes, so a game that looks up its current mode in the list
    // finds it.
    static constexpr D3DDISPLAYMODE mode = {1280, 720, 60, D3DFMT_X8R8G8B8};
    return mode;
}

std::span<const D3DDISPLAYMODE> DisplayModes()
{
    return Modes;
}

const D3DCAPS9& DeviceCaps()
{
    static const D3DCAPS9 caps = MakeCaps();
    return caps;
}

uint32_t FormatIndex(D3DFORMAT format)
{
    return IndexIn(Formats, format);
}

uint32_t AdapterFormatIndex(D3DFORMAT format)
{
    return IndexIn(AdapterFormats, format);
}

uint32_t ResourceTypeIndex(D3DRESOURCETYPE type)
{
    return IndexIn(ResourceTypes, type);
}

// The result has one bit for each position in Formats. For example, adapter format 3 in full
// screen gives 8, so only D3DFMT_R5G6B5 fits.
uint64_t BackBufferSupport(uint32_t adapterFormat, bool windowed)
{
    if (adapterFormat >= AdapterFormatCount) return 0;
    // In a window the adapter format has no influence beyond having to be a known one.
    return windowed ? WindowedBackBuffers : FullScreenBackBuffers[adapterFormat];
}

uint32_t MultisampleQualityLevels(uint32_t format, D3DMULTISAMPLE_TYPE type)
{
    // CheckDeviceMultiSampleType compares with the same number, so the two must stay equal.
    constexpr uint32_t Unsupported = 0xFFFF;
    if (format >= FormatCount) return Unsupported;
    // Tested before the list, so every known format has one level without multisampling, even
    // those that can't multisample.
    if (type == D3DMULTISAMPLE_NONE) return 1;
    if (IndexIn(MultisampleFormats, Formats[format]) == std::size(MultisampleFormats)) return Unsupported;
    switch (type) {
    case D3DMULTISAMPLE_NONMASKABLE:
        return 8;
    case D3DMULTISAMPLE_2_SAMPLES:
        return 1;
    case D3DMULTISAMPLE_4_SAMPLES:
        return 8;
    case D3DMULTISAMPLE_8_SAMPLES:
        return 4;
    // Other sample counts, such as 3 or 16, are refused for every format.
    default:
        return Unsupported;
    }
}

uint16_t FormatSupport(uint32_t format, uint32_t resourceType)
{
    // Both numbers are used as array indexes below, so the list lengths that failed lookups return
    // have to stop here.
    if (format >= FormatCount || resourceType >= ResourceTypeCount) return 0;
    for (const Support& row : SupportRows)
        if (row.format == Formats[format]) return row.masks[resourceType];
    return 0;
}

// Expects a single flag. A combination such as render target with dynamic equals no entry and gets
// 13, so callers split the usage first. The search starts at 1 because entry 0 means no flag.
uint32_t UsageBit(DWORD usage)
{
    for (uint32_t bit = 1; bit < std::size(Usages); ++bit)
        if (Usages[bit] == usage) return bit;
    return UnknownUsageBit;
}

uint64_t ConversionTargets(uint32_t format)
{
    // A failed lookup passes 55, which would read past the table.
    return format < FormatCount ? Conversions[format] : 0;
}

}  // namespace tevra
