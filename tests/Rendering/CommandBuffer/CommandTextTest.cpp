// The command text: one command of every identifier, built from the record definitions, against its text written out
// by hand; the texts that have always read oddly; and malformed commands, which a refusal report quotes, read no
// further than the command goes.

#include "Rendering/CommandBuffer/CommandText.h"

#include "Rendering/CommandBuffer/Records/DeviceRecords.h"
#include "Rendering/CommandBuffer/Records/DrawRecords.h"
#include "Rendering/CommandBuffer/Records/FileCacheRecords.h"
#include "Rendering/CommandBuffer/Records/PassThroughRecords.h"
#include "Rendering/CommandBuffer/Records/QueryRecords.h"
#include "Rendering/CommandBuffer/Records/ReleaseRecords.h"
#include "Rendering/CommandBuffer/Records/ResourceRecords.h"
#include "Rendering/CommandBuffer/Records/ShaderRecords.h"
#include "Rendering/CommandBuffer/Records/StateObjectRecords.h"
#include "Rendering/CommandBuffer/Records/StateRecords.h"
#include "Rendering/CommandBuffer/Records/SwapChainRecords.h"
#include "Rendering/CommandBuffer/Records/UpdateRecords.h"
#include "Rendering/CommandBuffer/Records/ViewRecords.h"
#include "Rendering/CommandBuffer/StreamRecords.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tevra;
using Bytes = std::vector<std::byte>;

Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes bytes(words.size() * 4);
    std::memcpy(bytes.data(), std::data(words), bytes.size());
    return bytes;
}

