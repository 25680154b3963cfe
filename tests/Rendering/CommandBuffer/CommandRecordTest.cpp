// Every record against the sizes and offsets that the stream format gives, written down here independently of the
// headers; the array positions and lengths for sample counts; the flag bytes whose neighbours are never written; and
// the texture pitch over formats of every block shape.

#include "Common/Utility/ByteReader.h"
#include "Rendering/CommandBuffer/CommandFid.h"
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
#include "Rendering/CommandBuffer/TexturePitch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <vector>

namespace {

using namespace tevra;

// Compares the compiled layout of the stream's records with literal numbers, so that a changed
// member type, member order or packing shows up as a failed row. RecordTable builds the rows
// through the RECORD and AT macros, and the first test walks them, looks each identifier up with
// FindCommandFid and checks that the identifiers are covered. The other tests stand alone: one
// checks the size functions of records followed by arrays or data, one reads flag bytes with noise
// behind them, and one checks ComputeTexturePitch.
struct Field {
    const char* name;
    // The offset the compiler gave the member, taken with offsetof.
    size_t offset;
    // The offset the stream format gives, typed in as a literal so that it cannot follow a change
    // in the header.
    size_t expected;
};

// One record type flattened into plain values, so that records of unrelated types can sit in one
// vector and be checked by one loop.
struct RecordRow {
    const char* name;
    uint32_t fid;
    // Empty when the record type declares no channel. The test compares this optional as it is, so
    // an empty value has to match the identifier table's entry too.
    std::optional<CommandChannel> channel;
    size_t size;
    size_t expectedSize;
    // Selected members, not the full list. When it is empty, the row checks the size, identifier
    // and channel alone.
    std::vector<Field> fields;
};

// Takes the identifier, channel and size from the record type itself; the caller supplies only the
// name for failure messages and the expected numbers.
template <typename R>
RecordRow Row(const char* name, size_t expectedSize, std::vector<Field> fields)
{
    std::optional<CommandChannel> channel;
    // Not every record has a static channel member. The requires expression tests for it at
    // compile time, and if constexpr drops the assignment for types without one, which would
    // otherwise not compile.
    if constexpr (requires { R::channel; }) channel = R::channel;
    return {name, R::fid, channel, sizeof(R), expectedSize, std::move(fields)};
}

// #R turns the type's name into the row's name. The variable arguments become the braced list of
// fields, and with none given the braces are empty and make an empty vector, as for
// CreatePixelShaderRecord.
#define RECORD(R, size, ...) Row<R>(#R, size, {__VA_ARGS__})
// member may be a nested path or an array element, such as desc.width or entries[1].outputSlot,
// since offsetof accepts both here. The third parameter is the expected offset, and the same path
// serves as the name in a failure message.
#define AT(R, member, offset)                                                                                          \
    Field                                                                                                              \
    {                                                                                                                  \
        #member, offsetof(R, member), offset                                                                           \
    }

// Holds the expected layout of each record's fixed part. A row usually names the members next to
// arrays, nested descriptions and the end of the record, because a wrong element size or stray
// padding moves exactly those. A new record needs a row here, or the coverage check in the first
// test fails for its identifier.
std::vector<RecordRow> RecordTable()
{
    // Array strides can be checked from the numbers. In CreateInputLayoutRecord the elements start
    // at 20 and are 56 bytes each, so element 1 is at 20 + 56 = 76, and the last field of element
    // 31 is at 20 + 31 * 56 + 52 = 1808, directly before bytecodeLength at 1812. In the
    // stream-output record the entries start at 20 and are 44 bytes each, so 512 of them end at 20
    // + 22528 = 22548, where numEntries follows.
    return {
        RECORD(CreateDeviceRecord, 20, AT(CreateDeviceRecord, device, 8), AT(CreateDeviceRecord, driverType, 12),
               AT(CreateDeviceRecord, immediateContext, 16)),
        RECORD(CreateSwapChainRecord, 72, AT(CreateSwapChainRecord, swapChain, 12),
               AT(CreateSwapChainRecord, desc.width, 16), AT(CreateSwapChainRecord, desc.flags, 68)),
        RECORD(CreateDeviceAndSwapChainRecord, 76, AT(CreateDeviceAndSwapChainRecord, desc.width, 8),
               AT(CreateDeviceAndSwapChainRecord, desc.format, 24),
               AT(CreateDeviceAndSwapChainRecord, desc.sampleQuality, 40),
               AT(CreateDeviceAndSwapChainRecord, desc.flags, 60), AT(CreateDeviceAndSwapChainRecord, swapChain, 64),
               AT(CreateDeviceAndSwapChainRecord, immediateContext, 72)),
        RECORD(CreateVertexShaderRecord, 24, AT(CreateVertexShaderRecord, classLinkage, 12),
               AT(CreateVertexShaderRecord, shader, 16), AT(CreateVertexShaderRecord, bytecodeLength, 20)),
        RECORD(CreateGeometryShaderRecord, 24),
        RECORD(CreateGeometryShaderWithStreamOutputRecord, 22580,
               AT(CreateGeometryShaderWithStreamOutputRecord, entries, 20),
               AT(CreateGeometryShaderWithStreamOutputRecord, entries[1].semanticName, 72),
               AT(CreateGeometryShaderWithStreamOutputRecord, entries[1].outputSlot, 106),
               AT(CreateGeometryShaderWithStreamOutputRecord, numEntries, 22548),
               AT(CreateGeometryShaderWithStreamOutputRecord, bufferStrides, 22552),
               AT(CreateGeometryShaderWithStreamOutputRecord, numStrides, 22568),
               AT(CreateGeometryShaderWithStreamOutputRecord, bytecodeLength, 22576)),
        RECORD(CreateComputeShaderRecord, 24),
        RECORD(CreatePixelShaderRecord, 24),
        RECORD(CreateHullShaderRecord, 24),
        RECORD(CreateDomainShaderRecord, 24),
        RECORD(CreateBufferRecord, 52, AT(CreateBufferRecord, desc.ByteWidth, 16),
               AT(CreateBufferRecord, desc.StructureByteStride, 36), AT(CreateBufferRecord, sysMemPitch, 40),
               AT(CreateBufferRecord, hasInitialData, 48)),
        RECORD(CreateInputLayoutRecord, 1816, AT(CreateInputLayoutRecord, numElements, 16),
               AT(CreateInputLayoutRecord, elements[0].semanticIndex, 52),
               AT(CreateInputLayoutRecord, elements[1].semanticName, 76),
               AT(CreateInputLayoutRecord, elements[31].instanceDataStepRate, 1808),
               AT(CreateInputLayoutRecord, bytecodeLength, 1812)),
        RECORD(SubresourceDataRecord, 28, AT(SubresourceDataRecord, subresource, 12),
               AT(SubresourceDataRecord, sysMemPitch, 16), AT(SubresourceDataRecord, flag, 20),
               AT(SubresourceDataRecord, size, 24)),
        RECORD(CreateTexture1DRecord, 564, AT(CreateTexture1DRecord, desc.MiscFlags, 44),
               AT(CreateTexture1DRecord, count, 48), AT(CreateTexture1DRecord, sysMemPitch, 52),
               AT(CreateTexture1DRecord, sysMemSlicePitch, 308)),
        RECORD(CreateTexture2DRecord, 64, AT(CreateTexture2DRecord, desc.SampleDesc.Quality, 40),
               AT(CreateTexture2DRecord, desc.MiscFlags, 56), AT(CreateTexture2DRecord, subresourceCount, 60)),
        RECORD(CreateTexture3DRecord, 568, AT(CreateTexture3DRecord, desc.MiscFlags, 48),
               AT(CreateTexture3DRecord, count, 52), AT(CreateTexture3DRecord, sysMemPitch, 56),
               AT(CreateTexture3DRecord, sysMemSlicePitch, 312)),
        RECORD(CreateShaderResourceViewRecord, 48, AT(CreateShaderResourceViewRecord, resource, 12),
               AT(CreateShaderResourceViewRecord, view, 16), AT(CreateShaderResourceViewRecord, hasDesc, 20)),
        RECORD(CreateUnorderedAccessViewRecord, 44, AT(CreateUnorderedAccessViewRecord, resource, 12),
               AT(CreateUnorderedAccessViewRecord, desc, 24)),
        RECORD(CreateDepthStencilViewRecord, 48, AT(CreateDepthStencilViewRecord, view, 16),
               AT(CreateDepthStencilViewRecord, desc.Flags, 32)),
        RECORD(CreateRenderTargetViewRecord, 44, AT(CreateRenderTargetViewRecord, view, 12),
               AT(CreateRenderTargetViewRecord, resource, 16), AT(CreateRenderTargetViewRecord, desc, 24)),
        RECORD(CreateClassLinkageRecord, 16, AT(CreateClassLinkageRecord, classLinkage, 12)),
        RECORD(CreateBlendStateRecord, 280, AT(CreateBlendStateRecord, state, 12),
               AT(CreateBlendStateRecord, desc.RenderTarget[1], 56)),
        RECORD(CreateDepthStencilStateRecord, 68, AT(CreateDepthStencilStateRecord, desc, 16)),
        RECORD(CreateRasterizerStateRecord, 56, AT(CreateRasterizerStateRecord, desc.AntialiasedLineEnable, 52)),
        RECORD(CreateSamplerStateRecord, 68, AT(CreateSamplerStateRecord, desc.MaxLOD, 64)),
        RECORD(CreateQueryRecord, 28, AT(CreateQueryRecord, desc.MiscFlags, 20), AT(CreateQueryRecord, replyKey, 24)),
        RECORD(SwapChainBuffersCreatedRecord, 28, AT(SwapChainBuffersCreatedRecord, backBuffers[0], 12),
               AT(SwapChainBuffersCreatedRecord, backBuffers[3], 24)),
        RECORD(ClearRenderTargetViewRecord, 32, AT(ClearRenderTargetViewRecord, renderTargetView, 12),
               AT(ClearRenderTargetViewRecord, color[3], 28)),
        RECORD(ServerCacheHandshake, 12, AT(ServerCacheHandshake, count, 8)),
        RECORD(ClearDepthStencilViewRecord, 28, AT(ClearDepthStencilViewRecord, clearFlags, 16),
               AT(ClearDepthStencilViewRecord, depth, 20), AT(ClearDepthStencilViewRecord, stencil, 24)),
        RECORD(ClearUnorderedAccessViewRecord, 36, AT(ClearUnorderedAccessViewRecord, kind, 16),
               AT(ClearUnorderedAccessViewRecord, values, 20)),
        RECORD(GenerateMipsRecord, 16, AT(GenerateMipsRecord, shaderResourceView, 12)),
        RECORD(ResolveSubresourceRecord, 32, AT(ResolveSubresourceRecord, dstResource, 12),
               AT(ResolveSubresourceRecord, srcResource, 20), AT(ResolveSubresourceRecord, format, 28)),
        RECORD(SimpleFunctionRecord, 16, AT(SimpleFunctionRecord, function, 12)),
        RECORD(DrawRecord, 36, AT(DrawRecord, kind, 12), AT(DrawRecord, arguments, 16),
               AT(DrawRecord, arguments[4], 32)),
        RECORD(DispatchRecord, 68, AT(DispatchRecord, unused, 12), AT(DispatchRecord, indirect, 52),
               AT(DispatchRecord, arguments, 56)),
        RECORD(PresentRecord, 48, AT(PresentRecord, syncInterval, 12), AT(PresentRecord, flags, 16),
               AT(PresentRecord, frameNumber, 24), AT(PresentRecord, previousPresentEnd, 32),
               AT(PresentRecord, presentTime, 40)),
        RECORD(CursorUpdateRecord, 24, AT(CursorUpdateRecord, dx, 12), AT(CursorUpdateRecord, shown, 20)),
        RECORD(UpdateSubresourceRecord, 64, AT(UpdateSubresourceRecord, dstSubresource, 16),
               AT(UpdateSubresourceRecord, byteWidth, 28), AT(UpdateSubresourceRecord, dstBox.left, 32),
               AT(UpdateSubresourceRecord, dstBox.right, 44), AT(UpdateSubresourceRecord, mode, 56),
               AT(UpdateSubresourceRecord, count, 60)),
        RECORD(CopySubresourceRegionRecord, 64, AT(CopySubresourceRegionRecord, srcResource, 12),
               AT(CopySubresourceRegionRecord, dstResource, 16), AT(CopySubresourceRegionRecord, dstX, 24),
               AT(CopySubresourceRegionRecord, srcSubresource, 36), AT(CopySubresourceRegionRecord, srcBox.left, 40),
               AT(CopySubresourceRegionRecord, srcBox.back, 60)),
        RECORD(CopyResourceRecord, 20, AT(CopyResourceRecord, srcResource, 12),
               AT(CopyResourceRecord, dstResource, 16)),
        RECORD(CopyStructureCountRecord, 24, AT(CopyStructureCountRecord, dstBuffer, 12),
               AT(CopyStructureCountRecord, srcView, 16), AT(CopyStructureCountRecord, dstAlignedByteOffset, 20)),
        RECORD(MapRecord, 24, AT(MapRecord, mapType, 16), AT(MapRecord, subresource, 20)),
        RECORD(UnmapRecord, 40, AT(UnmapRecord, subresource, 20), AT(UnmapRecord, offset, 24),
               AT(UnmapRecord, length, 28), AT(UnmapRecord, mode, 32), AT(UnmapRecord, count, 36)),
        RECORD(ReleaseRecord, 12, AT(ReleaseRecord, count, 8)),
        RECORD(QueryBeginRecord, 16, AT(QueryBeginRecord, context, 8), AT(QueryBeginRecord, query, 12)),
        RECORD(QueryEndRecord, 16),
        RECORD(QueryGetDataRecord, 20, AT(QueryGetDataRecord, query, 12), AT(QueryGetDataRecord, force, 16)),
        RECORD(QueryReleaseRecord, 12, AT(QueryReleaseRecord, query, 8)),
        RECORD(IASetIndexBufferRecord, 20, AT(IASetIndexBufferRecord, format, 12),
               AT(IASetIndexBufferRecord, offset, 16)),
        RECORD(IASetInputLayoutRecord, 12, AT(IASetInputLayoutRecord, inputLayout, 8)),
        RECORD(IASetPrimitiveTopologyRecord, 12, AT(IASetPrimitiveTopologyRecord, topology, 8)),
        RECORD(IASetVertexBuffersRecord, 16, AT(IASetVertexBuffersRecord, startSlot, 8),
               AT(IASetVertexBuffersRecord, count, 12)),
        RECORD(SetShaderConstantsRecord, 16, AT(SetShaderConstantsRecord, stage, 8),
               AT(SetShaderConstantsRecord, slotMask, 12)),
        RECORD(SetSamplersRecord, 20, AT(SetSamplersRecord, startSlot, 12), AT(SetSamplersRecord, count, 16)),
        RECORD(SetShaderResourcesRecord, 20, AT(SetShaderResourcesRecord, stage, 8),
               AT(SetShaderResourcesRecord, count, 16)),
        RECORD(SetShaderResourcesMaskRecord, 28, AT(SetShaderResourcesMaskRecord, slotMask, 12)),
        RECORD(SetShaderRecord, 20, AT(SetShaderRecord, shader, 12), AT(SetShaderRecord, classInstanceCount, 16)),
        RECORD(CSSetUnorderedAccessViewsRecord, 24, AT(CSSetUnorderedAccessViewsRecord, startSlot, 12),
               AT(CSSetUnorderedAccessViewsRecord, count, 16),
               AT(CSSetUnorderedAccessViewsRecord, hasInitialCounts, 20)),
        RECORD(SOSetTargetsRecord, 12, AT(SOSetTargetsRecord, count, 8)),
        RECORD(RSSetScissorRectsRecord, 12, AT(RSSetScissorRectsRecord, count, 8)),
        RECORD(RSSetStateRecord, 12, AT(RSSetStateRecord, rasterizerState, 8)),
        RECORD(RSSetViewportsRecord, 12, AT(RSSetViewportsRecord, count, 8)),
        RECORD(OMSetBlendStateRecord, 32, AT(OMSetBlendStateRecord, blendFactor, 12),
               AT(OMSetBlendStateRecord, sampleMask, 28)),
        RECORD(OMSetDepthStencilStateRecord, 16, AT(OMSetDepthStencilStateRecord, stencilRef, 12)),
        RECORD(OMSetRenderTargetsRecord, 16, AT(OMSetRenderTargetsRecord, count, 8),
               AT(OMSetRenderTargetsRecord, depthStencilView, 12)),
        RECORD(OMSetRenderTargetsAndUnorderedAccessViewsRecord, 28,
               AT(OMSetRenderTargetsAndUnorderedAccessViewsRecord, depthStencilView, 12),
               AT(OMSetRenderTargetsAndUnorderedAccessViewsRecord, uavStartSlot, 16),
               AT(OMSetRenderTargetsAndUnorderedAccessViewsRecord, uavCount, 20),
               AT(OMSetRenderTargetsAndUnorderedAccessViewsRecord, hasInitialCounts, 24)),
        RECORD(ReplyEnvelope, 32, AT(ReplyEnvelope, mode, 20), AT(ReplyEnvelope, dataSize, 28)),
        RECORD(ValidateResourceRecord, 16, AT(ValidateResourceRecord, resource, 8),
               AT(ValidateResourceRecord, hash, 12)),
        RECORD(ClientLoginRecord, 264, AT(ClientLoginRecord, userId, 8)),
        RECORD(MeasureRecord, 12, AT(MeasureRecord, measureValue, 8)),
        RECORD(FileCacheRecord, 28, AT(FileCacheRecord, hash, 8), AT(FileCacheRecord, fixedSize, 16),
               AT(FileCacheRecord, payloadSize, 20), AT(FileCacheRecord, includedSize, 24)),
    };
}

// Works in two directions: each row must match its expected layout and an entry of the identifier
// table, and afterwards the identifiers seen must be exactly the range of known ones less a single
// exception.
TEST(CommandRecords, EveryIdentifierHasOneRecordOfTheGivenLayoutOnItsChannel)
{
    std::set<uint32_t> covered;
    for (const RecordRow& row : RecordTable()) {
        // Adds the record's name to failures inside this pass of the loop, which would otherwise
        // show only numbers.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.size, row.expectedSize);
        // EXPECT carries on after a mismatch, so a member that changed size reports each listed
        // field it moved.
        for (const Field& field : row.fields) EXPECT_EQ(field.offset, field.expected) << field.name;
        const CommandFidInfo* info = FindCommandFid(row.fid);
        // Has to be ASSERT, because info is dereferenced below. An unknown identifier therefore
        // ends the test, and the rows after it are not checked.
        ASSERT_NE(info, nullptr);
        // The handshake record is not added to covered. The identifier it shares must still be
        // covered by the row of ClearRenderTargetViewRecord, whose channel is compared in the
        // other branch.
        if (row.channel == CommandChannel::Handshake) {
            EXPECT_EQ(row.fid, FID_CloudClearRenderTargetView);  // the handshake borrows the clear's number
        } else {
            // Both sides come from the code: the constant in the record type and the entry in the
            // identifier table. A record moved to another channel in just one of the two places
            // fails here.
            EXPECT_EQ(row.channel, info->channel);
            covered.insert(row.fid);
        }
    }
    // 49 alone has no record: nothing writes it, no channel carries it and nothing gives its fields.
    std::set<uint32_t> expected;
    // Identifiers start at 1, and CommandFidLimit is one past the last, so a newly added
    // identifier is expected here as soon as the limit is raised.
    for (uint32_t fid = 1; fid < CommandFidLimit; ++fid) {
        if (fid != FID_CloudControlClientDeviceSetting) expected.insert(fid);
    }
    // Comparing whole sets catches both an identifier without a row and a row whose identifier
    // lies outside the range or is the excepted one.
    EXPECT_EQ(covered, expected);
}

// Checks the arithmetic that places arrays behind a record's fixed part. Three vertex buffers show
// the pattern: the fixed part is 16 bytes, the buffer array of 3 * 4 bytes puts the strides at 28,
// the strides put the offsets at 40, and the offsets end the record at 52.
TEST(CommandRecords, ArraysBehindTheFixedPartStartAndEndWhereTheCountsSay)
{
    using OMSetBoth = OMSetRenderTargetsAndUnorderedAccessViewsRecord;
    // With optional arrays the flag decides the length. Two targets and three views start at 28:
    // the views are at 28 + 2 * 4 = 36 and end at 48. Without counts the record stops there; with
    // them, three more 4-byte values bring it to 60.
    struct Case {
        const char* what;
        // 64 bits wide, as the results for huge counts need. A release count of 0x40000000 takes 4
        // * 2^30 = 2^32 bytes; in 32 bits that product would be 0, and the record would seem to
        // need only its 12 fixed bytes.
        uint64_t actual;
        uint64_t expected;
    } cases[] = {
        {"vertex buffers: strides", IASetVertexBuffersRecord::StridesAt(3), 28},
        {"vertex buffers: offsets", IASetVertexBuffersRecord::OffsetsAt(3), 40},
        {"vertex buffers: size", IASetVertexBuffersRecord::SizeFor(3), 52},
        {"constant buffers: all 14 slots, the size it is begun at", SetShaderConstantsRecord::SizeFor(14), 72},
        {"resource mask: all 128 slots, the size it is begun at", SetShaderResourcesMaskRecord::SizeFor(128), 540},
        {"samplers", SetSamplersRecord::SizeFor(16), 84},
        {"compute views: counts", CSSetUnorderedAccessViewsRecord::InitialCountsAt(2), 32},
        {"compute views without counts", CSSetUnorderedAccessViewsRecord::SizeFor(2, false), 32},
        {"compute views with counts", CSSetUnorderedAccessViewsRecord::SizeFor(2, true), 40},
        {"stream-output offsets", SOSetTargetsRecord::OffsetsAt(4), 28},
        {"stream-output targets", SOSetTargetsRecord::SizeFor(4), 44},
        {"scissor rectangles", RSSetScissorRectsRecord::SizeFor(2), 44},
        {"viewports", RSSetViewportsRecord::SizeFor(2), 60},
        {"render targets", OMSetRenderTargetsRecord::SizeFor(8), 48},
        {"targets and views: views", OMSetBoth::UavsAt(2), 36},
        {"targets and views: counts", OMSetBoth::InitialCountsAt(2, 3), 48},
        {"targets and views without counts", OMSetBoth::SizeFor(2, 3, false), 48},
        {"targets and views with counts", OMSetBoth::SizeFor(2, 3, true), 60},
        {"a full release list", ReleaseRecord::SizeFor(512), 2060},
        {"buffer with data", CreateBufferRecord::SizeFor(256), 308},
        {"2D subresource", SubresourceDataRecord::SizeFor(16), 44},
        {"shader", CreatePixelShaderRecord::SizeFor(100), 124},
        {"stream-output shader", CreateGeometryShaderWithStreamOutputRecord::SizeFor(100), 22680},
        {"input layout", CreateInputLayoutRecord::SizeFor(100), 1916},
        // A 1D level is laid down in whole elements, as the writer and the replay both walk it.
        {"1D level of a packed pair, twice the game's",
         CreateTexture1DRecord::LevelBytes(DXGI_FORMAT_R8G8_B8G8_UNORM, 4), 16},
        {"1D level of single bits, rounded down", CreateTexture1DRecord::LevelBytes(DXGI_FORMAT_R1_UNORM, 15), 1},
        {"1D level of 16-byte pixels", CreateTexture1DRecord::LevelBytes(DXGI_FORMAT_R32G32B32A32_FLOAT, 3), 48},
        {"1D level without a size", CreateTexture1DRecord::LevelBytes(DXGI_FORMAT_UNKNOWN, 64), 0},
        {"file cache without the payload", FileCacheRecord::SizeFor(564, 0), 592},
        {"file cache with the payload", FileCacheRecord::SizeFor(52, 1u << 20), 80 + (1u << 20)},
        // Counts and lengths from a peer's record must not wrap the bounds check they feed.
        {"huge release count", ReleaseRecord::SizeFor(0x40000000), 12 + (1ull << 32)},
        {"huge vertex-buffer count", IASetVertexBuffersRecord::SizeFor(0xFFFFFFFF), 16 + 12 * 0xFFFFFFFFull},
        {"huge bytecode", CreateVertexShaderRecord::SizeFor(0xFFFFFFFF), 24 + 0xFFFFFFFFull},
        {"huge file-cache parts", FileCacheRecord::SizeFor(0xFFFFFFFF, 0xFFFFFFFF), 28 + 2 * 0xFFFFFFFFull},
    };
    // The description in what identifies the failing case, since the numbers alone could belong to
    // several of them.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// The writers set only the first byte of these flag words, so the three bytes after it hold whatever the block held.
template <typename R, auto Flag>
void ExpectFlagReadAlone(const char* what)
{
    // Every byte starts as 0xCD, standing for leftovers in a block. If the flag were read as a
    // four-byte word, a stored 1 would come out as 0xCDCDCD01 on this little-endian platform and
    // the comparison below would fail.
    std::vector<std::byte> bytes(sizeof(R), std::byte{0xCD});
    R record;
    // offsetof needs a member's name, but Flag is a pointer to member, so the offset is the
    // distance between two addresses inside record. Only addresses are taken; the uninitialised
    // contents of record are not read.
    size_t at = reinterpret_cast<const std::byte*>(&(record.*Flag)) - reinterpret_cast<const std::byte*>(&record);
    // Both values matter: 0 shows that noise behind the flag does not make it true, and 1 that a
    // set flag reads as exactly 1.
    for (uint8_t value : {0, 1}) {
        // Changes the flag byte alone; the bytes behind it keep their 0xCD through both passes.
        bytes[at] = std::byte{value};
        // The buffer is exactly sizeof(R) long, so the read at offset 0 ends on its last byte.
        ASSERT_TRUE(ReadAt(bytes, 0, record)) << what;
        EXPECT_EQ(record.*Flag, value) << what;
    }
}

// In the four records the flag is followed by three bytes that belong to no other field, as the
// table above shows: force, for example, is at 16 in a 20-byte record. For the two
// hasInitialCounts flags a misread would also change the record's length, because SizeFor adds the
// array of counts only when the flag is set; two compute views take 32 bytes without it and 40
// with it.
TEST(CommandRecords, FlagBytesAreReadWithoutTheUnwrittenBytesBehindThem)
{
    ExpectFlagReadAlone<SubresourceDataRecord, &SubresourceDataRecord::flag>("subresource data");
    ExpectFlagReadAlone<QueryGetDataRecord, &QueryGetDataRecord::force>("query poll");
    ExpectFlagReadAlone<CSSetUnorderedAccessViewsRecord, &CSSetUnorderedAccessViewsRecord::hasInitialCounts>(
        "compute views");
    ExpectFlagReadAlone<OMSetRenderTargetsAndUnorderedAccessViewsRecord,
                        &OMSetRenderTargetsAndUnorderedAccessViewsRecord::hasInitialCounts>("targets and views");
}

// Follows a level through its four measures. Width and height are rounded up to whole blocks,
// rowBytes is the blocks in a row times the block's size, rowPitch rounds that up to a multiple of
// 128, and depthPitch is rowPitch times blockRows. For BC1 at 6 x 6 that is 2 blocks of 8 bytes,
// so 16 bytes a row, 2 block rows, a pitch of 128 and 256 bytes in total.
TEST(TexturePitch, LevelsAreMeasuredInBlocksOfTheirFormat)
{
    // The cases include sizes just past a boundary: 9 single-bit pixels need 2 bytes, 3 pixels of
    // a packed pair format need 2 pairs or 8 bytes, and a row of 129 bytes gets a pitch of 256. An
    // empty level, the unknown format and the bare value 100 give zero in every measure, so a
    // caller can tell that there is nothing to copy.
    struct Case {
        DXGI_FORMAT format;
        uint32_t width, height;
        // The 16384 x 16384 case needs 64 bits: 262144 bytes a row times 16384 rows is 2^32, one
        // more than a 32-bit value can hold.
        uint64_t rowBytes, blockRows, rowPitch, depthPitch;
    } cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, 100, 100, 400, 100, 512, 51200},
        {DXGI_FORMAT_B8G8R8A8_UNORM, 32, 2, 128, 2, 128, 256},  // a row of exactly 128 bytes is not padded
        {DXGI_FORMAT_BC1_UNORM, 6, 6, 16, 2, 128, 256},
        {DXGI_FORMAT_BC1_UNORM, 2, 1, 8, 1, 128, 128},  // a level smaller than its block still has one
        {DXGI_FORMAT_BC3_UNORM, 256, 128, 1024, 32, 1024, 32768},
        {DXGI_FORMAT_BC4_SNORM, 8, 8, 16, 2, 128, 256},
        {DXGI_FORMAT_BC7_UNORM_SRGB, 5, 5, 32, 2, 128, 256},
        {DXGI_FORMAT_R1_UNORM, 9, 2, 2, 2, 128, 256},
        {DXGI_FORMAT_R8G8_B8G8_UNORM, 3, 1, 8, 1, 128, 128},
        {DXGI_FORMAT_R32G32B32_FLOAT, 3, 2, 36, 2, 128, 256},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, 33, 4, 264, 4, 384, 1536},
        {DXGI_FORMAT_B5G6R5_UNORM, 65, 1, 130, 1, 256, 256},
        {DXGI_FORMAT_A8_UNORM, 129, 3, 129, 3, 256, 768},
        {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, 16, 16, 128, 16, 128, 2048},
        {DXGI_FORMAT_R32G32B32A32_FLOAT, 16384, 16384, 262144, 16384, 262144, 1ull << 32},
        {DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0, 0, 0, 0, 0},
        {DXGI_FORMAT_UNKNOWN, 64, 64, 0, 0, 0, 0},
        {static_cast<DXGI_FORMAT>(100), 64, 64, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Prints the format as its number along with the size, since several cases share a format.
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.width << " x " << c.height);
        TexturePitch pitch = ComputeTexturePitch(c.format, c.width, c.height);
        EXPECT_EQ(pitch.rowBytes, c.rowBytes);
        EXPECT_EQ(pitch.blockRows, c.blockRows);
        EXPECT_EQ(pitch.rowPitch, c.rowPitch);
        // Built from the padded pitch: 100 rows of 512 bytes give 51200 for the first case,
        // although only 400 bytes of each row hold pixels.
        EXPECT_EQ(pitch.depthPitch, c.depthPitch);
    }
    // The packed size is what initial data and updates carry: a 2 x 2 level of BC1 is one 8-byte block.
    EXPECT_EQ(ComputeTexturePitch(DXGI_FORMAT_BC1_UNORM, 2, 2).PackedSliceBytes(), 8u);
    // The same level as the first case above, without row padding: 400 * 100 = 40000 bytes against
    // a depthPitch of 51200. Using one in place of the other would misplace every row after the
    // first.
    EXPECT_EQ(ComputeTexturePitch(DXGI_FORMAT_R8G8B8A8_UNORM, 100, 100).PackedSliceBytes(), 40000u);
}

}  // namespace
