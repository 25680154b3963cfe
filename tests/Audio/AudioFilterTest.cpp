// The capture filters and the mixer as plain code: conversion, resampling across block boundaries, and the mixer's
// leads, lags and catch-up, with the samples each stage hands on recorded by a stage of the test's own.

#include "Audio/AudioMixer.h"
#include "Audio/CaptureFormatFilters.h"
#include "Audio/MixBacklog.h"
#include "Audio/MixerInputFilter.h"
#include "Audio/ResampleFilter.h"
#include "Audio/VorbisEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tevra;

// Records every block it is given, as floats.
class Recorder : public StreamFilter {
public:
    bool Process(const void* data, uint32_t bytes) override
    {
        std::vector<float> block(bytes / 4);
        std::memcpy(block.data(), data, block.size() * 4);
        blocks.push_back(block);
        all.insert(all.end(), block.begin(), block.end());
        return true;
    }
    std::vector<std::vector<float>> blocks;
    std::vector<float> all;
};

template <typename Filter, typename... Arguments>
std::pair<std::unique_ptr<StreamFilter>, Recorder*> WithRecorder(Arguments... arguments)
{
    std::unique_ptr<StreamFilter> filter = std::make_unique<Filter>(arguments...);
    auto recorder = std::make_unique<Recorder>();
    Recorder* seen = recorder.get();
    filter->Append(std::move(recorder));
    return {std::move(filter), seen};
}

TEST(CaptureFormatFilters, ConvertToFloatExactly)
{
    auto [s16, s16Out] = WithRecorder<S16toF32Filter>();
    const int16_t pcm16[] = {-32768, 16384, 0, 32767, -1};
    ASSERT_TRUE(s16->Process(pcm16, sizeof(pcm16)));
    EXPECT_EQ(s16Out->all, (std::vector<float>{-1.0f, 0.5f, 0.0f, 32767.0f / 32768.0f, -1.0f / 32768.0f}));

    auto [s8, s8Out] = WithRecorder<S8toF32Filter>();
    const uint8_t pcm8[] = {0, 128, 255, 64};
    ASSERT_TRUE(s8->Process(pcm8, sizeof(pcm8)));
    EXPECT_EQ(s8Out->all, (std::vector<float>{-1.0f, 0.0f, 0.9921875f, -0.5f}));

    auto [pass, passOut] = WithRecorder<PassThroughFilter>();
    const float floats[] = {0.25f, -0.75f};
    ASSERT_TRUE(pass->Process(floats, sizeof(floats)));
    EXPECT_EQ(passOut->all, (std::vector<float>{0.25f, -0.75f}));
}

TEST(CaptureFormatFilters, TableOfFormats)
{
    enum Expect { None, S8, S16, Float };
    struct Case {
        uint16_t tag;
        FormatGuid subFormat;
        uint16_t bits;
        Expect expect;
    } cases[] = {
        {WaveFormatPcm, {}, 8, S8},
        {WaveFormatPcm, {}, 16, S16},
        {WaveFormatPcm, {}, 24, None},
        {WaveFormatPcm, {}, 32, None},
        {WaveFormatIeeeFloat, {}, 32, None},
        {WaveFormatExtensible, SubFormatPcm, 8, S8},
        {WaveFormatExtensible, SubFormatPcm, 16, S16},
        {WaveFormatExtensible, SubFormatPcm, 24, None},
        {WaveFormatExtensible, SubFormatIeeeFloat, 32, Float},
        {WaveFormatExtensible, SubFormatIeeeFloat, 64, None},
        {WaveFormatExtensible, FormatGuid{0x02}, 16, None},
        {0x0055, {}, 16, None},
    };
    for (const Case& c : cases) {
        StreamFormat format;
        format.formatTag = c.tag;
        format.subFormat = c.subFormat;
        format.bitsPerSample = c.bits;
        format.channels = 2;
        format.samplesPerSecond = 48000;
        std::unique_ptr<StreamFilter> filter = CreateCaptureFormatFilter(format);
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << ", " << c.bits << " bits");
        switch (c.expect) {
        case None:
            EXPECT_EQ(filter, nullptr);
            break;
        case S8:
            EXPECT_NE(dynamic_cast<S8toF32Filter*>(filter.get()), nullptr);
            break;
        case S16:
            EXPECT_NE(dynamic_cast<S16toF32Filter*>(filter.get()), nullptr);
            break;
        case Float:
            EXPECT_NE(dynamic_cast<PassThroughFilter*>(filter.get()), nullptr);
            break;
        }
    }
}

