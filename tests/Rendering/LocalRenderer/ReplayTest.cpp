// The replay through the in-process path: records written as the proxies write them go through the session to the
// local renderer, which draws on Wine's Direct3D 11; frames are read where the encoder gets them and read-backs as
// the game gets them, in its own pitches.

#include "Common/Utility/Json.h"
#include "Compression/CloudBufferCompression.h"
#include "Rendering/CommandBuffer/Records/DeviceRecords.h"
#include "Rendering/CommandBuffer/Records/DrawRecords.h"
#include "Rendering/CommandBuffer/Records/QueryRecords.h"
#include "Rendering/CommandBuffer/Records/ReleaseRecords.h"
#include "Rendering/CommandBuffer/Records/ResourceRecords.h"
#include "Rendering/CommandBuffer/Records/ShaderRecords.h"
#include "Rendering/CommandBuffer/Records/StateObjectRecords.h"
#include "Rendering/CommandBuffer/Records/StateRecords.h"
#include "Rendering/CommandBuffer/Records/SwapChainRecords.h"
#include "Rendering/CommandBuffer/Records/UpdateRecords.h"
#include "Rendering/CommandBuffer/Records/ViewRecords.h"
#include "Rendering/LocalRenderer/ReplayLink.h"
#include "Utility/PropertyStore.h"

#include <d3dcompiler.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

namespace {

using namespace tevra;
using tests::ReplayLink;

// Records name objects by handles that the writer of the stream picks, so the helpers below and
// the tests must agree on these numbers. A record that uses a handle has to follow the one that
// creates it. Tests that make further objects take numbers from 20 upwards, clear of this block.
constexpr Handle SwapChainHandle = 1, DeviceHandle = 2, ContextHandle = 3, BackBufferHandle = 4, TargetView = 5;
constexpr Handle VertexShaderHandle = 6, ColourShader = 7, TextureShader = 8, ColourBuffer = 9;
constexpr Handle PictureTexture = 10, PictureView = 11, PointSampler = 12;

// The vertex shader needs no vertex buffer or input layout. Vertex ids 0, 1 and 2 give uv (0,0),
// (2,0) and (0,2), hence positions (-1,1), (3,1) and (-1,-3): one clockwise triangle that covers
// the whole viewport, with uv running from 0 to 1 across the visible part. A draw of three
// vertices therefore fills whatever viewport is set.
constexpr char ShaderSource[] = R"(
cbuffer Colour : register(b0) { float4 colour; };
Texture2D picture : register(t0);
SamplerState pointSampler : register(s0);
struct Vertex { float4 position : SV_Position; float2 uv : TEXCOORD0; };
Vertex vs(uint id : SV_VertexID)
{
    Vertex v;
    v.uv = float2((id << 1) & 2, id & 2);
    v.position = float4(v.uv * float2(2, -2) + float2(-1, 1), 0, 1);
    return v;
}
float4 psColour(Vertex v) : SV_Target { return colour; }
float4 psTexture(Vertex v) : SV_Target { return picture.Sample(pointSampler, v.uv); }
)";

// Returns the bytecode as a copy, because the blob goes with its ComPtr at the end of the
// function. A failed compilation gives an empty vector and no message, so it shows up later as a
// shader without code rather than here.
std::vector<std::byte> Compile(const char* entry, const char* target)
{
    ComPtr<ID3DBlob> code, errors;
    // The length leaves out the terminating zero of the string literal, which is not part of the
    // source text.
    HRESULT result = D3DCompile(ShaderSource, sizeof(ShaderSource) - 1, "replay", nullptr, nullptr, entry, target, 0, 0,
                                &code, &errors);
    if (FAILED(result)) return {};
    auto* bytes = static_cast<const std::byte*>(code->GetBufferPointer());
    return std::vector<std::byte>(bytes, bytes + code->GetBufferSize());
}

// Vertex and pixel shaders share one record layout, so the command id is the template argument and
// the rest is the same.
template <CommandFid Fid>
void WriteShader(ReplayLink& link, Handle handle, const std::vector<std::byte>& code)
{
    CreateShaderRecord<Fid> record = {};
    record.device = DeviceHandle;
    record.shader = handle;
    // The true length has to travel in the record: Write pads the command to a larger size, so the
    // bytecode's end cannot be told from the command's size.
    record.bytecodeLength = static_cast<uint32_t>(code.size());
    link.Write(record, code);
}

// Takes two records: the first creates the device, context and swap chain under their handles, the
// second gives the back buffer its own handle. Views of the back buffer can be written only after
// both. Calling it again reuses the same handles, so the new swap chain takes the place of the old
// one.
void WriteSwapChain(ReplayLink& link, uint32_t width, uint32_t height, DXGI_FORMAT format, uint32_t samples)
{
    CreateDeviceAndSwapChainRecord chain = {};
    chain.desc = {width, height, 60,      1, static_cast<uint32_t>(format),
                  0,     0,      samples, 0, DXGI_USAGE_RENDER_TARGET_OUTPUT,
                  1,     1,      0,       0};
    chain.swapChain = SwapChainHandle;
    chain.device = DeviceHandle;
    chain.immediateContext = ContextHandle;
    link.Write(chain);
    SwapChainBuffersCreatedRecord buffers = {};
    buffers.swapChain = SwapChainHandle;
    buffers.backBuffers[0] = BackBufferHandle;
    link.Write(buffers);
}

// With DXGI_FORMAT_UNKNOWN the record says that it has no description, and the view takes the
// resource's own format. Any other format sends a description, whose dimension must match the
// resource: a view of a multisampled texture needs TEXTURE2DMS.
void WriteTargetView(ReplayLink& link, Handle view, Handle resource, DXGI_FORMAT viewFormat, bool multisampled)
{
    CreateRenderTargetViewRecord record = {};
    record.device = DeviceHandle;
    record.view = view;
    record.resource = resource;
    if (viewFormat != DXGI_FORMAT_UNKNOWN) {
        record.hasDesc = 1;
        record.desc.Format = viewFormat;
        record.desc.ViewDimension = multisampled ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D;
    }
    link.Write(record);
}

