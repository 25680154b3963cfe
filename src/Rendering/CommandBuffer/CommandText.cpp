#include "Rendering/CommandBuffer/CommandText.h"

#include "Common/Utility/ByteReader.h"
#include "Common/Utility/Strings.h"
#include "Compression/CloudBufferCompressionMode.h"
#include "Rendering/CommandBuffer/CommandFid.h"
#include "Rendering/CommandBuffer/CommandTextParts.h"
#include "Rendering/CommandBuffer/Records/DeviceRecords.h"
#include "Rendering/CommandBuffer/Records/DrawRecords.h"
#include "Rendering/CommandBuffer/Records/FileCacheRecords.h"
#include "Rendering/CommandBuffer/Records/PassThroughRecords.h"
#include "Rendering/CommandBuffer/Records/ReleaseRecords.h"
#include "Rendering/CommandBuffer/Records/ShaderRecords.h"
#include "Rendering/CommandBuffer/Records/StateRecords.h"
#include "Rendering/CommandBuffer/Records/SwapChainRecords.h"
#include "Rendering/CommandBuffer/Records/UpdateRecords.h"
#include "Rendering/CommandBuffer/StreamRecords.h"

#include <algorithm>
#include <bit>
#include <utility>

// A few texts read oddly: no blank before "caller=" in an indexed draw, an "x" behind a volume's depth, an unmap's
// length printed twice, a file-cache hash with its low word first, and a dispatch's ten unwritten words. They stay as
// they are, since whoever reads the reports (people and scripts alike) matches the texts as they stand.