Bytes Text(const std::string& text)
{
    Bytes bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

// A value of an enumeration as a peer may send it, named or not.
template <typename Enum>
Enum Raw(uint32_t value)
{
    static_assert(sizeof(Enum) == sizeof(value));
    Enum out;
    std::memcpy(&out, &value, sizeof(out));
    return out;
}

// A whole command: the record filled by fill, then tail, padded; the header as a writer makes it.
template <typename Record, typename Fill>
Bytes Make(Fill&& fill, const Bytes& tail = {})
{
    Record record{};
    fill(record);
    CommandChannel channel = CommandChannel::Context;
    if constexpr (requires { Record::channel; }) channel = Record::channel;
    uint32_t size = PaddedCommandSize(static_cast<uint32_t>(sizeof(Record) + tail.size()));
    record.header = CommandHeader::Make(size, channel, Record::fid);
    Bytes bytes(size);
    std::memcpy(bytes.data(), &record, sizeof(Record));
    if (!tail.empty()) std::memcpy(bytes.data() + sizeof(Record), tail.data(), tail.size());
    return bytes;
}

// A header of size bytes and nothing behind it but zeros.
Bytes Bare(uint32_t fid, CommandChannel channel, uint32_t size)
{
    Bytes bytes(size);
    CommandHeader header = CommandHeader::Make(size, channel, fid);
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

struct Row {
    const char* what;
    Bytes command;
    std::string text;
};

std::vector<Row> EveryIdentifier()
{
    D3D11_TEXTURE2D_DESC tex2D{1280,
                               720,
                               1,
                               1,
                               DXGI_FORMAT_R8G8B8A8_UNORM,
                               {1, 0},
                               D3D11_USAGE_DEFAULT,
                               D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                               0,
                               0};
    D3D11_TEXTURE1D_DESC tex1D{256,
                               9,
                               2,
                               DXGI_FORMAT_R32G32B32A32_FLOAT,
                               D3D11_USAGE_DYNAMIC,
                               D3D11_BIND_SHADER_RESOURCE,
                               D3D11_CPU_ACCESS_WRITE,
                               0};
    D3D11_TEXTURE3D_DESC tex3D{64,
                               32,
                               16,
                               3,
                               DXGI_FORMAT_BC3_UNORM,
                               D3D11_USAGE_STAGING,
                               0,
                               D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE,
                               D3D11_RESOURCE_MISC_GENERATE_MIPS};
    auto shader = [](auto& r) {
        r.device = 1;
        r.shader = 7;
        r.bytecodeLength = 5;
    };
    auto draw = [](DrawKind kind) {
        return Make<DrawRecord>([kind](DrawRecord& r) {
            r.context = 9;
            r.kind = kind;
            for (uint32_t i = 0; i < 5; ++i) r.arguments[i] = 10 + i;
        });
    };
    const char* draws = "Cmd[FID_CloudContextDraw ch=0 sz=36]";

    return {
        {"device", Make<CreateDeviceRecord>([](auto& r) { r = {{}, 1, D3D_DRIVER_TYPE_HARDWARE, 3}; }),
         "Cmd[FID_CloudCreateDevice ch=1 sz=20]{dev=1 type=1 imm=3}"},
        {"swap chain", Make<CreateSwapChainRecord>([](auto& r) {
             r.device = 1;
             r.swapChain = 2;
         }),
         "Cmd[FID_CloudCreateSwapChain ch=1 sz=72]{dev=1 swpchn=2 desc=...}"},
        {"device and swap chain", Make<CreateDeviceAndSwapChainRecord>([](auto& r) {
             r.swapChain = 4;
             r.device = 5;
             r.immediateContext = 6;
         }),
         "Cmd[FID_CloudCreateDeviceAndSwapChain ch=1 sz=76]{desc=... swpchn=4 dev=5 imm=6}"},
        {"pixel shader with its bytecode", Make<CreatePixelShaderRecord>(shader, Text("DXBC!")),
         "Cmd[FID_CloudCreatePixelShader ch=1 sz=32]{caller=1 linkage=0 shader=7 len=5 bytecode=...}"},
        {"vertex shader", Make<CreateVertexShaderRecord>(shader),
         "Cmd[FID_CloudCreateVertexShader ch=1 sz=24]{caller=1 linkage=0 shader=7 len=5 bytecode=...}"},
        {"domain shader", Make<CreateDomainShaderRecord>([](auto& r) { r.classLinkage = 3; }),
         "Cmd[FID_CloudCreateDomainShader ch=1 sz=24]{caller=0 linkage=3 shader=0 len=0 bytecode=...}"},
        {"stream output", Make<CreateGeometryShaderWithStreamOutputRecord>([](auto& r) {
             r.device = 1;
             r.classLinkage = 2;
             r.shader = 3;
             r.numEntries = 4;
             r.bytecodeLength = 9;
         }),
         "Cmd[FID_CloudCreateGeometryShaderWithStreamOutput ch=1 sz=22580]{caller=1 linkage=2 shader=3 len=9 "
         "bytecode=... SO=...}"},
        {"buffer", Make<CreateBufferRecord>([](auto& r) {
             r.device = 1;
             r.buffer = 2;
             r.sysMemPitch = 16;
             r.hasInitialData = 1;
         }),
         "Cmd[FID_CloudCreateBuffer ch=1 sz=52]{caller=1 buffer=2 Desc=... Pitch=16 SlicePitch=0 Init?1 SysMem=...}"},
        {"input layout", Make<CreateInputLayoutRecord>([](auto& r) {
             r.device = 1;
             r.inputLayout = 2;
             r.numElements = 3;
             r.bytecodeLength = 400;
         }),
         "Cmd[FID_CloudCreateInputLayout ch=1 sz=1816]{caller=1 layout=2 numElems=3 desc=... len=400 bytecode=...}"},
        {"initial data, flag byte set, bytes behind it left as they were", Make<SubresourceDataRecord>([](auto& r) {
             r.texture = 3;
             r.subresource = 2;
             r.sysMemPitch = 256;
             r.flag = 1;
             r.size = 0;
             std::memset(r.unwritten, 0xAB, sizeof(r.unwritten));
         }),
         "Cmd[FID_CloudSubresourceData ch=4 sz=28]{tex=3 subRsrc=2 pitch=256 jpegLs?1 size=0}"},
        {"initial data, flag byte clear", Make<SubresourceDataRecord>([](auto& r) {
             r.texture = 3;
             r.size = 4;
             std::memset(r.unwritten, 0xFF, sizeof(r.unwritten));
         }),
         "Cmd[FID_CloudSubresourceData ch=4 sz=28]{tex=3 subRsrc=0 pitch=0 jpegLs?0 size=4}"},
        {"texture 1D", Make<CreateTexture1DRecord>([&](auto& r) {
             r.device = 1;
             r.texture = 8;
             r.desc = tex1D;
         }),
         "Cmd[FID_CloudCreateTexture1D ch=1 sz=564]{caller=1 tex=8 Tex1D{256x[2], 9 mips, R32G32B32A32_FLOAT DYNAMIC "
         "Bind=0x008 CPU=W Misc=0x00000} subCount=0 pitch=...}"},
        {"texture 2D", Make<CreateTexture2DRecord>([&](auto& r) {
             r.device = 1;
             r.texture = 9;
             r.desc = tex2D;
             r.subresourceCount = 1;
         }),
         "Cmd[FID_CloudCreateTexture2D ch=1 sz=64]{caller=1 tex=9 Tex2D{1280x720x[1], 1 mips, R8G8B8A8_UNORM DEFAULT "
         "Bind=0x028 CPU=0 Misc=0x00000} count=1}"},
        {"texture 3D, with the x behind its depth", Make<CreateTexture3DRecord>([&](auto& r) {
             r.device = 1;
             r.texture = 10;
             r.desc = tex3D;
             r.count = 3;
         }),
         "Cmd[FID_CloudCreateTexture3D ch=1 sz=568]{caller=1 tex=10 Tex3D{64x32x16x, 3 mips, BC3_UNORM STAGING "
         "Bind=0x000 CPU=RW Misc=0x00001} subCount=3 pitch=...}"},
        {"cube array view", Make<CreateShaderResourceViewRecord>([](auto& r) {
             r.device = 1;
             r.resource = 2;
             r.view = 3;
             r.hasDesc = 1;
             r.desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
             r.desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBEARRAY;
             r.desc.TextureCubeArray = {1, 5, 6, 2};
         }),
         "Cmd[FID_CloudCreateShaderResourceView ch=1 sz=48]{caller=1 rsrc=2 rsrcview=3 "
         "desc=SRV_TEXCUBEa{R8G8B8A8_UNORM 5 mips @1 2 cube slices @6}}"},
        {"extended buffer view", Make<CreateShaderResourceViewRecord>([](auto& r) {
             r.desc.Format = DXGI_FORMAT_R32_UINT;
             r.desc.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
             r.desc.BufferEx = {4, 100, D3D11_BUFFEREX_SRV_FLAG_RAW};
         }),
         "Cmd[FID_CloudCreateShaderResourceView ch=1 sz=48]{caller=0 rsrc=0 rsrcview=0 "
         "desc=SRV_BUFFEREX{R32_UINT 100 elems @4 flags=0x1}}"},
        {"volume access view", Make<CreateUnorderedAccessViewRecord>([](auto& r) {
             r.device = 1;
             r.resource = 2;
             r.view = 3;
             r.desc.Format = DXGI_FORMAT_R32_FLOAT;
             r.desc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE3D;
             r.desc.Texture3D = {1, 2, 4};
         }),
         "Cmd[FID_CloudCreateUnorderedAccessView ch=1 sz=44]{caller=1 rsrc=2 accessview=3 "
         "desc=UAV_TEX3D{R32_FLOAT mip=1 4 w @2}}"},
        {"access view of no known dimension", Make<CreateUnorderedAccessViewRecord>([](auto& r) {
             r.desc.Format = DXGI_FORMAT_R32_FLOAT;
             r.desc.ViewDimension = Raw<D3D11_UAV_DIMENSION>(7);
         }),
         "Cmd[FID_CloudCreateUnorderedAccessView ch=1 sz=44]{caller=0 rsrc=0 accessview=0 desc=UAV_???{R32_FLOAT}}"},
        {"depth array view", Make<CreateDepthStencilViewRecord>([](auto& r) {
             r.device = 1;
             r.resource = 2;
             r.view = 3;
             r.desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
             r.desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DARRAY;
             r.desc.Flags = D3D11_DSV_READ_ONLY_DEPTH;
             r.desc.Texture2DArray = {0, 1, 6};
         }),
         "Cmd[FID_CloudCreateDepthStencilView ch=1 sz=48]{caller=1 rsrc=2 stencil=3 "
         "desc=DSV_TEX2Da{D24_UNORM_S8_UINT mip=0 6 slices @1}}"},
        {"render-target view, which names the view before the resource",
         Make<CreateRenderTargetViewRecord>([](auto& r) {
             r.device = 1;
             r.view = 6;
             r.resource = 5;
             r.desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
             r.desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
         }),
         "Cmd[FID_CloudCreateRenderTargetView ch=1 sz=44]{caller=1 rsrc=5 targetview=6 "
         "desc=RTV_TEX2D{B8G8R8A8_UNORM mip=0}}"},
        {"class linkage", Make<CreateClassLinkageRecord>([](auto& r) {
             r.device = 1;
             r.classLinkage = 2;
         }),
         "Cmd[FID_CloudCreateClassLinkage ch=1 sz=16]{caller=1 linkage=2}"},
        {"blend state", Make<CreateBlendStateRecord>([](auto& r) {
             r.device = 1;
             r.state = 2;
         }),
         "Cmd[FID_CloudCreateBlendState ch=1 sz=280]{caller=1 state=2}"},
        {"depth-stencil state", Make<CreateDepthStencilStateRecord>([](auto& r) {
             r.device = 1;
             r.state = 3;
         }),
         "Cmd[FID_CloudCreateDepthStencilState ch=1 sz=68]{caller=1 state=3}"},
        {"rasterizer state", Make<CreateRasterizerStateRecord>([](auto& r) {
             r.device = 1;
             r.state = 4;
         }),
         "Cmd[FID_CloudCreateRasterizerState ch=1 sz=56]{caller=1 state=4}"},
        {"sampler state", Make<CreateSamplerStateRecord>([](auto& r) {
             r.device = 1;
             r.state = 5;
         }),
         "Cmd[FID_CloudCreateSamplerState ch=1 sz=68]{caller=1 state=5}"},
        {"query", Make<CreateQueryRecord>([](auto& r) {
             r.device = 1;
             r.query = 4;
             r.desc.Query = D3D11_QUERY_OCCLUSION;
             r.replyKey = 77;
         }),
         "Cmd[FID_CloudCreateQuery ch=1 sz=28]{caller=1 query=4 updateId=77}"},
        {"back buffers", Make<SwapChainBuffersCreatedRecord>([](auto& r) { r = {{}, 3, {10, 11, 0, 0}}; }),
         "Cmd[FID_CloudSwapChainBuffersCreated ch=1 sz=28]{caller=3 bufs=10,11,0,0}"},
        {"clear render target",
         Make<ClearRenderTargetViewRecord>([](auto& r) { r = {{}, 1, 2, {0.1f, 0.2f, 0.3f, 1.0f}}; }),
         "Cmd[FID_CloudClearRenderTargetView ch=0 sz=32]{caller=1 targetview=2 color=[0.100,0.200,0.300,1.000]}"},
        {"clear depth", Make<ClearDepthStencilViewRecord>([](auto& r) {
             r = {{}, 1, 4, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0x7F};
         }),
         "Cmd[FID_CloudClearDepthStencilView ch=0 sz=28]{caller=1 stencil=4 flags=00000003, depth=1.000 stencil=0x7f}"},
        {"integer clear", Make<ClearUnorderedAccessViewRecord>([](auto& r) {
             r = {{}, 1, 2, ClearValueKind::Uint, {1, 0xFF, 0xDEADBEEF, 0}};
         }),
         "Cmd[FID_CloudClearUnorderedAccessView ch=0 sz=36]{caller=1 uav=2 u[00000001,000000ff,deadbeef,00000000]}"},
        {"float clear", Make<ClearUnorderedAccessViewRecord>([](auto& r) {
             r = {{},
                  1,
                  2,
                  ClearValueKind::Float,
                  {std::bit_cast<uint32_t>(1.5f), std::bit_cast<uint32_t>(-2.25f), std::bit_cast<uint32_t>(100.0f), 0}};
         }),
         "Cmd[FID_CloudClearUnorderedAccessView ch=0 sz=36]{caller=1 uav=2 f[   1.50,  -2.25, 100.00,   0.00]}"},
        {"mips", Make<GenerateMipsRecord>([](auto& r) { r = {{}, 1, 6}; }),
         "Cmd[FID_CloudGenerateMips ch=0 sz=16]{caller=1 srv=6}"},
        {"resolve",
         Make<ResolveSubresourceRecord>([](auto& r) { r = {{}, 1, 2, 3, 4, 5, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB}; }),
         "Cmd[FID_CloudResolveSubresource ch=0 sz=32]{caller=1 dstRsrc=2 dstSubRsrc=3 srcRsrc=4 srcSubRsrc=5 "
         "R8G8B8A8_UNORM_SRGB}"},
        {"ClearState", Make<SimpleFunctionRecord>([](auto& r) { r = {{}, 1, SimpleFunction::ClearState}; }),
         "Cmd[FID_CloudSimpleFunction ch=0 sz=16]{CLEAR_STATE caller=1}"},
        {"Flush", Make<SimpleFunctionRecord>([](auto& r) { r = {{}, 1, SimpleFunction::Flush}; }),
         "Cmd[FID_CloudSimpleFunction ch=0 sz=16]{FLUSH caller=1}"},
        {"unknown simple function", Make<SimpleFunctionRecord>([](auto& r) { r = {{}, 1, Raw<SimpleFunction>(5)}; }),
         "Cmd[FID_CloudSimpleFunction ch=0 sz=16]{<UNKNOWN> caller=1}"},
        {"unset draw", draw(Raw<DrawKind>(0)), std::string(draws) + "{NON_INIT caller=9 }"},
        {"DrawAuto", draw(DrawKind::DrawAuto), std::string(draws) + "{AUTO caller=9 }"},
        {"Draw", draw(DrawKind::Draw), std::string(draws) + "{DRAW n=10 s=11 caller=9 }"},
        {"DrawIndexed, with no blank before caller", draw(DrawKind::DrawIndexed),
         std::string(draws) + "{DRAW_INDEXED n=10 s=11 b=12caller=9 }"},
        {"DrawIndexedInstanced", draw(DrawKind::DrawIndexedInstanced),
         std::string(draws) + "{DRAW_INDEXED_INSTANCED icpi=10 ic=11 s=12 b=13 si=14 caller=9 }"},
        {"DrawIndexedInstancedIndirect", draw(DrawKind::DrawIndexedInstancedIndirect),
         std::string(draws) + "{DRAW_INDEXED_INSTANCED_INDIRECT buf=10 off=11 caller=9 }"},
        {"DrawInstanced", draw(DrawKind::DrawInstanced),
         std::string(draws) + "{DRAW_INSTANCED vcpi=10 ic=11 s=12 si=13 caller=9 }"},
        {"DrawInstancedIndirect", draw(DrawKind::DrawInstancedIndirect),
         std::string(draws) + "{DRAW_INSTANCED_INDIRECT buf=10 off=11 caller=9 }"},
        {"unknown draw", draw(Raw<DrawKind>(8)), std::string(draws) + "{???UNKNOWN TYPE??? caller=9 }"},
        {"dispatch, with the unwritten words as they are", Make<DispatchRecord>([](auto& r) {
             r.context = 1;
             for (uint32_t i = 0; i < 10; ++i) r.unused[i] = 0x11111111u * i;
             r.indirect = 1;
             r.arguments[0] = 4;
         }),
         "Cmd[FID_CloudContextDispatch ch=0 sz=68]{caller=1 stages[00000000 11111111 22222222 33333333 44444444 "
         "55555555 66666666 77777777 88888888 99999999] type=00000001}"},
        {"present", Make<PresentRecord>([](auto& r) {
             r.swapChain = 2;
             r.syncInterval = 1;
             r.flags = 0x10;
         }),
         "Cmd[FID_CloudPresent ch=0 sz=48]{caller=2 sync=1 flags=0x10}"},
        {"cursor", Make<CursorUpdateRecord>([](auto& r) { r = {{}, 1, 1.5f, -2.0f, 7}; }),
         "Cmd[FID_CloudCursorUpdate ch=0 sz=24]{caller=1 dx=1.50 dy=-2.00 shown?1}"},
        {"update with a box",
         Make<UpdateSubresourceRecord>([](auto& r) { r = {{}, 1, 2, 3, 64, 0, 256, {1, 2, 3, 4, 5, 6}, 5, 12}; }),
         "Cmd[FID_CloudUpdateSubresource ch=0 sz=64]{caller=1 rsrc=2 dstSubRsrc=3 srcRowPitch=64 srcDepthPitch=0 "
         "ByteWidth=256 box={1.00:4.00, 2.00:5.00, 3.00:6.00} DYNAMIC_128 'nUnits'=12 buffer=...}"},
        {"region copy", Make<CopySubresourceRegionRecord>([](auto& r) { r = {{}, 1, 2, 3, 4, 5, 6, 7, 8, {}}; }),
         "Cmd[FID_CloudCopySubresourceRegion ch=0 sz=64]{caller=1 src=2 dst=3 dstSubRsrc=4 dstPos={5,6,7} "
         "srcSubRsrc=8 SrcBox={0.00:0.00, 0.00:0.00, 0.00:0.00}}"},
        {"copy", Make<CopyResourceRecord>([](auto& r) { r = {{}, 1, 2, 3}; }),
         "Cmd[FID_CloudCopyResource ch=0 sz=20]{caller=1 src=2 dst=3}"},
        {"structure count", Make<CopyStructureCountRecord>([](auto& r) { r = {{}, 1, 2, 3, 16}; }),
         "Cmd[FID_CloudCopyStructureCount ch=0 sz=24]{caller=1 src=3 dst=2 off=16}"},
        {"map", Make<MapRecord>([](auto& r) { r = {{}, 1, 2, D3D11_MAP_READ, 0}; }),
         "Cmd[FID_CloudDeviceContextMap ch=0 sz=24]{caller=1 rsrc=2 type=1 subRsrc=0}"},
        {"unmap, with its length twice",
         Make<UnmapRecord>([](auto& r) { r = {{}, 1, 2, D3D11_MAP_WRITE_DISCARD, 0, 16, 4096, 2, 3}; }, Words({0, 0})),
         "Cmd[FID_CloudDeviceContextUnmap ch=0 sz=48]{caller=1 rsrc=2 type=4 subRsrc=0 off=16 srcDepthPitch=4096 "
         "ByteWidth=4096 INDEX8_128 'nUnits'=3 buffer=...}"},
        {"unmap of an unknown mode", Make<UnmapRecord>([](auto& r) { r.mode = 9; }),
         "Cmd[FID_CloudDeviceContextUnmap ch=0 sz=40]{caller=0 rsrc=0 type=0 subRsrc=0 off=0 srcDepthPitch=0 "
         "ByteWidth=0 <INVALID> 'nUnits'=0 buffer=...}"},
        {"releases", Make<ReleaseRecord>([](auto& r) { r.count = 3; }, Words({7, 8, 9})),
         "Cmd[FID_CloudRelease ch=2 sz=24]{numIdx=3 indices=[ 7 8 9]}"},
        {"no releases", Make<ReleaseRecord>([](auto& r) { r.count = 0; }),
         "Cmd[FID_CloudRelease ch=2 sz=12]{numIdx=0 indices=[]}"},
        {"begin", Make<QueryBeginRecord>([](auto& r) { r = {{}, 1, 4}; }),
         "Cmd[FID_CloudDeviceContextBegin ch=0 sz=16]{caller=1 async=4}"},
        {"end", Make<QueryEndRecord>([](auto& r) { r = {{}, 1, 4}; }),
         "Cmd[FID_CloudDeviceContextEnd ch=0 sz=16]{caller=1 async=4}"},
        {"forced poll", Make<QueryGetDataRecord>([](auto& r) {
             r.context = 1;
             r.query = 4;
             r.force = 1;
         }),
         "Cmd[FID_CloudDeviceContextGetData ch=0 sz=20]{caller=1 async=4 blocking}"},
        {"poll, with the bytes behind its flag set", Make<QueryGetDataRecord>([](auto& r) {
             r.context = 1;
             r.query = 4;
             std::memset(r.unwritten, 0xFF, sizeof(r.unwritten));
         }),
         "Cmd[FID_CloudDeviceContextGetData ch=0 sz=20]{caller=1 async=4 non-blocking}"},
        {"query release", Make<QueryReleaseRecord>([](auto& r) { r.query = 4; }),
         "Cmd[FID_CloudQueryRelease ch=0 sz=12]{async=4}"},
        {"index buffer", Make<IASetIndexBufferRecord>([](auto& r) { r = {{}, 3, DXGI_FORMAT_R16_UINT, 64}; }),
         "Cmd[FID_CloudContextIASetIndexBuffer ch=0 sz=20]{idxBuf=3 R16_UINT off=64}"},
        {"input layout set", Make<IASetInputLayoutRecord>([](auto& r) { r.inputLayout = 2; }),
         "Cmd[FID_CloudContextIASetInputLayout ch=0 sz=12]{layout=2}"},
        {"topology",
         Make<IASetPrimitiveTopologyRecord>([](auto& r) { r.topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST; }),
         "Cmd[FID_CloudContextIASetPrimitiveTopology ch=0 sz=12]{topo=4}"},
        {"vertex buffers", Make<IASetVertexBuffersRecord>([](auto& r) { r = {{}, 1, 1}; }, Words({5, 16, 0})),
         "Cmd[FID_CloudContextIASetVertexBuffers ch=0 sz=28]{s=1 c=1 ...}"},
        {"constants", Make<SetShaderConstantsRecord>([](auto& r) { r = {{}, ShaderStage::PS, 5}; }, Words({2, 3})),
         "Cmd[FID_CloudContextSetShaderConstants ch=0 sz=24]{PS m=5 ...}"},
        {"samplers", Make<SetSamplersRecord>([](auto& r) { r = {{}, ShaderStage::CS, 2, 1}; }, Words({4})),
         "Cmd[FID_CloudContextSetSamplers ch=0 sz=24]{CS s=2 c=1 ...}"},
        {"resources of no known stage",
         Make<SetShaderResourcesRecord>([](auto& r) { r = {{}, Raw<ShaderStage>(6), 0, 0}; }),
         "Cmd[FID_CloudContextSetShaderResources ch=0 sz=20]{?? s=0 c=0 ...}"},
        {"resource mask", Make<SetShaderResourcesMaskRecord>([](auto& r) { r.stage = ShaderStage::GS; }),
         "Cmd[FID_CloudContextSetShaderResourcesMask ch=0 sz=28]{GS ...}"},
        {"shader", Make<SetShaderRecord>([](auto& r) { r = {{}, ShaderStage::VS, 4, 0}; }),
         "Cmd[FID_CloudContextSetShader ch=0 sz=20]{VS shader=4 instances=... c=0}"},
        {"compute views with counts",
         Make<CSSetUnorderedAccessViewsRecord>(
             [](auto& r) {
                 r.stage = ShaderStage::CS;
                 r.startSlot = 1;
                 r.count = 1;
                 r.hasInitialCounts = 1;
             },
             Words({3, 0})),
         "Cmd[FID_CloudContextCSSetUnorderedAccessViews ch=0 sz=32]{CS s=1 c=1 UAVs=... hasInitCount?1 "
         "InitCounts=...}"},
        {"compute views, with the bytes behind the flag set", Make<CSSetUnorderedAccessViewsRecord>([](auto& r) {
             r.stage = ShaderStage::CS;
             r.count = 0;
             std::memset(r.unwritten, 0xFF, sizeof(r.unwritten));
         }),
         "Cmd[FID_CloudContextCSSetUnorderedAccessViews ch=0 sz=24]{CS s=0 c=0 UAVs=... hasInitCount?0 "
         "InitCounts=...}"},
        {"stream-output targets", Make<SOSetTargetsRecord>([](auto& r) { r.count = 2; }, Words({1, 2, 0, 0})),
         "Cmd[FID_CloudContextSOSetTargets ch=0 sz=28]{c=2 ...}"},
        {"scissors",
         Make<RSSetScissorRectsRecord>([](auto& r) { r.count = 2; },
                                       Words({0, 0, 640, 360, uint32_t(-1), uint32_t(-2), 1, 2})),
         "Cmd[FID_CloudContextRSSetScissorRects ch=0 sz=44]{2 {0.00:640.00, 0.00:360.00, 0.00:0.00} "
         "{-1.00:1.00, -2.00:2.00, 0.00:0.00}}"},
        {"rasterizer", Make<RSSetStateRecord>([](auto& r) { r.rasterizerState = 4; }),
         "Cmd[FID_CloudContextRSSetState ch=0 sz=12]{state=4}"},
        {"viewports", Make<RSSetViewportsRecord>([](auto& r) { r.count = 0; }),
         "Cmd[FID_CloudContextRSSetViewports ch=0 sz=12]{0 viewports ...}"},
        {"blend", Make<OMSetBlendStateRecord>([](auto& r) { r = {{}, 5, {1.0f, 0.5f, 0.25f, 0.0f}, 0xFFFFFFFF}; }),
         "Cmd[FID_CloudContextOMSetBlendState ch=0 sz=32]{state=5 factor=[1.00,0.50,0.25,0.00] "
         "sampleMask=0xffffffff}"},
        {"depth-stencil", Make<OMSetDepthStencilStateRecord>([](auto& r) { r = {{}, 6, 0x80}; }),
         "Cmd[FID_CloudContextOMSetDepthStencilState ch=0 sz=16]{state=6 stencilRef=0x00000080}"},
        {"render targets", Make<OMSetRenderTargetsRecord>([](auto& r) { r = {{}, 2, 9}; }, Words({5, 6})),
         "Cmd[FID_CloudContextOMSetRenderTargets ch=0 sz=24]{#RTV=2 [5 6] DSV=9}"},
        {"targets and access views",
         Make<OMSetRenderTargetsAndUnorderedAccessViewsRecord>(
             [](auto& r) {
                 r.renderTargetCount = 1;
                 r.depthStencilView = 2;
                 r.uavStartSlot = 1;
                 r.uavCount = 2;
                 r.hasInitialCounts = 1;
             },
             Words({3, 4, 5, 0, 0})),
         "Cmd[FID_CloudContextOMSetRenderTargetsAndUnorderedAccessViews ch=0 sz=48]{#RTV=1 ... DSV=2 UAVss=1 #UAV=2 "
         "... hasInitCount?1}"},
        {"reply", Make<ReplyEnvelope>([](auto& r) { r = {{}, 3, 4, 5, 2, 16, 64}; }, Words({1, 2, 3, 4})),
         "Cmd[FID_CloudGpuUpdate ch=3 sz=48]{update=3 rsrc=4 subRsrc=5 dataSize=64 mode=2 updatedUnits=16 data=...}"},
        {"validation", Make<ValidateResourceRecord>([](auto& r) { r = {{}, 2, 0xABC}; }),
         "Cmd[FID_CloudValidateResource ch=0 sz=16]{rsrc=2 hash=0x00000abc}"},
        {"login", Make<ClientLoginRecord>([](auto& r) { std::strcpy(r.userId, "abc"); }),
         "Cmd[FID_CloudClientLogin ch=5 sz=264]{client_id=abc}"},
        {"file cache, with the hash's low word first", Make<FileCacheRecord>([](auto& r) {
             r.hash = 0x1122334455667788;
             r.fixedSize = 64;
             r.payloadSize = 4096;
             r.includedSize = 0;
         }),
         "Cmd[FID_CloudFileCache ch=0 sz=28]{fileHash=0x5566778811223344;dataSize=4096}"},
        {"measure", Make<MeasureRecord>([](auto& r) { r.measureValue = 5; }), "Cmd[<INVALID> ch=5 sz=12]"},
        {"no writer", Bare(FID_CloudControlClientDeviceSetting, CommandChannel::Context, 16),
         "Cmd[FID_CloudControlClientDeviceSetting ch=0 sz=16]"},
        {"identifier 0", Bare(0, CommandChannel::Context, 8), "Cmd[<INVALID> ch=0 sz=8]"},
        {"identifier 73", Bare(73, CommandChannel::Creation, 32), "Cmd[<INVALID> ch=1 sz=32]"},
        {"handshake, which reuses 28 and is too short for a clear", Make<ServerCacheHandshake>([](auto&) {}),
         "Cmd[FID_CloudClearRenderTargetView ch=6 sz=12]"},
    };
}

TEST(CommandText, EveryIdentifierPrintsItsFields)
{
    for (const Row& row : EveryIdentifier()) EXPECT_EQ(FormatCommandText(row.command), row.text) << row.what;
}

// A refused command may be anything. A header alone never reaches a field; a command whose header claims more than
// the caller holds, or holds more than its header claims, is read only as far as both go.
TEST(CommandText, ShortCommandsGiveTheirHeaderAlone)
{
    for (uint32_t fid = 0; fid < 128; ++fid) {
        if (fid == FID_CloudClientLogin) continue;
        Bytes bare = Bare(fid, CommandChannel::Context, 8);
        EXPECT_EQ(FormatCommandText(bare), FormatCommandHeader(bare)) << fid;
    }

    Bytes device = Make<CreateDeviceRecord>([](auto& r) { r = {{}, 1, 1, 3}; });
    Bytes held(device.begin(), device.end() - 4);
    EXPECT_EQ(FormatCommandText(held), "Cmd[FID_CloudCreateDevice ch=1 sz=20]");
    CommandHeader shorter = CommandHeader::Make(16, CommandChannel::Creation, FID_CloudCreateDevice);
    std::memcpy(device.data(), &shorter, sizeof(shorter));
    EXPECT_EQ(FormatCommandText(device), "Cmd[FID_CloudCreateDevice ch=1 sz=16]");

    EXPECT_EQ(FormatCommandHeader(Bytes(4)), "Cmd[<TRUNCATED> sz=4]");
    EXPECT_EQ(FormatCommandText(Bytes(7)), "Cmd[<TRUNCATED> sz=7]");
}

TEST(CommandText, ListsAndTheLoginEndWhereTheCommandEnds)
{
    Bytes unterminated = Bare(FID_CloudClientLogin, CommandChannel::Session, 28);
    std::memset(unterminated.data() + offsetof(ClientLoginRecord, userId), 'x', 20);
    struct Case {
        const char* what;
        Bytes command;
        std::string text;
    } cases[] = {
        {"releases", Make<ReleaseRecord>([](auto& r) { r.count = 1000; }, Words({7, 8})),
         "Cmd[FID_CloudRelease ch=2 sz=20]{numIdx=1000 indices=[ 7 8]}"},
        {"negative release count", Make<ReleaseRecord>([](auto& r) { r.count = uint32_t(-2); }, Words({7})),
         "Cmd[FID_CloudRelease ch=2 sz=16]{numIdx=-2 indices=[]}"},
        {"scissors", Make<RSSetScissorRectsRecord>([](auto& r) { r.count = 5; }, Words({1, 2, 3, 4, 9})),
         "Cmd[FID_CloudContextRSSetScissorRects ch=0 sz=32]{5 {1.00:3.00, 2.00:4.00, 0.00:0.00}}"},
        {"render targets", Make<OMSetRenderTargetsRecord>([](auto& r) { r = {{}, 0x7FFFFFFF, 9}; }, Words({5})),
         "Cmd[FID_CloudContextOMSetRenderTargets ch=0 sz=20]{#RTV=2147483647 [5] DSV=9}"},
        {"login without its terminator", unterminated,
         "Cmd[FID_CloudClientLogin ch=5 sz=28]{client_id=" + std::string(20, 'x') + "}"},
        {"login that fills its field",
         Make<ClientLoginRecord>([](auto& r) { std::memset(r.userId, 'y', 256); }, Text("zzzz")),
         "Cmd[FID_CloudClientLogin ch=5 sz=268]{client_id=" + std::string(256, 'y') + "}"},
        {"login of a bare header", Bare(FID_CloudClientLogin, CommandChannel::Session, 8),
         "Cmd[FID_CloudClientLogin ch=5 sz=8]{client_id=}"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCommandText(c.command), c.text) << c.what;
}

TEST(CommandText, NameTables)
{
    EXPECT_STREQ(FidName(1), "FID_CloudCreateDevice");
    EXPECT_STREQ(FidName(70), "FID_CloudClientLogin");
    EXPECT_STREQ(FidName(72), "FID_CloudFileCache");
    for (int32_t fid : {-1, 0, 71, 73, 127}) EXPECT_STREQ(FidName(fid), "<INVALID>") << fid;
    EXPECT_STREQ(DxgiFormatName(0), "UNKNOWN");
    EXPECT_STREQ(DxgiFormatName(28), "R8G8B8A8_UNORM");
    EXPECT_STREQ(DxgiFormatName(99), "BC7_UNORM_SRGB");
    EXPECT_STREQ(DxgiFormatName(100), "<INVALID>");
    EXPECT_STREQ(CompressionModeName(0), "NOCOMPRESSION");
    EXPECT_STREQ(CompressionModeName(6), "DXT5");
    EXPECT_STREQ(CompressionModeName(7), "<INVALID>");
    EXPECT_STREQ(ShaderStageName(5), "CS");
    EXPECT_STREQ(ShaderStageName(6), "??");
    EXPECT_STREQ(UsageName(3), "STAGING");
    EXPECT_STREQ(UsageName(4), "<UNKNOWN>");
    EXPECT_STREQ(CpuAccessName(0x30000), "RW");
    EXPECT_STREQ(CpuAccessName(0x10001), "??");
}

}  // namespace