// The handles follow the fixed part as payload and count says how many there are. The other fields
// stay zero, so no depth view is named.
void WriteTargets(ReplayLink& link, const std::vector<Handle>& views)
{
    OMSetRenderTargetsRecord record = {};
    record.count = static_cast<uint32_t>(views.size());
    link.Write(record, tests::AsBytes(views));
}

void WriteViewport(ReplayLink& link, float x, float y, float width, float height)
{
    RSSetViewportsRecord record = {};
    record.count = 1;
    std::vector<RecordViewport> viewport = {{x, y, width, height, 0.0f, 1.0f}};
    link.Write(record, tests::AsBytes(viewport));
}

// One record serves both stages, since Write copies its bytes into the command buffer before the
// fields are changed. The vertex shader is bound again each time, so a caller has to name just the
// pixel shader.
void WriteShaderBinding(ReplayLink& link, Handle pixelShader)
{
    SetShaderRecord record = {};
    record.stage = ShaderStage::VS;
    record.shader = VertexShaderHandle;
    link.Write(record);
    record.stage = ShaderStage::PS;
    record.shader = pixelShader;
    link.Write(record);
}

// Replaces the whole 16-byte constant buffer with four floats, so rgba must hold exactly four
// values to match count. The update sits in the stream between the draws, and each draw must see
// the colour written just before it.
void WriteColour(ReplayLink& link, const std::vector<float>& rgba)
{
    UpdateSubresourceRecord record = {};
    record.context = ContextHandle;
    record.resource = ColourBuffer;
    record.byteWidth = 16;
    record.mode = static_cast<uint32_t>(CloudBufferCompressionMode::NOCOMPRESSION);
    record.count = 16;
    link.Write(record, tests::AsBytes(rgba));
}

// For a plain draw the first argument is the vertex count; the others stay zero, so drawing starts
// at vertex 0.
void WriteDraw(ReplayLink& link, uint32_t vertices)
{
    DrawRecord record = {};
    record.context = ContextHandle;
    record.kind = DrawKind::Draw;
    record.arguments[0] = vertices;
    link.Write(record);
}

// Ends a frame: the present is the last record of its block, and the flush marks that block as the
// end of the frame. The two times give each frame the same 16 ms, whatever its number.
void WritePresent(ReplayLink& link, uint32_t frame)
{
    PresentRecord record = {};
    record.swapChain = SwapChainHandle;
    record.frameNumber = frame;
    record.previousPresentEnd = 1.0;
    record.presentTime = 1.016;
    link.Write(record);
    link.Flush(true);
}

// Copies one resource into another on the GPU and reads the copy back as the game would.
bool CopyAndReadBack(ReplayLink& link, Handle source, Handle destination, tests::Reply& reply)
{
    CopyResourceRecord copy = {};
    copy.srcResource = source;
    copy.dstResource = destination;
    link.Write(copy);
    MapRecord map = {};
    map.resource = destination;
    map.mapType = D3D11_MAP_READ;
    link.Write(map);
    // Records wait in the open block until it is flushed. Without this the map would never reach
    // the replay and the wait below would run into its time limit.
    link.Flush();
    // The reply carries the handle of the mapped resource, which is the destination and not the
    // source.
    return link.WaitForReply(destination, reply);
}

// Shaders, the colour constant buffer and a 2 x 1 picture whose initial data arrives ahead of it with the game's
// wider pitch but packed rows.
void WritePipeline(ReplayLink& link)
{
    WriteShader<FID_CloudCreateVertexShader>(link, VertexShaderHandle, Compile("vs", "vs_4_0"));
    WriteShader<FID_CloudCreatePixelShader>(link, ColourShader, Compile("psColour", "ps_4_0"));
    WriteShader<FID_CloudCreatePixelShader>(link, TextureShader, Compile("psTexture", "ps_4_0"));

    CreateBufferRecord constants = {};
    constants.device = DeviceHandle;
    constants.buffer = ColourBuffer;
    // A default-usage buffer without CPU access, because WriteColour changes it through
    // UpdateSubresource records and not by mapping.
    constants.desc = {16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    link.Write(constants);

    // The data names the texture by a handle that does not exist yet; the replay has to keep the
    // bytes until the create record below announces one subresource and takes them up.
    SubresourceDataRecord data = {};
    data.texture = PictureTexture;
    // The pitch is what the game passed, while size counts the bytes sent: one row of two texels
    // of 4 bytes is 8. Reading the payload with a stride of 256 would run past its end on a
    // texture with more rows.
    data.sysMemPitch = 256;
    data.size = 8;
    std::vector<uint8_t> texels = {255, 0, 255, 255, 0, 255, 255, 255};  // magenta, cyan
    link.Write(data, tests::AsBytes(texels));
    CreateTexture2DRecord picture = {};
    picture.device = DeviceHandle;
    picture.texture = PictureTexture;
    picture.desc = {2, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE,
                    0, 0};
    picture.subresourceCount = 1;
    link.Write(picture);
    CreateShaderResourceViewRecord view = {};
    view.device = DeviceHandle;
    view.resource = PictureTexture;
    view.view = PictureView;
    link.Write(view);
    // Point filtering and clamping keep the two texels apart: the left half of the picture is pure
    // magenta and the right half pure cyan, with no blend between them, so the tests can compare
    // exact colours.
    CreateSamplerStateRecord sampler = {};
    sampler.device = DeviceHandle;
    sampler.state = PointSampler;
    sampler.desc = {D3D11_FILTER_MIN_MAG_MIP_POINT,
                    D3D11_TEXTURE_ADDRESS_CLAMP,
                    D3D11_TEXTURE_ADDRESS_CLAMP,
                    D3D11_TEXTURE_ADDRESS_CLAMP,
                    0,
                    1,
                    D3D11_COMPARISON_NEVER,
                    {0, 0, 0, 0},
                    0,
                    D3D11_FLOAT32_MAX};
    link.Write(sampler);
}

// Four coloured quadrants, the last grey, and the picture in the middle.
void WriteScene(ReplayLink& link, float width, float height)
{
    // The scene expects WritePipeline to have been written before and a render target to be bound.
    // It sets its other state itself, so it can be written once for each frame.
    IASetPrimitiveTopologyRecord topology = {};
    topology.topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    link.Write(topology);
    WriteShaderBinding(link, ColourShader);
    SetShaderConstantsRecord constants = {};
    constants.stage = ShaderStage::PS;
    // Bit 0 of the mask stands for slot b0, and the payload holds one handle for the one bit set.
    constants.slotMask = 1;
    link.Write(constants, tests::AsBytes(std::vector<Handle>{ColourBuffer}));
    const std::vector<float> colours[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 1}};
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        // The column is quadrant % 2 and the row is quadrant >= 2. At 1280 x 720, quadrant 3 gets
        // its corner at (640, 360) and a size of 640 x 360.
        WriteViewport(link, float(quadrant % 2) * width / 2, float(quadrant >= 2) * height / 2, width / 2, height / 2);
        WriteColour(link, colours[quadrant]);
        WriteDraw(link, 3);
    }
    // Drawn last so that it covers the inner corners of the quadrants. At 1280 x 720 it spans x
    // from 540 to 740 and y from 260 to 460, and its two colours meet at x = 640.
    WriteViewport(link, width / 2 - 100, height / 2 - 100, 200, 200);
    WriteShaderBinding(link, TextureShader);
    SetShaderResourcesRecord views = {};
    views.stage = ShaderStage::PS;
    views.count = 1;
    link.Write(views, tests::AsBytes(std::vector<Handle>{PictureView}));
    SetSamplersRecord samplers = {};
    samplers.stage = ShaderStage::PS;
    samplers.count = 1;
    link.Write(samplers, tests::AsBytes(std::vector<Handle>{PointSampler}));
    WriteDraw(link, 3);
}

