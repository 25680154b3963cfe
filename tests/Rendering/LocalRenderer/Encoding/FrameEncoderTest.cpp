// The frame encoder: staging-texture formats converted and encoded as baseline 4:2:0 JFIF that decodes back to the
// same colours, frames handed on in order by several workers, and frames that cannot be encoded dropped without
// holding up the next ones.

#include "Common/Utility/Crc32cHash.h"
#include "Common/Utility/Json.h"
#include "Peers/Pictures.h"
#include "Rendering/LocalRenderer/Encoding/JpegEncode.h"
#include "Rendering/LocalRenderer/Encoding/LocalFrameEncoder.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using tevra::LocalFrameEncoder;

struct Frame {
    uint32_t width, height;
    std::vector<uint8_t> bytes;
};

class CollectingSink : public tevra::LocalFrameSink {
public:
    void SubmitFrame(const tevra::EncodedFrame& frame, double milliseconds) override
    {
        EXPECT_EQ(frame.codec, tevra::EncodedFrame::Jpeg);
        EXPECT_GE(milliseconds, 0.0);
        frames.push_back({frame.width, frame.height, std::vector<uint8_t>(frame.bytes, frame.bytes + frame.byteCount)});
    }
    std::vector<Frame> frames;
};

// Hands on what has finished, without queuing anything, until count frames have arrived.
bool Collect(LocalFrameEncoder& encoder, CollectingSink& sink, size_t count)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sink.frames.size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        encoder.Submit(sink, nullptr, 0, {64, 64}, DXGI_FORMAT_UNKNOWN);
        Sleep(1);
    }
    return true;
}

void UseProperties(const char* json)
{
    std::unique_ptr<tevra::json::Value> root;
    ASSERT_NE(tevra::json::Parse(json, root, 0), nullptr);
    tevra::ReplacePropertyRoot(std::move(root));
}

// Four quadrants: red, green, blue, white (top left, top right, bottom left, bottom right).
constexpr uint8_t Quadrants[4][3] = {{230, 20, 20}, {20, 200, 40}, {30, 40, 220}, {240, 240, 240}};

// One pixel of the quadrant colour in the source layout.
void StorePixel(DXGI_FORMAT format, const uint8_t rgb[3], uint8_t* out)
{
    auto scale = [&](int c, uint32_t maximum) { return (uint32_t(rgb[c]) * maximum + 127) / 255; };
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
        out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2], out[3] = 255;
        break;
    case DXGI_FORMAT_B8G8R8A8_UNORM:
        out[0] = rgb[2], out[1] = rgb[1], out[2] = rgb[0], out[3] = 255;
        break;
    case DXGI_FORMAT_R10G10B10A2_UNORM: {
        uint32_t value = scale(0, 1023) | (scale(1, 1023) << 10) | (scale(2, 1023) << 20) | (3u << 30);
        std::memcpy(out, &value, 4);
        break;
    }
    case DXGI_FORMAT_B5G6R5_UNORM: {
        auto value = uint16_t((scale(0, 31) << 11) | (scale(1, 63) << 5) | scale(2, 31));
        std::memcpy(out, &value, 2);
        break;
    }
    case DXGI_FORMAT_R16G16B16A16_FLOAT: {
        // Linear light; halves built from floats by hand (normal numbers only).
        for (int c = 0; c < 4; ++c) {
            float srgb = c < 3 ? rgb[c] / 255.0f : 1.0f;
            float linear = srgb <= 0.04045f ? srgb / 12.92f : std::pow((srgb + 0.055f) / 1.055f, 2.4f);
            if (c == 3) linear = 1.0f;
            uint32_t bits;
            std::memcpy(&bits, &linear, 4);
            int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
            uint16_t half = exponent <= 0 ? 0 : uint16_t((exponent << 10) | ((bits >> 13) & 0x3FF));
            std::memcpy(out + 2 * c, &half, 2);
        }
        break;
    }
    default:
        FAIL() << "no pixel writer for format " << int(format);
    }
}

std::vector<uint8_t> QuadrantImage(DXGI_FORMAT format, uint32_t width, uint32_t height, size_t bytesPerPixel,
                                   size_t pitch)
{
    std::vector<uint8_t> image(pitch * height, 0xEE);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            int quadrant = (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
            StorePixel(format, Quadrants[quadrant], image.data() + y * pitch + x * bytesPerPixel);
        }
    }
    return image;
}

class FrameEncoderTest : public testing::Test {
protected:
    void TearDown() override { tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>()); }
};

