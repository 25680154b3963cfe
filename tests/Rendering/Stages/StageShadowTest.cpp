// The record list of deferred contexts and the stage shadows, linked in directly (no handle table: nothing is held).

#include "Common/Utility/Json.h"
#include "Rendering/Stages/CloudRecordList.h"
#include "Rendering/Stages/CloudStages.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using tevra::CloudRecordList;

std::byte* AppendRecord(CloudRecordList& list, uint32_t size, uint32_t fid)
{
    std::byte* record = list.Append(size);
    uint32_t header[2] = {size << 4, fid};
    std::memcpy(record, header, sizeof(header));
    return record;
}

std::vector<uint32_t> FidsOf(const CloudRecordList& list)
{
    std::vector<uint32_t> fids;
    list.ForEach([&](const std::byte* record, uint64_t) {
        uint32_t fid = 0;
        std::memcpy(&fid, record + 4, 4);
        fids.push_back(fid);
    });
    return fids;
}

TEST(RecordList, RecordsNeverSpanChunksAndEmptyChunksAreSkipped)
{
    CloudRecordList list;
    // A record larger than a chunk gets one of its own; the first chunk stays empty and replay passes it.
    AppendRecord(list, 5000, 1);
    EXPECT_EQ(list.Capacity(), 4096u + 5000u);
    // 4000 bytes used of a fresh chunk: 100 more do not fit and open another.
    AppendRecord(list, 4000, 2);
    AppendRecord(list, 100, 3);
    EXPECT_EQ(list.Capacity(), 4096u + 5000u + 4096u + 4096u);
    // A record taken back leaves its chunk empty; the records after it still come in order.
    std::byte* dropped = AppendRecord(list, 4000, 4);
    list.TakeBack(dropped);
    AppendRecord(list, 200, 5);
    std::byte* shortened = AppendRecord(list, 400, 6);
    list.Shorten(shortened, 16);
    EXPECT_EQ(FidsOf(list), (std::vector<uint32_t>{1, 2, 3, 5, 6}));
    EXPECT_EQ(list.RecordCount(), 5u);
    EXPECT_EQ(list.ByteCount(), 5000u + 4000u + 100u + 200u + 16u);

    CloudRecordList taken;
    list.MoveTo(taken);
    EXPECT_EQ(FidsOf(taken), (std::vector<uint32_t>{1, 2, 3, 5, 6}));
    EXPECT_TRUE(FidsOf(list).empty());
    EXPECT_EQ(list.Capacity(), 4096u);
    // A list appended to another is copied, not moved.
    ASSERT_TRUE(list.AppendCopyOf(taken));
    EXPECT_EQ(FidsOf(list), FidsOf(taken));
}

TEST(StageShadow, AFreshShadowAndItsResetHoldTheDefaults)
{
    tevra::CloudStages stages;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(stages.om.blendFactor[0], 1.0f);
        EXPECT_EQ(stages.om.blendFactor[3], 1.0f);
        EXPECT_EQ(stages.om.sampleMask, 0xFFFFFFFFu);
        EXPECT_EQ(stages.om.blendState, 0u);
        EXPECT_EQ(stages.ia.topology, 0u);
        stages.om.sampleMask = 1;
        stages.om.blendFactor[3] = 0.0f;
        stages.ResetAll();
    }
}

TEST(StageShadow, ViewportsAreKeptUpToTheFirstEmptyOne)
{
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        std::vector<D3D11_VIEWPORT> viewports;
        uint32_t kept;
    } cases[] = {
        {"all usable", {{0, 0, 8, 8, 0, 1}, {0, 0, 4, 4, 0, 1}, {0, 0, 2, 2, 0, 1}, {0, 0, 1, 1, 0, 1}}, 4},
        {"second has no height", {{0, 0, 8, 8, 0, 1}, {0, 0, 8, 0, 0, 1}, {0, 0, 8, 8, 0, 1}}, 1},
        {"first is NaN wide", {{0, 0, nan, 8, 0, 1}, {0, 0, 8, 8, 0, 1}}, 0},
    };
    for (const Case& c : cases) {
        tevra::CloudRSStage rs;
        rs.SetViewports(16, std::vector<D3D11_VIEWPORT>(16, {0, 0, 9, 9, 0, 1}).data());
        rs.SetViewports(static_cast<uint32_t>(c.viewports.size()), c.viewports.data());
        EXPECT_EQ(rs.viewportCount, c.kept) << c.name;
        for (uint32_t i = c.kept; i < 16; ++i) EXPECT_EQ(rs.viewports[i].Width, 0.0f) << c.name << " entry " << i;
    }
}

TEST(StageShadow, FewerStreamOutputTargetsLeaveTheLaterOnes)
{
    tevra::CloudSOStage so;
    const uint32_t four[] = {5, 6, 7, 8}, offsets[] = {16, 32, 48, 64};
    so.SetTargets(4, four, offsets);
    const uint32_t one[] = {9}, zero[] = {0};
    so.SetTargets(1, one, zero);
    EXPECT_EQ(so.count, 1u);
    EXPECT_EQ(so.targets[0], 9u);
    EXPECT_EQ(so.targets[3], 8u);
    EXPECT_EQ(so.offsets[3], 64u);
}

// The mode is read once for the process, and each test runs in a process of its own.
TEST(StageShadow, LocalOperationCarriesEverySlotOfAConstantBufferCall)
{
    tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>());
    tevra::SetStringProperty("Cloud.Mode", "LOCAL");
    tevra::CloudShaderStage stage;
    const uint32_t stored[] = {1, 9, 3};
    stage.SetConstantBuffers(2, 3, stored);
    const uint32_t call[] = {1, 2, 3};
    uint32_t mask = 0;
    uint32_t changed[14] = {};
    EXPECT_EQ(stage.CollectChangedConstantBuffers(2, 3, call, mask, changed), 3u);
    EXPECT_EQ(mask, 0x1Cu);
    EXPECT_EQ(std::vector<uint32_t>(changed, changed + 3), (std::vector<uint32_t>{1, 2, 3}));
}

}  // namespace