// Gives each test its own device, renderer and session. The property root is shared by the whole
// process, so it is replaced by an empty one on both sides of the link's life, and settings
// neither leak into a test nor out of it.
class ReplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        ReplacePropertyRoot(std::make_unique<json::Complex>());
        link = std::make_unique<ReplayLink>();
        // Ready is false if the device, the connection or the renderer's handshake failed. The
        // link then has no command buffer, and the assertion keeps the test body from writing
        // through a null pointer.
        ASSERT_TRUE(link->Ready());
    }
    void TearDown() override
    {
        // The link goes first: destroying it stops the renderer, so the root is not exchanged
        // under a running replay.
        link.reset();
        ReplacePropertyRoot(std::make_unique<json::Complex>());
    }

    std::unique_ptr<ReplayLink> link;
};

struct FrameCase {
    const char* name;
    DXGI_FORMAT format;
    uint32_t samples;
    DXGI_FORMAT viewFormat;  // UNKNOWN: a view without description
    // A plain UNORM target stores 0.5 as 0.5 * 255 = 127.5, rounded to 128. Through an sRGB view
    // the linear 0.5 is encoded as about 0.735, which is stored as 188.
    uint8_t grey;            // 0.5 as the back buffer stores it
};

class FrameTest : public ReplayTest, public testing::WithParamInterface<FrameCase> {};