TEST(ResampleFilter, StepsAndRatiosInSinglePrecision)
{
    ResampleFilter from48000(48000), from22050(22050), from44100(44100);
    EXPECT_DOUBLE_EQ(from48000.Step(), 1.088435411453247);
    EXPECT_DOUBLE_EQ(from48000.Ratio(), 0.918749988079071);
    EXPECT_EQ(from22050.Step(), 0.5);
    EXPECT_EQ(from22050.Ratio(), 2.0);
    EXPECT_EQ(from44100.Step(), 1.0);
}

// Stereo frames whose left sample is the frame number and whose right one is its negative.
std::vector<float> Ramp(int first, int count)
{
    std::vector<float> frames;
    for (int i = first; i < first + count; ++i) {
        frames.push_back(float(i));
        frames.push_back(-float(i));
    }
    return frames;
}

std::vector<float> Left(const std::vector<float>& stereo)
{
    std::vector<float> left;
    for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    return left;
}

TEST(ResampleFilter, HalfRateRampDoublesAndCrossesBlocksWithoutAClick)
{
    auto [resampler, out] = WithRecorder<ResampleFilter>(22050u);
    std::vector<float> first = Ramp(0, 100), second = Ramp(100, 100);
    ASSERT_TRUE(resampler->Process(first.data(), uint32_t(first.size() * 4)));
    ASSERT_EQ(out->blocks.size(), 1u);
    ASSERT_EQ(out->blocks[0].size(), 199u * 2);
    EXPECT_EQ(out->blocks[0][2 * 198], 99.0f);
    EXPECT_EQ(out->blocks[0][2 * 198 + 1], -99.0f);
    EXPECT_EQ(static_cast<ResampleFilter*>(resampler.get())->Position(), 0.5);

    ASSERT_TRUE(resampler->Process(second.data(), uint32_t(second.size() * 4)));
    std::vector<float> left = Left(out->blocks[1]);
    ASSERT_GE(left.size(), 3u);
    // 99.5 between the blocks, then this block's first frame itself, then on up the ramp.
    EXPECT_EQ(left[0], 99.5f);
    EXPECT_EQ(left[1], 100.0f);
    EXPECT_EQ(left[2], 100.5f);
}

TEST(ResampleFilter, BlocksOfAnySizeGiveTheOutputOfOneBlock)
{
    for (uint32_t rate : {48000u, 96000u, 22050u, 32000u}) {
        SCOPED_TRACE(rate);
        std::vector<float> ramp = Ramp(0, 4000);
        auto [whole, wholeOut] = WithRecorder<ResampleFilter>(rate);
        ASSERT_TRUE(whole->Process(ramp.data(), uint32_t(ramp.size() * 4)));

        auto [pieces, piecesOut] = WithRecorder<ResampleFilter>(rate);
        size_t sizes[] = {1, 7, 480, 3, 441, 1000};
        for (size_t at = 0, i = 0; at < 4000; ++i) {
            size_t frames = std::min(sizes[i % std::size(sizes)], 4000 - at);
            ASSERT_TRUE(pieces->Process(ramp.data() + 2 * at, uint32_t(frames * 8)));
            at += frames;
        }
        ASSERT_EQ(piecesOut->all.size(), wholeOut->all.size());
        for (size_t i = 0; i < wholeOut->all.size(); ++i) ASSERT_NEAR(piecesOut->all[i], wholeOut->all[i], 1e-3) << i;
        // No input frame is lost: the output covers the ramp up to its end.
        double step = static_cast<ResampleFilter*>(whole.get())->Step();
        EXPECT_NEAR(Left(wholeOut->all).back(), 3999.0, step);
        EXPECT_EQ(wholeOut->all.size() / 2, size_t(std::floor(3999.0 / step)) + 1);
    }
}