TEST_F(FrameEncoderTest, FormatsConvertToBaselineJfifThatDecodesToTheSameColours)
{
    UseProperties("{}");
    struct Case {
        DXGI_FORMAT format;
        size_t bytesPerPixel;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, 4},     {DXGI_FORMAT_B8G8R8A8_UNORM, 4}, {DXGI_FORMAT_R10G10B10A2_UNORM, 4},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, 8}, {DXGI_FORMAT_B5G6R5_UNORM, 2},
    };
    constexpr uint32_t width = 96, height = 64;
    LocalFrameEncoder encoder;
    CollectingSink sink;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        // Rows padded past the pixels, as a driver's mapping may be; the padding must not show.
        size_t pitch = width * c.bytesPerPixel + 128;
        std::vector<uint8_t> image = QuadrantImage(c.format, width, height, c.bytesPerPixel, pitch);
        size_t before = sink.frames.size();
        encoder.Submit(sink, image.data(), uint32_t(pitch), {width, height}, c.format);
        ASSERT_TRUE(Collect(encoder, sink, before + 1));
        const Frame& frame = sink.frames.back();
        EXPECT_EQ(frame.width, width);
        EXPECT_EQ(frame.height, height);
        peers::Picture decoded;
        ASSERT_TRUE(peers::DecodeJpeg(frame.bytes, decoded));
        EXPECT_TRUE(decoded.jfif);
        EXPECT_FALSE(decoded.progressive);
        EXPECT_EQ(decoded.components, 3);
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        EXPECT_EQ(std::vector<int>({decoded.lumaH, decoded.lumaV, decoded.chromaH, decoded.chromaV}),
                  std::vector<int>({2, 2, 1, 1}));
        // The first marker after the start of image is APP0, and the frame is baseline (SOF0).
        ASSERT_GE(frame.bytes.size(), 4u);
        EXPECT_EQ(frame.bytes[2], 0xFF);
        EXPECT_EQ(frame.bytes[3], 0xE0);
        bool baseline = false;
        for (size_t i = 0; i + 1 < frame.bytes.size(); ++i)
            baseline |= frame.bytes[i] == 0xFF && frame.bytes[i + 1] == 0xC0;
        EXPECT_TRUE(baseline);
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            uint32_t x = (quadrant & 1) ? width * 3 / 4 : width / 4;
            uint32_t y = (quadrant & 2) ? height * 3 / 4 : height / 4;
            const uint8_t* pixel = decoded.At(x, y);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(pixel[channel], Quadrants[quadrant][channel], 14)
                    << "quadrant " << quadrant << " channel " << channel;
        }
    }
}

TEST_F(FrameEncoderTest, EveryFormatKeepsItsByteStream)
{
    // The player's decoder and recorded sessions see these exact bytes. The hashes pin the stream of one frame in
    // each staging format, with one worker (which reads 8-bit RGB rows in place until the mapping is released) and
    // with several (which copy them); formats that store the same colours give the same stream.
    struct Case {
        uint64_t hash;
        size_t bytesPerPixel;
        bool readInPlace;
        std::vector<DXGI_FORMAT> formats;
    };
    const Case cases[] = {
        {0xd65523f5c790a665ull,
         4,
         true,
         {DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB}},
        {0xed0a8b0219b5049full,
         4,
         true,
         {DXGI_FORMAT_B8G8R8A8_TYPELESS, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB,
          DXGI_FORMAT_B8G8R8X8_TYPELESS, DXGI_FORMAT_B8G8R8X8_UNORM, DXGI_FORMAT_B8G8R8X8_UNORM_SRGB}},
        {0x1110c527453df76aull, 4, false, {DXGI_FORMAT_R10G10B10A2_TYPELESS, DXGI_FORMAT_R10G10B10A2_UNORM}},
        {0x724255462565b78bull, 8, false, {DXGI_FORMAT_R16G16B16A16_TYPELESS, DXGI_FORMAT_R16G16B16A16_UNORM}},
        {0x8524c873b43fe70dull, 8, false, {DXGI_FORMAT_R16G16B16A16_FLOAT}},
        {0x561dfcf05f71713dull, 2, false, {DXGI_FORMAT_B5G6R5_UNORM}},
        {0xf385c9d723c12603ull, 2, false, {DXGI_FORMAT_B5G5R5A1_UNORM}},
        {0xdf61ecab250b5d21ull, 2, false, {DXGI_FORMAT_B4G4R4A4_UNORM}},
    };
    // Odd sizes leave partial blocks at the right and bottom edges; padded rows must not show.
    constexpr uint32_t width = 101, height = 37;
    for (int workers : {1, 3}) {
        UseProperties(workers == 1 ? "{}" : R"({"Cloud": {"Local": {"EncoderThreads": 3}}})");
        LocalFrameEncoder encoder;
        CollectingSink sink;
        for (const Case& c : cases) {
            for (DXGI_FORMAT format : c.formats) {
                SCOPED_TRACE(testing::Message() << "format " << int(format) << ", " << workers << " workers");
                size_t pitch = width * c.bytesPerPixel + 60;
                std::vector<uint8_t> image(pitch * height);
                std::mt19937 random(11);
                for (size_t i = 0; i < image.size(); ++i)
                    image[i] = uint8_t((i % pitch) * 3 + (i / pitch) * 5 + random() % 24);
                size_t before = sink.frames.size();
                EXPECT_EQ(encoder.Submit(sink, image.data(), uint32_t(pitch), {width, height}, format),
                          c.readInPlace && workers == 1);
                // Once released, the rows are the caller's again, as a texture that the next frame is copied into.
                EXPECT_TRUE(encoder.ReleaseMapping(image.data(), true));
                std::fill(image.begin(), image.end(), uint8_t(0xFF));
                ASSERT_TRUE(Collect(encoder, sink, before + 1));
                const std::vector<uint8_t>& bytes = sink.frames.back().bytes;
                EXPECT_EQ(tevra::Crc32cHash64(bytes.data(), bytes.size()), c.hash);
            }
        }
    }
}