// Writes three frames of the same scene and inspects the third, so the path is tested after
// earlier frames have already passed through it. The expected format is the back buffer's own,
// even where the view casts it or the buffer has several samples.
TEST_P(FrameTest, PresentedFramesReachTheEncoderWithTheirPixels)
{
    const FrameCase& c = GetParam();
    WriteSwapChain(*link, 1280, 720, c.format, c.samples);
    WriteTargetView(*link, TargetView, BackBufferHandle, c.viewFormat, c.samples > 1);
    WritePipeline(*link);
    for (uint32_t frame = 0; frame < 3; ++frame) {
        // The view stays bound at the present: a cast view's drawing must still reach the frame.
        WriteTargets(*link, {TargetView});
        WriteScene(*link, 1280, 720);
        WritePresent(*link, frame);
    }
    std::vector<tests::CapturedFrame> frames = link->WaitForFrames(3);
    // WaitForFrames returns what it has when its time runs out, so the count must be checked
    // before frames[2] is touched.
    ASSERT_GE(frames.size(), 3u);
    const tests::CapturedFrame& frame = frames[2];
    EXPECT_EQ(frame.width, 1280u);
    EXPECT_EQ(frame.height, 720u);
    EXPECT_EQ(frame.format, c.format);
    using Rgba = std::array<uint8_t, 4>;
    // The first three points are the centres of their quadrants, clear of the picture and of all
    // edges.
    EXPECT_EQ(frame.Rgba(320, 180), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(frame.Rgba(960, 180), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(frame.Rgba(320, 540), (Rgba{0, 0, 255, 255}));
    // Grey is the value that tells the encodings apart: 0 and 1 are stored alike with and without
    // sRGB, so the pure colours would pass even if the cast were lost. The point lies in the last
    // quadrant, outside the picture.
    Rgba grey = frame.Rgba(1100, 700);
    EXPECT_NEAR(grey[0], c.grey, 2);
    EXPECT_EQ(frame.Rgba(590, 360), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(frame.Rgba(690, 360), (Rgba{0, 255, 255, 255}));

    // Stops the renderer before its statistics are read from this thread, since the replay updates
    // them while it runs.
    link->Close();
    const RenderStatistics& statistics = link->Renderer().Context().statistics;
    // GPU timings come from queries whose results may be missing or unusable, so the test asks for
    // a finite time that is not negative and for no particular value.
    EXPECT_TRUE(std::isfinite(statistics.timing.gpuRender));
    EXPECT_GE(statistics.timing.gpuRender, 0.0);
}

// The cases cover both byte orders, a back buffer that must be resolved to one sample for each
// pixel, and a view that casts the format. The last argument makes the case's name part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Formats, FrameTest,
                         testing::Values(FrameCase{"Rgba", DXGI_FORMAT_R8G8B8A8_UNORM, 1, DXGI_FORMAT_UNKNOWN, 128},
                                         FrameCase{"Bgra", DXGI_FORMAT_B8G8R8A8_UNORM, 1, DXGI_FORMAT_UNKNOWN, 128},
                                         FrameCase{"FourSamples", DXGI_FORMAT_R8G8B8A8_UNORM, 4, DXGI_FORMAT_UNKNOWN,
                                                   128},
                                         FrameCase{"SrgbViewBoundAtPresent", DXGI_FORMAT_R8G8B8A8_UNORM, 1,
                                                   DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 188}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fills a view without shaders, a viewport or a bound target, which suits tests that need just one
// known colour for each frame.
void WriteClear(ReplayLink& link, Handle view, float red, float green, float blue)
{
    ClearRenderTargetViewRecord record = {};
    record.renderTargetView = view;
    record.color[0] = red, record.color[1] = green, record.color[2] = blue, record.color[3] = 1.0f;
    link.Write(record);
}

// The encoder reads the staging textures in place: each stays mapped and unchanged until the encoder lets it go,
// before a later present copies into it and before a new swap chain replaces it.
TEST_F(ReplayTest, TheStagingTextureStaysMappedUntilTheEncoderLetsItGo)
{
    // The second swap chain takes over the handle of the back buffer, but its view gets a new
    // number.
    constexpr Handle secondView = 40;
    WriteSwapChain(*link, 1280, 720, DXGI_FORMAT_R8G8B8A8_UNORM, 1);
    WriteTargetView(*link, TargetView, BackBufferHandle, DXGI_FORMAT_UNKNOWN, false);
    // Held by the encoder, the first two frames take two textures.
    link->StallEncoder(true);
    WriteClear(*link, TargetView, 1, 0, 0);
    WritePresent(*link, 0);
    WriteClear(*link, TargetView, 0, 1, 0);
    WritePresent(*link, 1);
    ASSERT_EQ(link->WaitForFrames(2).size(), 2u);
    // While stalled, the encoder refuses to release a mapping unless the caller waits. The second
    // present thus cannot reuse the first frame's texture, and two mappings stay held at once.
    EXPECT_EQ(link->HeldMappings(), 2u);
    // The encoder has to go on before the swap chain is replaced: a release that waits blocks
    // until the stall ends, and the replay would hang there.
    link->StallEncoder(false);
    // The game lets its back buffer go before it makes the next swap chain.
    ReleaseRecord release = {};
    release.count = 2;
    link->Write(release, tests::AsBytes(std::vector<Handle>{TargetView, BackBufferHandle}));
    // Releases are replayed after the context commands of their block. Ending the block here makes
    // the old view and back buffer go before the records that use the back buffer's handle again.
    link->Flush();
    WriteSwapChain(*link, 640, 360, DXGI_FORMAT_B8G8R8A8_UNORM, 1);
    WriteTargetView(*link, secondView, BackBufferHandle, DXGI_FORMAT_UNKNOWN, false);
    WriteClear(*link, secondView, 0, 0, 1);
    WritePresent(*link, 2);
    // The frames are awaited before Close, which drops the session and could otherwise cut off the
    // last present.
    std::vector<tests::CapturedFrame> frames = link->WaitForFrames(3);
    link->Close();
    ASSERT_EQ(frames.size(), 3u);
    using Rgba = std::array<uint8_t, 4>;
    EXPECT_EQ(frames[0].Rgba(640, 360), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(frames[1].Rgba(640, 360), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(frames[2].width, 640u);
    EXPECT_EQ(frames[2].Rgba(320, 180), (Rgba{0, 0, 255, 255}));
    // The new swap chain let the first two go; the last frame is held until the renderer goes.
    EXPECT_EQ(link->HeldMappings(), 1u);
    // On release the encoder compares the mapped rows with the copy it took when the frame came
    // in, so a texture overwritten or unmapped too early counts as a fault.
    EXPECT_EQ(link->MappingFaults(), 0u);
}

// An encoder that reads frames in place holds up the replay only once all of its slots hold frames.
TEST_F(ReplayTest, AStalledEncoderTakesAFrameForEachSlotBeforeTheReplayWaits)
{
    // Must equal EncoderSlots in ReplayLink.cpp, which is not visible here.
    constexpr uint32_t slots = 5;
    WriteSwapChain(*link, 320, 240, DXGI_FORMAT_B8G8R8A8_UNORM, 1);
    WriteTargetView(*link, TargetView, BackBufferHandle, DXGI_FORMAT_UNKNOWN, false);
    link->StallEncoder(true);
    for (uint32_t frame = 0; frame < slots; ++frame) {
        // Each frame gets its own red, so a lost, repeated or reordered frame is noticed: frames 0
        // to 4 are stored as about 0, 32, 64, 96 and 128.
        WriteClear(*link, TargetView, float(frame) / 8, 0, 0);
        WritePresent(*link, frame);
    }
    // The encoder is still stalled here, so all five frames must arrive without a single mapping
    // being let go. If the replay waited sooner, this would time out with fewer.
    EXPECT_EQ(link->WaitForFrames(slots).size(), slots);
    EXPECT_EQ(link->HeldMappings(), slots);
    link->StallEncoder(false);
    WriteClear(*link, TargetView, 1, 0, 0);
    // The sixth frame is written after the stall has ended, as no slot would be free for it
    // before.
    WritePresent(*link, slots);
    std::vector<tests::CapturedFrame> frames = link->WaitForFrames(slots + 1);
    link->Close();
    ASSERT_EQ(frames.size(), slots + 1);
    for (uint32_t frame = 0; frame <= slots; ++frame)
        EXPECT_NEAR(frames[frame].Rgba(160, 120)[0], frame < slots ? frame * 255 / 8 : 255, 1) << "frame " << frame;
    // The encoder also counts a fault when a frame arrives while five mappings are held, so the
    // replay must have released one before it submitted the sixth frame.
    EXPECT_EQ(link->MappingFaults(), 0u);
}

// A texture read back after a GPU copy, in the game's layout: rows of rowBytes padded to the 128-byte pitch.
struct ReadBackCase {
    const char* name;
    bool volume;
    uint32_t width, height, depth;
    // gamePitch is the row size rounded up to a multiple of 128, and gameBytes is that pitch times
    // the rows of all slices. A row of 100 texels has 400 bytes, so the pitch is 512 and 100 rows
    // take 51200; 4 texels have 16 bytes, so the pitch is 128 and 4 x 4 rows take 2048.
    uint32_t gamePitch, gameBytes;
};

class TextureReadBackTest : public ReplayTest, public testing::WithParamInterface<ReadBackCase> {};

TEST_P(TextureReadBackTest, ComesBackInTheGamesPitches)
{
    const ReadBackCase& c = GetParam();
    constexpr Handle written = 20, copied = 21;
    for (Handle texture : {written, copied}) {
        if (c.volume) {
            CreateTexture3DRecord record = {};
            record.device = DeviceHandle;
            record.texture = texture;
            record.desc = {c.width,
                           c.height,
                           c.depth,
                           1,
                           DXGI_FORMAT_R8G8B8A8_UNORM,
                           D3D11_USAGE_STAGING,
                           0,
                           D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE,
                           0};
            link->Write(record);
        } else {
            CreateTexture2DRecord record = {};
            record.device = DeviceHandle;
            record.texture = texture;
            // The plane's flags allow the CPU to write but not to read, yet its copy is mapped for
            // reading below, so this case also covers a read-back that the game's own flags do not
            // provide for.
            record.desc = {c.width,
                           c.height,
                           1,
                           1,
                           DXGI_FORMAT_R8G8B8A8_UNORM,
                           {1, 0},
                           D3D11_USAGE_STAGING,
                           0,
                           D3D11_CPU_ACCESS_WRITE,
                           0};
            link->Write(record);
        }
    }
    std::vector<uint8_t> game(c.gameBytes, 0);
    uint32_t rowBytes = c.width * 4;
    for (uint32_t z = 0; z < c.depth; ++z) {
        for (uint32_t y = 0; y < c.height; ++y) {
            for (uint32_t x = 0; x < rowBytes; ++x) {
                // Slices follow each other without a gap: in the volume, slice 1 row 2 is the
                // sixth row counted from 0 and starts at byte 768. Different factors for x, y and
                // z make a shifted row or a swapped slice visible. The padding stays zero.
                game[(size_t(z) * c.height + y) * c.gamePitch + x] = uint8_t(x * 7 + y * 13 + z * 29);
            }
        }
    }
    // The unmap carries the bytes that the game wrote, laid out in its own pitch. The driver's
    // pitch may differ, so the replay has to copy row by row, and the read-back has to do the
    // reverse.
    UnmapRecord unmap = {};
    unmap.context = ContextHandle;
    unmap.resource = written;
    unmap.mapType = D3D11_MAP_WRITE;
    unmap.length = unmap.count = c.gameBytes;
    link->Write(unmap, tests::AsBytes(game));
    tests::Reply reply;
    ASSERT_TRUE(CopyAndReadBack(*link, written, copied, reply));
    EXPECT_EQ(reply.envelope.replyKey, 0u);
    EXPECT_EQ(reply.envelope.mode, 0u);
    EXPECT_EQ(reply.envelope.dataSize, c.gameBytes);
    // A texture comes back uncoded with mode 0, so the number of updated units is simply the
    // number of bytes.
    EXPECT_EQ(reply.envelope.updatedUnits, c.gameBytes);
    ASSERT_EQ(reply.payload.size(), c.gameBytes);
    for (uint32_t z = 0; z < c.depth; ++z) {
        for (uint32_t y = 0; y < c.height; ++y) {
            size_t at = (size_t(z) * c.height + y) * c.gamePitch;
            // Compares the texels of each row and leaves out the padding behind them, whose
            // content is not promised.
            ASSERT_EQ(std::memcmp(reply.payload.data() + at, game.data() + at, rowBytes), 0)
                << "slice " << z << " row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Textures, TextureReadBackTest,
                         testing::Values(ReadBackCase{"Plane", false, 100, 100, 1, 512, 51200},
                                         ReadBackCase{"Volume", true, 4, 4, 4, 128, 2048}),
                         [](const auto& info) { return std::string(info.param.name); });

class BufferReadBackTest : public ReplayTest, public testing::WithParamInterface<uint32_t> {};

// The buffer is written by the game and then, behind its back, by a GPU copy; the read-back is coded against what
// the game last saw, so decoding it onto the game's shadow must give the buffer.
TEST_P(BufferReadBackTest, DecodesOntoTheGamesShadow)
{
    const uint32_t size = GetParam();
    constexpr Handle source = 30, buffer = 31;
    std::vector<uint8_t> pattern(size);
    for (uint32_t i = 0; i < size; ++i) pattern[i] = uint8_t(i * 11 + 3);
    CreateBufferRecord create = {};
    create.device = DeviceHandle;
    create.buffer = source;
    create.desc = {size, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0, 0};
    create.hasInitialData = 1;
    link->Write(create, tests::AsBytes(pattern));
    // The same record is written again for the second buffer. The initial data flag must be
    // cleared, since no payload follows this time.
    create.buffer = buffer;
    create.desc = {size, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE, 0, 0};
    create.hasInitialData = 0;
    link->Write(create);

    std::vector<uint8_t> expected(size, 0);
    // With 4096 bytes the update covers bytes 1365 to 1464 and the GPU copy below covers 4032 to
    // 4095. The two ranges do not overlap, so each can be recognised in the result; the rest of
    // the buffer is expected to be zero.
    uint32_t offset = size / 3, length = 100;
    std::vector<uint8_t> update(length, 0xA5);
    std::copy(update.begin(), update.end(), expected.begin() + offset);
    UnmapRecord unmap = {};
    unmap.context = ContextHandle;
    unmap.resource = buffer;
    unmap.mapType = D3D11_MAP_WRITE;
    unmap.offset = offset;
    unmap.length = unmap.count = length;
    unmap.mode = static_cast<uint32_t>(CloudBufferCompressionMode::NOCOMPRESSION);
    link->Write(unmap, tests::AsBytes(update));

    CopySubresourceRegionRecord copy = {};
    copy.context = ContextHandle;
    copy.srcResource = source;
    copy.dstResource = buffer;
    // For buffers the x coordinates count bytes: the first 64 bytes of the source land on the last
    // 64 of the destination.
    copy.dstX = size - 64;
    copy.srcBox = {0, 0, 0, 64, 1, 1};
    link->Write(copy);
    std::copy(pattern.begin(), pattern.begin() + 64, expected.begin() + (size - 64));

    // Plays the game's side: it holds zeros and the game's own update but not the GPU copy, which
    // the game cannot know of. The reply must supply just that difference.
    CloudBufferCompression shadow;
    ASSERT_TRUE(shadow.Initialize(size));
    ASSERT_TRUE(shadow.Clear(size));
    std::copy(update.begin(), update.end(), shadow.Shadow() + offset);
    MapRecord map = {};
    map.context = ContextHandle;
    map.resource = buffer;
    map.mapType = D3D11_MAP_READ;
    // The first round must bring the copied bytes. By the second the replay has to have brought
    // its own shadow up to date, so that the same map yields an empty reply.
    for (int round = 0; round < 2; ++round) {
        link->Write(map);
        link->Flush();
        tests::Reply reply;
        ASSERT_TRUE(link->WaitForReply(buffer, reply));
        EXPECT_EQ(reply.envelope.dataSize, size);
        if (round == 1) {
            // Nothing changed since the first read-back.
            EXPECT_EQ(reply.envelope.updatedUnits, 0u);
            EXPECT_EQ(reply.envelope.mode, 0u);
            EXPECT_TRUE(reply.payload.empty());
            continue;
        }
        ASSERT_NE(reply.envelope.updatedUnits, 0u);
        // Decoding changes the shadow in place, so bytes that the reply does not mention keep the
        // value they already had.
        ASSERT_TRUE(shadow.Decompress(reply.envelope.mode, 0, reply.envelope.updatedUnits, reply.payload));
        ASSERT_EQ(std::memcmp(shadow.Shadow(), expected.data(), size), 0);
    }
}

// The odd sizes, one byte past 4096 and one past 1048576, leave an incomplete unit at the end of
// the buffer if it is coded in units of several bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, BufferReadBackTest, testing::Values(4096u, 4097u, 1048577u));

// A constant buffer is rewritten whole from its shadow: an update with a box lands at the box, and the rest is the
// shadow's, not bytes shifted by the box's left edge.
TEST_F(ReplayTest, AConstantBufferUpdateWithABoxLandsAtTheBox)
{
    constexpr uint32_t size = 256, left = 16, right = 32;
    constexpr Handle constants = 35, staging = 36;
    CreateBufferRecord create = {};
    create.device = DeviceHandle;
    create.buffer = constants;
    create.desc = {size, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    link->Write(create);
    create.buffer = staging;
    create.desc = {size, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    link->Write(create);

    std::vector<uint8_t> update(right - left, 0xA5);
    UpdateSubresourceRecord record = {};
    record.context = ContextHandle;
    record.resource = constants;
    // byteWidth is the size of the whole buffer, 256, while count covers the 16 bytes inside the
    // box that are actually sent.
    record.byteWidth = size;
    record.dstBox = {left, 0, 0, right, 1, 1};
    record.mode = static_cast<uint32_t>(CloudBufferCompressionMode::NOCOMPRESSION);
    record.count = right - left;
    link->Write(record, tests::AsBytes(update));

    // The staging buffer's shadow follows the copy, so the read-back is coded against these bytes.
    std::vector<uint8_t> expected(size, 0);
    std::fill(expected.begin() + left, expected.begin() + right, uint8_t(0xA5));
    CloudBufferCompression shadow;
    ASSERT_TRUE(shadow.Initialize(size));
    // The shadow starts out with the expected result. If the replay agrees, it has nothing to
    // send; if the update landed elsewhere, the reply would bring the wrong bytes in and the
    // comparison at the end would fail.
    ASSERT_TRUE(shadow.SetData(expected.data(), size));
    tests::Reply reply;
    ASSERT_TRUE(CopyAndReadBack(*link, constants, staging, reply));
    ASSERT_EQ(reply.envelope.dataSize, size);
    // Zero units mean that the buffer already equals the shadow, and there is nothing to decode.
    if (reply.envelope.updatedUnits != 0) {
        ASSERT_TRUE(shadow.Decompress(reply.envelope.mode, 0, reply.envelope.updatedUnits, reply.payload));
    }
    EXPECT_EQ(std::vector<uint8_t>(shadow.Shadow(), shadow.Shadow() + size), expected);
}

TEST_F(ReplayTest, OcclusionQueriesCountTheSamplesDrawn)
{
    WriteSwapChain(*link, 256, 256, DXGI_FORMAT_R8G8B8A8_UNORM, 1);
    WriteTargetView(*link, TargetView, BackBufferHandle, DXGI_FORMAT_UNKNOWN, false);
    WritePipeline(*link);
    WriteTargets(*link, {TargetView});
    IASetPrimitiveTopologyRecord topology = {};
    topology.topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    link->Write(topology);
    // No constant buffer is bound, so the colour is zero, but that does not matter here: the query
    // counts samples, whatever is written to them.
    WriteShaderBinding(*link, ColourShader);

    struct Case {
        Handle query;
        float x;  // a viewport wholly outside the target draws nothing
        uint64_t samples;
    };
    // The full-viewport triangle covers 64 x 64 pixels with one sample each, which makes 4096. The
    // second viewport starts at x = 1000, beyond the 256-pixel target.
    const Case cases[] = {{40, 0, 4096}, {41, 1000, 0}};
    for (const Case& c : cases) {
        CreateQueryRecord create = {};
        create.device = DeviceHandle;
        create.query = c.query;
        create.desc = {D3D11_QUERY_OCCLUSION, 0};
        // The key comes back in the reply, so each query gets a different one, such as 0x128 for
        // query 40.
        create.replyKey = 0x100 + c.query;
        link->Write(create);
        QueryBeginRecord begin = {};
        begin.context = ContextHandle;
        begin.query = c.query;
        link->Write(begin);
        WriteViewport(*link, c.x, 0, 64, 64);
        WriteDraw(*link, 3);
        QueryEndRecord end = {};
        end.context = ContextHandle;
        end.query = c.query;
        link->Write(end);
    }
    // A new swap chain replaces the capture but leaves the queries pending: the game still waits for their answers.
    WriteSwapChain(*link, 256, 256, DXGI_FORMAT_R8G8B8A8_UNORM, 1);
    for (const Case& c : cases) {
        tests::Reply reply;
        bool answered = false;
        // The game polls until its result is there; each poll answers every result that is ready.
        for (int poll = 0; poll < 2000 && !answered; ++poll) {
            QueryGetDataRecord getData = {};
            getData.context = ContextHandle;
            getData.query = c.query;
            link->Write(getData);
            link->Flush();
            // The short limit makes each round a poll; 2000 of them allow about 20 seconds. A
            // reply to the other query that arrives meanwhile is kept by the link and found when
            // its turn comes.
            answered = link->WaitForReply(c.query, reply, std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(answered) << c.query;
        EXPECT_EQ(reply.envelope.replyKey, 0x100 + c.query);
        EXPECT_EQ(reply.envelope.subresource, 0u);
        ASSERT_EQ(reply.payload.size(), sizeof(uint64_t));
        uint64_t samples = 0;
        std::memcpy(&samples, reply.payload.data(), sizeof(samples));
        EXPECT_EQ(samples, c.samples) << c.query;
    }
}

TEST_F(ReplayTest, AShortLoginEndsTheReplayAndTheGamesSession)
{
    ClientLoginRecord login = {};
    // Two characters are too few for the replay to accept as a user id, so it ends the session
    // instead of going on.
    std::strcpy(login.userId, "ab");
    link->Write(login);
    link->Flush();
    EXPECT_TRUE(link->WaitForSessionEnd());
    // A game waiting for a send credit is woken rather than left waiting for ever.
    for (int frame = 0; frame < 8; ++frame) link->Session().GetConnection()->WaitForSendCredit();
    EXPECT_FALSE(link->Renderer().Context().IsRunning());
}

}  // namespace

namespace {

// Commands that name objects the replay does not have or promise more than their record holds: each is skipped,
// the replay goes on, and a read-back of an unknown handle still gets an answer.
TEST_F(ReplayTest, CommandsBeyondTheirRecordsOrObjectsAreSkipped)
{
    // The handle 900 is never created, and neither are the view and the input layout numbered
    // after it, because the records that would make them must be skipped.
    constexpr Handle unknown = 900, smallBuffer = 50, texture = 51;
    CreateBufferRecord buffer = {};
    buffer.device = DeviceHandle;
    buffer.buffer = smallBuffer;
    buffer.desc = {64, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE, 0, 0};
    link->Write(buffer);

    CopyResourceRecord copy = {};
    copy.srcResource = unknown;
    copy.dstResource = smallBuffer;
    link->Write(copy);
    ClearRenderTargetViewRecord clear = {};
    clear.renderTargetView = unknown;
    link->Write(clear);
    CreateShaderResourceViewRecord view = {};
    view.resource = unknown;
    view.view = unknown + 1;
    link->Write(view);
    ResolveSubresourceRecord resolve = {};
    resolve.dstResource = smallBuffer;
    resolve.srcResource = unknown;
    link->Write(resolve);
    DrawRecord draw = {};
    draw.kind = DrawKind::DrawInstancedIndirect;
    draw.arguments[0] = unknown;
    link->Write(draw);
    DispatchRecord dispatch = {};
    dispatch.indirect = 1;
    dispatch.arguments[0] = unknown;
    link->Write(dispatch);
    QueryGetDataRecord getData = {};
    getData.query = unknown;
    link->Write(getData);

    IASetVertexBuffersRecord vertexBuffers = {};
    // Slots 30 to 34 run past the 32 vertex buffer slots of Direct3D 11, although the first two
    // would fit.
    vertexBuffers.startSlot = 30;
    vertexBuffers.count = 5;
    link->Write(vertexBuffers, tests::AsBytes(std::vector<uint32_t>(15, smallBuffer)));
    SetShaderConstantsRecord constants = {};
    constants.stage = ShaderStage::PS;
    // Bit 20 names a constant buffer slot beyond the 14 that a shader stage has.
    constants.slotMask = 1u << 20;
    link->Write(constants, tests::AsBytes(std::vector<Handle>{smallBuffer}));
    RSSetViewportsRecord viewports = {};
    // The count promises 100 viewports but the payload holds one, so trusting the count would read
    // past the end of the record.
    viewports.count = 100;
    link->Write(viewports, tests::AsBytes(std::vector<RecordViewport>(1)));
    ReleaseRecord release = {};
    release.count = 1000;
    link->Write(release, tests::AsBytes(std::vector<Handle>{smallBuffer, unknown}));
    SubresourceDataRecord data = {};
    data.texture = unknown;
    // A huge index for a texture that does not exist yet: storing the data by position would ask
    // for an enormous list.
    data.subresource = 0xFFFFFFF0;
    data.size = 4;
    link->Write(data, tests::AsBytes(std::vector<uint32_t>{1}));
    auto layout = std::make_unique<CreateInputLayoutRecord>();
    *layout = {};
    layout->inputLayout = unknown + 2;
    // One element more than the 32 that an input layout may have.
    layout->numElements = 33;
    link->Write(*layout);
    UnmapRecord unmap = {};
    unmap.resource = smallBuffer;
    unmap.mapType = D3D11_MAP_WRITE;
    // Bytes 60 to 159 would be written to a buffer of 64, so even the part that would fit must not
    // be relied on.
    unmap.offset = 60;
    unmap.length = unmap.count = 100;
    link->Write(unmap, tests::AsBytes(std::vector<uint8_t>(100, 1)));

    // Three levels announced, one sent, with the game's wide pitch over packed rows: the missing levels are zeros.
    SubresourceDataRecord level0 = {};
    level0.texture = texture;
    level0.sysMemPitch = 4096;
    level0.size = 8 * 8 * 4;
    std::vector<uint8_t> texels(level0.size);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 5 + 1);
    link->Write(level0, tests::AsBytes(texels));
    CreateTexture2DRecord create = {};
    // The device is left out here, and the texture must still be created, as the read-backs below
    // show.
    create.texture = texture;
    create.desc = {8, 8, 3, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
    create.subresourceCount = 3;
    link->Write(create);
    UpdateSubresourceRecord update = {};
    update.resource = texture;
    // The pitch is too small as well: a row of 16 texels takes 64 bytes. The update must leave
    // level 0 with the texels sent before.
    update.rowPitch = 16;
    update.dstBox = {0, 0, 0, 16, 16, 1};  // larger than the level
    link->Write(update, tests::AsBytes(std::vector<uint8_t>(16 * 16 * 4, 7)));

    MapRecord map = {};
    map.mapType = D3D11_MAP_READ;
    map.resource = unknown;
    link->Write(map);
    map.resource = texture;
    link->Write(map);
    map.subresource = 1;
    link->Write(map);
    link->Flush();

    tests::Reply none;
    // The game waits for an answer to each map, so an unknown handle gets an empty reply instead
    // of silence.
    ASSERT_TRUE(link->WaitForReply(unknown, none));
    EXPECT_EQ(none.envelope.dataSize, 0u);
    EXPECT_TRUE(none.payload.empty());

    tests::Reply top;
    ASSERT_TRUE(link->WaitForReply(texture, top));
    // Eight texels make 32 bytes, padded to the pitch of 128, so the level has 8 such rows. The
    // sent texels are packed, hence the step of 32 on that side of the comparison.
    ASSERT_EQ(top.envelope.dataSize, 8u * 128);
    for (uint32_t row = 0; row < 8; ++row) {
        EXPECT_EQ(std::memcmp(top.payload.data() + row * 128, texels.data() + row * 32, 32), 0) << row;
    }
    tests::Reply second;
    // Both replies carry the same handle and are handed out in order of arrival, so this one
    // belongs to the second map, of level 1. That level is 4 x 4 and so has 4 rows.
    ASSERT_TRUE(link->WaitForReply(texture, second));
    EXPECT_EQ(second.envelope.subresource, 1u);
    ASSERT_EQ(second.envelope.dataSize, 4u * 128);
    EXPECT_TRUE(
        std::all_of(second.payload.begin(), second.payload.end(), [](std::byte b) { return b == std::byte{0}; }));
    EXPECT_TRUE(link->Renderer().Context().IsRunning());
}

}  // namespace

namespace {

// A view that casts the back buffer to sRGB draws into a copy; whatever it drew must be in the back buffer when
// something reads it, however the view stopped being bound.
enum class CastEnding { ReleasedWhileBound, ClearedWhileUnbound, ReplacedByAnotherView };

// Each ending clears the cast view to 0.5 and then reads the back buffer through a GPU copy. They
// differ in what happens to the binding, since the copy must be written back on each of these
// paths.
class CastViewTest : public ReplayTest, public testing::WithParamInterface<CastEnding> {};

std::string CastEndingName(const testing::TestParamInfo<CastEnding>& info)
{
    // Indexed by the enumerator's value, so the names must stay in the order of CastEnding.
    constexpr const char* names[] = {"ReleasedWhileBound", "ClearedWhileUnbound", "ReplacedByAnotherView"};
    return names[static_cast<int>(info.param)];
}

TEST_P(CastViewTest, ItsDrawingReachesTheResource)
{
    constexpr Handle castView = 60, plainView = 61, staging = 62;
    WriteSwapChain(*link, 64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, 1);
    WriteTargetView(*link, castView, BackBufferHandle, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, false);
    WriteTargetView(*link, plainView, BackBufferHandle, DXGI_FORMAT_UNKNOWN, false);
    CreateTexture2DRecord create = {};
    create.texture = staging;
    create.desc = {64, 64, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
    link->Write(create);

    ClearRenderTargetViewRecord clear = {};
    clear.renderTargetView = castView;
    clear.color[0] = clear.color[1] = clear.color[2] = 0.5f;
    clear.color[3] = 1.0f;
    switch (GetParam()) {
    case CastEnding::ReleasedWhileBound: {
        WriteTargets(*link, {castView});
        link->Write(clear);
        ReleaseRecord release = {};
        release.count = 1;
        link->Write(release, tests::AsBytes(std::vector<Handle>{castView}));
        link->Flush();  // the release is replayed after the block's context commands
        break;
    }
    case CastEnding::ClearedWhileUnbound:
        // The view is never bound here, so no change of targets can trigger the write-back; the
        // read itself or the clear has to bring it about.
        link->Write(clear);
        break;
    case CastEnding::ReplacedByAnotherView:
        WriteTargets(*link, {castView});
        link->Write(clear);
        // The plain view shows the same back buffer, so what was drawn through the cast must be
        // there before this view is used.
        WriteTargets(*link, {plainView});
        break;
    }
    tests::Reply reply;
    ASSERT_TRUE(CopyAndReadBack(*link, BackBufferHandle, staging, reply));
    // Rows of 64 texels take 256 bytes, already a multiple of 128, so the pitch adds no padding.
    ASSERT_EQ(reply.payload.size(), 64u * 256);
    // 0.5 written through an sRGB view is stored as 188.
    EXPECT_NEAR(static_cast<int>(reply.payload[33 * 256 + 33 * 4]), 188, 2);
}

INSTANTIATE_TEST_SUITE_P(Endings, CastViewTest,
                         testing::Values(CastEnding::ReleasedWhileBound, CastEnding::ClearedWhileUnbound,
                                         CastEnding::ReplacedByAnotherView),
                         CastEndingName);

}  // namespace