namespace tevra {
namespace {

using namespace command_text;

#define TEVRA_MODE(name) Named(static_cast<uint32_t>(CloudBufferCompressionMode::name), #name)
constexpr NamedValue CompressionModeNames[] = {
    TEVRA_MODE(NOCOMPRESSION), TEVRA_MODE(AUTONOCOMPRESSION), TEVRA_MODE(INDEX8_128), TEVRA_MODE(INDEX16_128),
    TEVRA_MODE(INDEX32),       TEVRA_MODE(DYNAMIC_128),       TEVRA_MODE(DXT5),
};
#undef TEVRA_MODE
static_assert(IndexedByValue(CompressionModeNames));

#define TEVRA_STAGE(name) Named(static_cast<uint32_t>(ShaderStage::name), #name)
constexpr NamedValue ShaderStageNames[] = {
    TEVRA_STAGE(VS), TEVRA_STAGE(HS), TEVRA_STAGE(DS), TEVRA_STAGE(GS), TEVRA_STAGE(PS), TEVRA_STAGE(CS),
};
#undef TEVRA_STAGE
static_assert(std::size(ShaderStageNames) == ShaderStageCount && IndexedByValue(ShaderStageNames));

// Pairs of a box: left:right, top:bottom, front:back.
std::string BoxText(const RecordBox& box)
{
    std::string out;
    return FormatString(out, "{%.2f:%.2f, %.2f:%.2f, %.2f:%.2f}", double(box.left), double(box.right), double(box.top),
                        double(box.bottom), double(box.front), double(box.back));
}

// A rectangle in the manner of a box, with 0:0 for the depth it does not have.
std::string RectText(const RecordRect& rect)
{
    std::string out;
    return FormatString(out, "{%.2f:%.2f, %.2f:%.2f, %.2f:%.2f}", double(rect.left), double(rect.right),
                        double(rect.top), double(rect.bottom), 0.0, 0.0);
}

// The u32 words behind a record, as many as its count says and the command holds.
template <typename Visit>
void ForEachWord(std::span<const std::byte> command, uint64_t offset, int32_t count, Visit&& visit)
{
    if (count <= 0 || offset > command.size()) return;
    ByteReader reader(command.subspan(static_cast<size_t>(offset)));
    uint32_t word = 0;
    for (int32_t i = 0; i < count && reader.Read(word); ++i) visit(i, word);
}

// Kind 0 is what an unwritten draw record holds; no proxy writes it.
constexpr uint32_t UnsetDrawKind = 0;

std::string DrawText(const char* h, const DrawRecord& r)
{
    std::string out;
    const uint32_t* a = r.arguments;
    switch (static_cast<uint32_t>(r.kind)) {
    case UnsetDrawKind:
        return FormatString(out, "%s{NON_INIT caller=%d }", h, r.context);
    case static_cast<uint32_t>(DrawKind::DrawAuto):
        return FormatString(out, "%s{AUTO caller=%d }", h, r.context);
    case static_cast<uint32_t>(DrawKind::Draw):
        return FormatString(out, "%s{DRAW n=%d s=%d caller=%d }", h, a[0], a[1], r.context);
    case static_cast<uint32_t>(DrawKind::DrawIndexed):
        // No blank before "caller=": a kept oddity.
        return FormatString(out, "%s{DRAW_INDEXED n=%d s=%d b=%dcaller=%d }", h, a[0], a[1], a[2], r.context);
    case static_cast<uint32_t>(DrawKind::DrawIndexedInstanced):
        return FormatString(out, "%s{DRAW_INDEXED_INSTANCED icpi=%d ic=%d s=%d b=%d si=%d caller=%d }", h, a[0], a[1],
                            a[2], a[3], a[4], r.context);
    case static_cast<uint32_t>(DrawKind::DrawIndexedInstancedIndirect):
        return FormatString(out, "%s{DRAW_INDEXED_INSTANCED_INDIRECT buf=%d off=%d caller=%d }", h, a[0], a[1],
                            r.context);
    case static_cast<uint32_t>(DrawKind::DrawInstanced):
        return FormatString(out, "%s{DRAW_INSTANCED vcpi=%d ic=%d s=%d si=%d caller=%d }", h, a[0], a[1], a[2], a[3],
                            r.context);
    case static_cast<uint32_t>(DrawKind::DrawInstancedIndirect):
        return FormatString(out, "%s{DRAW_INSTANCED_INDIRECT buf=%d off=%d caller=%d }", h, a[0], a[1], r.context);
    default:
        return FormatString(out, "%s{???UNKNOWN TYPE??? caller=%d }", h, r.context);
    }
}

template <typename Record>
std::string ShaderCreationText(const char* h, std::span<const std::byte> command, const std::string& header)
{
    std::string out;
    if (auto r = Fixed<Record>(command)) {
        return FormatString(out, "%s{caller=%d linkage=%d shader=%d len=%d bytecode=...}", h, r->device,
                            r->classLinkage, r->shader, r->bytecodeLength);
    }
    return header;
}

template <typename Record>
std::string StageRangeText(const char* h, std::span<const std::byte> command, const std::string& header)
{
    std::string out;
    if (auto r = Fixed<Record>(command)) {
        return FormatString(out, "%s{%s s=%d c=%d ...}", h, ShaderStageName(static_cast<uint32_t>(r->stage)),
                            r->startSlot, r->count);
    }
    return header;
}

// The text of one command; the header text alone when the command is too short for its record.
std::string CommandFieldsText(uint32_t fid, std::span<const std::byte> c, const std::string& header)
{
    if (std::optional<std::string> described = DescribedCommandText(fid, c, header)) return *std::move(described);
    const char* h = header.c_str();
    std::string out;
    switch (fid) {
    case FID_CloudCreateDevice:
        if (auto r = Fixed<CreateDeviceRecord>(c)) {
            return FormatString(out, "%s{dev=%d type=%d imm=%d}", h, r->device, r->driverType, r->immediateContext);
        }
        break;
    case FID_CloudCreateSwapChain:
        if (auto r = Fixed<CreateSwapChainRecord>(c)) {
            return FormatString(out, "%s{dev=%d swpchn=%d desc=...}", h, r->device, r->swapChain);
        }
        break;
    case FID_CloudCreateDeviceAndSwapChain:
        if (auto r = Fixed<CreateDeviceAndSwapChainRecord>(c)) {
            return FormatString(out, "%s{desc=... swpchn=%d dev=%d imm=%d}", h, r->swapChain, r->device,
                                r->immediateContext);
        }
        break;
    case FID_CloudCreateVertexShader:
        return ShaderCreationText<CreateVertexShaderRecord>(h, c, header);
    case FID_CloudCreateGeometryShader:
        return ShaderCreationText<CreateGeometryShaderRecord>(h, c, header);
    case FID_CloudCreateComputeShader:
        return ShaderCreationText<CreateComputeShaderRecord>(h, c, header);
    case FID_CloudCreatePixelShader:
        return ShaderCreationText<CreatePixelShaderRecord>(h, c, header);
    case FID_CloudCreateHullShader:
        return ShaderCreationText<CreateHullShaderRecord>(h, c, header);
    case FID_CloudCreateDomainShader:
        return ShaderCreationText<CreateDomainShaderRecord>(h, c, header);
    case FID_CloudCreateGeometryShaderWithStreamOutput:
        if (auto r = Fixed<CreateGeometryShaderWithStreamOutputRecord>(c)) {
            return FormatString(out, "%s{caller=%d linkage=%d shader=%d len=%d bytecode=... SO=...}", h, r->device,
                                r->classLinkage, r->shader, r->bytecodeLength);
        }
        break;
    case FID_CloudCreateInputLayout:
        if (auto r = Fixed<CreateInputLayoutRecord>(c)) {
            return FormatString(out, "%s{caller=%d layout=%d numElems=%d desc=... len=%d bytecode=...}", h, r->device,
                                r->inputLayout, r->numElements, r->bytecodeLength);
        }
        break;
    case FID_CloudCreateClassLinkage:
        if (auto r = Fixed<CreateClassLinkageRecord>(c)) {
            return FormatString(out, "%s{caller=%d linkage=%d}", h, r->device, r->classLinkage);
        }
        break;
    case FID_CloudSwapChainBuffersCreated:
        if (auto r = Fixed<SwapChainBuffersCreatedRecord>(c)) {
            return FormatString(out, "%s{caller=%d bufs=%d,%d,%d,%d}", h, r->swapChain, r->backBuffers[0],
                                r->backBuffers[1], r->backBuffers[2], r->backBuffers[3]);
        }
        break;
    case FID_CloudClearRenderTargetView:
        if (auto r = Fixed<ClearRenderTargetViewRecord>(c)) {
            return FormatString(out, "%s{caller=%d targetview=%d color=[%.3f,%.3f,%.3f,%.3f]}", h, r->context,
                                r->renderTargetView, r->color[0], r->color[1], r->color[2], r->color[3]);
        }
        break;
    case FID_CloudClearDepthStencilView:
        if (auto r = Fixed<ClearDepthStencilViewRecord>(c)) {
            return FormatString(out, "%s{caller=%d stencil=%d flags=%08x, depth=%.3f stencil=0x%02x}", h, r->context,
                                r->depthStencilView, r->clearFlags, r->depth, r->stencil);
        }
        break;
    case FID_CloudClearUnorderedAccessView:
        if (auto r = Fixed<ClearUnorderedAccessViewRecord>(c)) {
            const uint32_t* v = r->values;
            if (r->kind == ClearValueKind::Uint) {
                return FormatString(out, "%s{caller=%d uav=%d u[%08x,%08x,%08x,%08x]}", h, r->context,
                                    r->unorderedAccessView, v[0], v[1], v[2], v[3]);
            }
            return FormatString(out, "%s{caller=%d uav=%d f[%7.2f,%7.2f,%7.2f,%7.2f]}", h, r->context,
                                r->unorderedAccessView, std::bit_cast<float>(v[0]), std::bit_cast<float>(v[1]),
                                std::bit_cast<float>(v[2]), std::bit_cast<float>(v[3]));
        }
        break;
    case FID_CloudGenerateMips:
        if (auto r = Fixed<GenerateMipsRecord>(c)) {
            return FormatString(out, "%s{caller=%d srv=%d}", h, r->context, r->shaderResourceView);
        }
        break;
    case FID_CloudResolveSubresource:
        if (auto r = Fixed<ResolveSubresourceRecord>(c)) {
            return FormatString(out, "%s{caller=%d dstRsrc=%d dstSubRsrc=%d srcRsrc=%d srcSubRsrc=%d %s}", h,
                                r->context, r->dstResource, r->dstSubresource, r->srcResource, r->srcSubresource,
                                DxgiFormatName(r->format));
        }
        break;
    case FID_CloudSimpleFunction:
        if (auto r = Fixed<SimpleFunctionRecord>(c)) {
            switch (r->function) {
            case SimpleFunction::ClearState:
                return FormatString(out, "%s{CLEAR_STATE caller=%d}", h, r->context);
            case SimpleFunction::Flush:
                return FormatString(out, "%s{FLUSH caller=%d}", h, r->context);
            default:
                return FormatString(out, "%s{<UNKNOWN> caller=%d}", h, r->context);
            }
        }
        break;
    case FID_CloudContextDraw:
        if (auto r = Fixed<DrawRecord>(c)) return DrawText(h, *r);
        break;
    case FID_CloudContextDispatch:
        // The words between the context and the flag are never written; they print as they are.
        if (auto r = Fixed<DispatchRecord>(c)) {
            const uint32_t* u = r->unused;
            return FormatString(out,
                                "%s{caller=%d stages[%08x %08x %08x %08x %08x %08x %08x %08x %08x %08x] type=%08x}", h,
                                r->context, u[0], u[1], u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], r->indirect);
        }
        break;
    case FID_CloudPresent:
        if (auto r = Fixed<PresentRecord>(c)) {
            return FormatString(out, "%s{caller=%d sync=%d flags=0x%02x}", h, r->swapChain, r->syncInterval, r->flags);
        }
        break;
    case FID_CloudCursorUpdate:
        if (auto r = Fixed<CursorUpdateRecord>(c)) {
            return FormatString(out, "%s{caller=%d dx=%.2f dy=%.2f shown?%d}", h, r->context, r->dx, r->dy,
                                r->shown != 0 ? 1 : 0);
        }
        break;
    case FID_CloudUpdateSubresource:
        if (auto r = Fixed<UpdateSubresourceRecord>(c)) {
            return FormatString(out,
                                "%s{caller=%d rsrc=%d dstSubRsrc=%d srcRowPitch=%d srcDepthPitch=%d ByteWidth=%d "
                                "box=%s %s 'nUnits'=%d buffer=...}",
                                h, r->context, r->resource, r->dstSubresource, r->rowPitch, r->depthPitch, r->byteWidth,
                                BoxText(r->dstBox).c_str(), CompressionModeName(r->mode), r->count);
        }
        break;
    case FID_CloudCopySubresourceRegion:
        if (auto r = Fixed<CopySubresourceRegionRecord>(c)) {
            return FormatString(out,
                                "%s{caller=%d src=%d dst=%d dstSubRsrc=%d dstPos={%d,%d,%d} srcSubRsrc=%d SrcBox=%s}",
                                h, r->context, r->srcResource, r->dstResource, r->dstSubresource, r->dstX, r->dstY,
                                r->dstZ, r->srcSubresource, BoxText(r->srcBox).c_str());
        }
        break;
    case FID_CloudCopyResource:
        if (auto r = Fixed<CopyResourceRecord>(c)) {
            return FormatString(out, "%s{caller=%d src=%d dst=%d}", h, r->context, r->srcResource, r->dstResource);
        }
        break;
    case FID_CloudCopyStructureCount:
        if (auto r = Fixed<CopyStructureCountRecord>(c)) {
            return FormatString(out, "%s{caller=%d src=%d dst=%d off=%d}", h, r->context, r->srcView, r->dstBuffer,
                                r->dstAlignedByteOffset);
        }
        break;
    case FID_CloudDeviceContextMap:
        if (auto r = Fixed<MapRecord>(c)) {
            return FormatString(out, "%s{caller=%d rsrc=%d type=%d subRsrc=%d}", h, r->context, r->resource, r->mapType,
                                r->subresource);
        }
        break;
    case FID_CloudDeviceContextUnmap:
        // The length under both names: a kept oddity.
        if (auto r = Fixed<UnmapRecord>(c)) {
            return FormatString(out,
                                "%s{caller=%d rsrc=%d type=%d subRsrc=%d off=%d srcDepthPitch=%d ByteWidth=%d %s "
                                "'nUnits'=%d buffer=...}",
                                h, r->context, r->resource, r->mapType, r->subresource, r->offset, r->length, r->length,
                                CompressionModeName(r->mode), r->count);
        }
        break;
    case FID_CloudRelease:
        if (auto r = Fixed<ReleaseRecord>(c)) {
            auto count = static_cast<int32_t>(r->count);
            FormatString(out, "%s{numIdx=%d indices=[", h, count);
            ForEachWord(c, sizeof(ReleaseRecord), count, [&](int32_t, uint32_t handle) {
                std::string piece;
                out += FormatString(piece, " %d", handle);
            });
            return out += "]}";
        }
        break;
    case FID_CloudContextIASetIndexBuffer:
        if (auto r = Fixed<IASetIndexBufferRecord>(c)) {
            return FormatString(out, "%s{idxBuf=%d %s off=%d}", h, r->buffer, DxgiFormatName(r->format), r->offset);
        }
        break;
    case FID_CloudContextIASetInputLayout:
        if (auto r = Fixed<IASetInputLayoutRecord>(c)) return FormatString(out, "%s{layout=%d}", h, r->inputLayout);
        break;
    case FID_CloudContextIASetPrimitiveTopology:
        if (auto r = Fixed<IASetPrimitiveTopologyRecord>(c)) return FormatString(out, "%s{topo=%d}", h, r->topology);
        break;
    case FID_CloudContextIASetVertexBuffers:
        if (auto r = Fixed<IASetVertexBuffersRecord>(c)) {
            return FormatString(out, "%s{s=%d c=%d ...}", h, r->startSlot, r->count);
        }
        break;
    case FID_CloudContextSetShaderConstants:
        if (auto r = Fixed<SetShaderConstantsRecord>(c)) {
            return FormatString(out, "%s{%s m=%d ...}", h, ShaderStageName(static_cast<uint32_t>(r->stage)),
                                r->slotMask);
        }
        break;
    case FID_CloudContextSetSamplers:
        return StageRangeText<SetSamplersRecord>(h, c, header);
    case FID_CloudContextSetShaderResources:
        return StageRangeText<SetShaderResourcesRecord>(h, c, header);
    case FID_CloudContextSetShaderResourcesMask:
        if (auto r = Fixed<SetShaderResourcesMaskRecord>(c)) {
            return FormatString(out, "%s{%s ...}", h, ShaderStageName(static_cast<uint32_t>(r->stage)));
        }
        break;
    case FID_CloudContextSetShader:
        if (auto r = Fixed<SetShaderRecord>(c)) {
            return FormatString(out, "%s{%s shader=%d instances=... c=%d}", h,
                                ShaderStageName(static_cast<uint32_t>(r->stage)), r->shader, r->classInstanceCount);
        }
        break;
    case FID_CloudContextCSSetUnorderedAccessViews:
        if (auto r = Fixed<CSSetUnorderedAccessViewsRecord>(c)) {
            return FormatString(out, "%s{%s s=%d c=%d UAVs=... hasInitCount?%d InitCounts=...}", h,
                                ShaderStageName(static_cast<uint32_t>(r->stage)), r->startSlot, r->count,
                                r->hasInitialCounts != 0 ? 1 : 0);
        }
        break;
    case FID_CloudContextSOSetTargets:
        if (auto r = Fixed<SOSetTargetsRecord>(c)) return FormatString(out, "%s{c=%d ...}", h, r->count);
        break;
    case FID_CloudContextRSSetScissorRects:
        if (auto r = Fixed<RSSetScissorRectsRecord>(c)) {
            auto count = static_cast<int32_t>(r->count);
            FormatString(out, "%s{%d", h, count);
            ByteReader rects(c.subspan(sizeof(RSSetScissorRectsRecord)));
            RecordRect rect;
            for (int32_t i = 0; i < count && rects.Read(rect); ++i) (out += ' ') += RectText(rect);
            return out += "}";
        }
        break;
    case FID_CloudContextRSSetState:
        if (auto r = Fixed<RSSetStateRecord>(c)) return FormatString(out, "%s{state=%d}", h, r->rasterizerState);
        break;
    case FID_CloudContextRSSetViewports:
        if (auto r = Fixed<RSSetViewportsRecord>(c)) return FormatString(out, "%s{%d viewports ...}", h, r->count);
        break;
    case FID_CloudContextOMSetBlendState:
        if (auto r = Fixed<OMSetBlendStateRecord>(c)) {
            return FormatString(out, "%s{state=%d factor=[%.2f,%.2f,%.2f,%.2f] sampleMask=0x%08x}", h, r->blendState,
                                r->blendFactor[0], r->blendFactor[1], r->blendFactor[2], r->blendFactor[3],
                                r->sampleMask);
        }
        break;
    case FID_CloudContextOMSetDepthStencilState:
        if (auto r = Fixed<OMSetDepthStencilStateRecord>(c)) {
            return FormatString(out, "%s{state=%d stencilRef=0x%08x}", h, r->depthStencilState, r->stencilRef);
        }
        break;
    case FID_CloudContextOMSetRenderTargets:
        if (auto r = Fixed<OMSetRenderTargetsRecord>(c)) {
            auto count = static_cast<int32_t>(r->count);
            FormatString(out, "%s{#RTV=%d [", h, count);
            ForEachWord(c, sizeof(OMSetRenderTargetsRecord), count, [&](int32_t i, uint32_t view) {
                std::string piece;
                out += FormatString(piece, i == 0 ? "%d" : " %d", view);
            });
            std::string piece;
            return out += FormatString(piece, "] DSV=%d}", r->depthStencilView);
        }
        break;
    case FID_CloudContextOMSetRenderTargetsAndUnorderedAccessViews:
        if (auto r = Fixed<OMSetRenderTargetsAndUnorderedAccessViewsRecord>(c)) {
            return FormatString(out, "%s{#RTV=%d ... DSV=%d UAVss=%d #UAV=%d ... hasInitCount?%d}", h,
                                r->renderTargetCount, r->depthStencilView, r->uavStartSlot, r->uavCount,
                                r->hasInitialCounts != 0 ? 1 : 0);
        }
        break;
    case FID_CloudGpuUpdate:
        if (auto r = Fixed<ReplyEnvelope>(c)) {
            return FormatString(out, "%s{update=%d rsrc=%d subRsrc=%d dataSize=%d mode=%d updatedUnits=%d data=...}", h,
                                r->replyKey, r->handle, r->subresource, r->dataSize, r->mode, r->updatedUnits);
        }
        break;
    case FID_CloudValidateResource:
        if (auto r = Fixed<ValidateResourceRecord>(c)) {
            return FormatString(out, "%s{rsrc=%d hash=0x%08x}", h, r->resource, r->hash);
        }
        break;
    case FID_CloudClientLogin: {
        // The user id up to its terminator, its field's end or the command's end, whichever comes first.
        std::span<const std::byte> rest = c.subspan(std::min(c.size(), offsetof(ClientLoginRecord, userId)));
        rest = rest.first(std::min(rest.size(), sizeof(ClientLoginRecord::userId)));
        auto text = reinterpret_cast<const char*>(rest.data());
        std::string userId(text, std::find(text, text + rest.size(), '\0'));
        return FormatString(out, "%s{client_id=%s}", h, userId.c_str());
    }
    case FID_CloudFileCache:
        // The hash's low word first: a kept oddity.
        if (auto r = Fixed<FileCacheRecord>(c)) {
            return FormatString(out, "%s{fileHash=0x%08x%08x;dataSize=%d}", h, static_cast<uint32_t>(r->hash),
                                static_cast<uint32_t>(r->hash >> 32), r->payloadSize);
        }
        break;
    default:
        break;
    }
    return header;
}

}  // namespace