TEST_F(FrameEncoderTest, FourWorkersHandFramesOnInFrameOrder)
{
    UseProperties(R"({"Cloud": {"Local": {"EncoderThreads": 4, "MaxEncodingFrames": 8}}})");
    LocalFrameEncoder encoder;
    CollectingSink sink;
    std::mt19937 random(7);
    std::vector<uint32_t> widths;
    constexpr int frames = 80;
    for (int i = 0; i < frames; ++i) {
        // Noise takes far longer to encode than a flat frame, so workers finish out of order.
        uint32_t width = 64 + uint32_t(i % 9) * 16, height = 64;
        std::vector<uint8_t> image(size_t(width) * height * 4, 0x80);
        if (i % 3 == 0) {
            height = 256;
            image.resize(size_t(width) * height * 4);
            for (uint8_t& byte : image) byte = uint8_t(random());
        }
        widths.push_back(width);
        encoder.Submit(sink, image.data(), width * 4, {width, height}, DXGI_FORMAT_R8G8B8A8_UNORM);
    }
    ASSERT_TRUE(Collect(encoder, sink, frames));
    std::vector<uint32_t> received;
    received.reserve(sink.frames.size());
    for (const Frame& frame : sink.frames) received.push_back(frame.width);
    EXPECT_EQ(received, widths);
}

TEST_F(FrameEncoderTest, FramesThatCannotBeEncodedAreDroppedWithoutHoldingTheNext)
{
    // Counts below 1 are taken as 1.
    UseProperties(R"({"Cloud": {"Local": {"EncoderThreads": 0, "MaxEncodingFrames": 0}}})");
    LocalFrameEncoder encoder;
    CollectingSink sink;
    // A tiny noisy frame whose file would be larger than its raw pixels, and a format the stream cannot carry.
    std::mt19937 random(3);
    std::vector<uint8_t> noise(8 * 8 * 4);
    for (uint8_t& byte : noise) byte = uint8_t(random());
    encoder.Submit(sink, noise.data(), 8 * 4, {8, 8}, DXGI_FORMAT_R8G8B8A8_UNORM);
    std::vector<uint8_t> flat(64 * 64 * 8, 0x40);
    encoder.Submit(sink, flat.data(), 64 * 8, {64, 64}, DXGI_FORMAT_R32G32_FLOAT);
    encoder.Submit(sink, flat.data(), 64 * 4, {64, 64}, DXGI_FORMAT_R8G8B8A8_UNORM);
    ASSERT_TRUE(Collect(encoder, sink, 1));
    EXPECT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0].width, 64u);

    // The codec itself reports a buffer that is too small instead of writing past it.
    std::vector<uint8_t> out(4096, 0xCC);
    EXPECT_EQ(tevra::EncodeJpeg(flat.data(), 64, 64, 64 * 4, out.data(), 100), 0u);
    EXPECT_EQ(out[100], 0xCC);
    EXPECT_GT(tevra::EncodeJpeg(flat.data(), 64, 64, 64 * 4, out.data(), out.size()), 0u);
    EXPECT_EQ(tevra::EncodeJpeg(flat.data(), 64, 64, 63 * 4, out.data(), out.size()), 0u);
}

}  // namespace