TEST(ResampleFilter, PassesA44100StreamAndIgnoresBlocksWithoutAFrame)
{
    auto [same, sameOut] = WithRecorder<ResampleFilter>(44100u);
    const float frames[] = {0.1f, 0.2f, 0.3f, 0.4f};
    ASSERT_TRUE(same->Process(frames, sizeof(frames)));
    EXPECT_EQ(sameOut->all, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

    auto [resampler, out] = WithRecorder<ResampleFilter>(48000u);
    ASSERT_TRUE(resampler->Process(frames, 4));
    EXPECT_TRUE(out->blocks.empty());
    EXPECT_EQ(static_cast<ResampleFilter*>(resampler.get())->Position(), 0.0);
}

// A mixer with a recording next stage and inputs attached directly; time is given explicitly.
struct MixerFixture {
    MixerFixture()
    {
        auto recorder = std::make_unique<Recorder>();
        out = recorder.get();
        mixer.Append(std::move(recorder));
    }
    void Attach(MixerInputFilter& input) { input.AttachTo(mixer); }
    void Tick(double nowMs)
    {
        CriticalSectionLock guard(mixer.lock);
        mixer.Tick(nowMs);
    }
    AudioMixer mixer;
    Recorder* out;
};

TEST(AudioMixer, FirstBlockLandsAtTheMinimumLead)
{
    MixerFixture fixture;
    MixerInputFilter input;
    fixture.Attach(input);
    std::vector<float> ones(200, 1.0f);
    fixture.mixer.WriteAt(0, ones.data(), ones.size(), 0.0);
    EXPECT_EQ(fixture.mixer.WritePosition(0), 1322u + 200u);
    fixture.Tick(100.0);  // 8820 floats
    ASSERT_EQ(fixture.out->all.size(), 8820u);
    for (size_t i = 0; i < 1322; ++i) ASSERT_EQ(fixture.out->all[i], 0.0f) << i;
    for (size_t i = 1322; i < 1522; ++i) ASSERT_EQ(fixture.out->all[i], 1.0f) << i;
    EXPECT_EQ(fixture.out->all[1522], 0.0f);
    // Passed by the advance, the input starts again at the minimum lead.
    EXPECT_EQ(fixture.mixer.WritePosition(0), AudioMixer::NotPositioned);
}

TEST(AudioMixer, InputsAreSummedAndKeptBetweenLeadAndLag)
{
    MixerFixture fixture;
    MixerInputFilter first, second;
    fixture.Attach(first);
    fixture.Attach(second);
    std::vector<float> block(1000, 0.25f);
    fixture.mixer.WriteAt(0, block.data(), block.size(), 0.0);
    fixture.mixer.WriteAt(1, block.data(), block.size(), 0.0);
    fixture.Tick(1.0);  // 88 floats
    ASSERT_EQ(fixture.out->all.size(), 88u);
    // Both at 2322 - 88 = 2234 against a target of 15 ms: ahead by 2234 - 1322 = 912 each.
    fixture.mixer.WriteAt(0, block.data(), 2, 1.0);
    EXPECT_EQ(fixture.mixer.CatchUp(), 912u);
    fixture.Tick(2.0);
    EXPECT_EQ(fixture.out->all.size(), 88u + 88u + 912u);
    fixture.Tick(40.0);
    ASSERT_GT(fixture.out->all.size(), 2322u);
    for (size_t i = 1322; i < 2322; ++i) ASSERT_EQ(fixture.out->all[i], 0.5f) << i;

    // 5000 floats behind the target: it skips forward; 3000 behind: it stays.
    MixerFixture late;
    MixerInputFilter lagging;
    late.Attach(lagging);
    late.mixer.WriteAt(0, block.data(), 2, 0.0);  // at 1324
    late.mixer.SetLastAdvanceTime(0.0);
    double behind3000 = (1324.0 + 3000.0) / 88.2 - 15.0;
    late.mixer.WriteAt(0, block.data(), 2, behind3000);
    EXPECT_EQ(late.mixer.WritePosition(0), 1326u);
    double behind5000 = (1326.0 + 5000.0) / 88.2 - 15.0;
    late.mixer.WriteAt(0, block.data(), 2, behind5000);
    EXPECT_EQ(late.mixer.WritePosition(0), AudioMixer::FloatsFor(behind5000 + 15.0) + 2);
}

TEST(AudioMixer, ALongSilenceIsEmittedInPiecesOfWholeFrames)
{
    MixerFixture fixture;
    fixture.Tick(2000.0);
    EXPECT_TRUE(fixture.out->blocks.empty());  // no inputs: nothing, and the time stays owed
    MixerInputFilter input;
    fixture.Attach(input);
    for (int tick = 0; tick < 20 && fixture.out->all.size() < 176400u; ++tick) fixture.Tick(2000.0);
    EXPECT_EQ(fixture.out->all.size(), 176400u);
    EXPECT_EQ(fixture.mixer.Backlog(), 0u);
    for (const auto& block : fixture.out->blocks) {
        EXPECT_LE(block.size(), AudioMixer::MaxPieceFloats);
        EXPECT_GE(block.size(), 2u);
    }
    // Unattached, an input drops its samples.
    input.LeaveMixer();
    float sample = 1.0f;
    EXPECT_FALSE(input.Process(&sample, sizeof(sample)));
}

// Keeps what reaches it as runs of equal floats, and hands it on to a Vorbis encoder whose pages it collects.
class Runs : public StreamFilter {
public:
    Runs()
    {
        auto encoder = std::make_unique<VorbisEncoder>();
        encoder->Initialize();
        Append(std::move(encoder));
        auto pages = std::make_unique<ByteRecorder>();
        ogg = pages.get();
        Append(std::move(pages));
    }
    bool Process(const void* data, uint32_t bytes) override
    {
        const auto* floats = static_cast<const float*>(data);
        for (uint32_t i = 0; i < bytes / 4; ++i) {
            if (runs.empty() || runs.back().first != floats[i]) runs.push_back({floats[i], 0});
            ++runs.back().second;
        }
        total += bytes / 4;
        thisTick += bytes / 4;
        return Forward(data, bytes);
    }
    struct ByteRecorder : StreamFilter {
        bool Process(const void* data, uint32_t bytes) override
        {
            const auto* in = static_cast<const uint8_t*>(data);
            all.insert(all.end(), in, in + bytes);
            return true;
        }
        std::vector<uint8_t> all;
    };
    std::vector<std::pair<float, uint64_t>> runs;
    uint64_t total = 0;
    uint64_t thisTick = 0;
    ByteRecorder* ogg;
};

// Two minutes owed at once, as when the player connects two minutes after the game started its audio (a mixer whose
// last advance lies two minutes back) or when a game makes a new render client two minutes after its last one left:
// the whole time is emitted, each tick passes on at most its share, the silence takes no memory, and the encoder
// gets the floats, and so writes the bytes, that one advance of the whole gap would have given it.
TEST(AudioMixer, TwoMinutesOwedLeaveOverManyTicksWithTheSameBytes)
{
    constexpr double Gap = 120000.0;
    const uint64_t gap = AudioMixer::FloatsFor(Gap);
    const std::vector<float> ones(200, 1.0f), halves(88, 0.5f);
    struct Case {
        const char* name;
        bool writesBeforeTheTick;  // the new input writes twice before the mixer thread's first tick after the gap
    };
    for (Case c : {Case{"late player", false}, Case{"new render client", true}}) {
        SCOPED_TRACE(c.name);
        AudioMixer mixer;
        auto recorder = std::make_unique<Runs>();
        Runs& seen = *recorder;
        mixer.Append(std::move(recorder));
        const size_t storage = mixer.StorageFloats();
        MixerInputFilter input;
        input.AttachTo(mixer);
        double now = c.writesBeforeTheTick ? Gap : 0.0;
        mixer.WriteAt(0, ones.data(), ones.size(), now);
        if (c.writesBeforeTheTick) {
            // Without settling the time first, this block would be placed two minutes ahead, in a grown buffer.
            mixer.WriteAt(0, ones.data(), ones.size(), now + 0.5);
            EXPECT_LT(mixer.WritePosition(0), 3000u);
        }
        uint64_t largestTick = 0;
        size_t largestStorage = 0;
        int ticks = 0;
        for (now = Gap + 1.0; ticks < 100000; now += 1.0, ++ticks) {
            if (ticks > 0) mixer.WriteAt(0, halves.data(), halves.size(), now);
            seen.thisTick = 0;
            {
                CriticalSectionLock guard(mixer.lock);
                mixer.Tick(now);
            }
            largestTick = std::max(largestTick, seen.thisTick);
            largestStorage = std::max(largestStorage, mixer.StorageFloats());
            if (ticks > 0 && mixer.Backlog() == 0) break;
        }
        EXPECT_GT(ticks, int(gap / AudioMixer::MaxTickFloats));
        EXPECT_LE(largestTick, AudioMixer::MaxTickFloats + 1);
        EXPECT_LT(largestStorage - storage, gap / 10);  // the backlog holds the samples written meanwhile
        EXPECT_EQ(mixer.StorageFloats(), storage);

        // The first blocks at the minimum lead, before the gap or after it, and the later ones in step; every later
        // float either passed on or still ahead in the mix buffer.
        const uint64_t one = AudioMixer::FloatsFor(1.0);
        using Run = std::pair<float, uint64_t>;
        std::vector<Run> expected = {{0.0f, 1322}, {1.0f, 200}, {0.0f, gap + one - 200}};
        if (c.writesBeforeTheTick) expected = {{0.0f, gap + 1322}, {1.0f, 400}};
        ASSERT_EQ(seen.runs.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen.runs[i], expected[i]) << i;
        EXPECT_EQ(seen.runs.back().first, 0.5f);
        EXPECT_EQ(seen.runs.back().second + mixer.WritePosition(0), halves.size() * size_t(ticks));

        // The same floats in the pieces of one advance of the whole gap and one piece a tick after it.
        std::vector<float> stream(size_t(seen.total));
        size_t at = 0;
        for (auto [value, count] : seen.runs) {
            std::fill_n(stream.begin() + ptrdiff_t(at), count, value);
            at += count;
        }
        Runs once;
        const uint64_t first = c.writesBeforeTheTick ? gap : gap + one;
        MixBacklog::PassOnInPieces(&once, stream.data(), first);
        for (uint64_t done = first; done < stream.size();) {
            uint64_t piece = std::min<uint64_t>(88, stream.size() - done);
            once.Process(stream.data() + done, uint32_t(piece * 4));
            done += piece;
        }
        ASSERT_FALSE(seen.ogg->all.empty());
        EXPECT_TRUE(seen.ogg->all == once.ogg->all);
        input.LeaveMixer();
    }
}

}  // namespace