std::string FormatCommandHeader(std::span<const std::byte> command)
{
    std::string out;
    CommandHeader header;
    if (!ReadAt(command, 0, header)) {
        return FormatString(out, "Cmd[<TRUNCATED> sz=%u]", static_cast<unsigned>(command.size()));
    }
    return FormatString(out, "Cmd[%s ch=%d sz=%d]", FidName(static_cast<int32_t>(header.Fid())), header.Channel(),
                        header.SizeBytes());
}

std::string FormatCommandText(std::span<const std::byte> command)
{
    std::string header = FormatCommandHeader(command);
    CommandHeader fields;
    if (!ReadAt(command, 0, fields)) return header;
    // Never past the command's own end, nor past what the caller holds.
    std::span<const std::byte> bytes = command.first(std::min<size_t>(command.size(), fields.SizeBytes()));
    return CommandFieldsText(fields.Fid(), bytes, header);
}

const char* FidName(int32_t fid)
{
    return fid < 0 ? Invalid : CommandFidName(static_cast<uint32_t>(fid));
}

const char* CompressionModeName(uint32_t mode)
{
    return NameIn(CompressionModeNames, mode, Invalid);
}

const char* ShaderStageName(uint32_t stage)
{
    return NameIn(ShaderStageNames, stage, "??");
}

}  // namespace tevra
