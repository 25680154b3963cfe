// The BC3 encoder: blocks whose bytes were worked out by hand, the same bytes as the plain form of the algorithm over
// images of every shape, round trips through the decoder within what a BC3 block can hold, no read or write outside
// the image and the payload, and the geometry it refuses.

#include "Compression/CompressBC3.h"
#include "Compression/CodecTestSupport.h"
#include "Compression/DecompressBC3.h"
#include "Compression/ScalarBC3.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace tevra;
using tests::FaultRecorder;

using Pixel = std::array<uint8_t, 4>;

// An image with rows rowPitch bytes apart; the bytes between rows are filled with a pattern that no test image uses.
struct Image {
    // The size leaves out padding after the last row: 13 x 7 at a pitch of 128 gives 6 * 128 + 52
    // = 820 bytes. An empty image gets 0 bytes without the subtraction, which would wrap for a
    // height of 0. The size uses this->rowPitch, as the parameter may still be 0, so rowPitch has
    // to be declared before bytes.
    Image(int width, int height, size_t rowPitch, const std::function<Pixel(int x, int y)>& pixel)
        : width(width), height(height), rowPitch(rowPitch ? rowPitch : size_t(width) * 4),
          bytes(width > 0 && height > 0 ? size_t(height - 1) * this->rowPitch + size_t(width) * 4 : 0, std::byte{0xCD})
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) std::memcpy(&bytes[y * this->rowPitch + x * 4], pixel(x, y).data(), 4);
        }
    }
    Pixel At(int x, int y) const
    {
        Pixel p;
        std::memcpy(p.data(), &bytes[y * rowPitch + x * 4], 4);
        return p;
    }

    int width, height;
    size_t rowPitch;
    std::vector<std::byte> bytes;
};

std::vector<uint8_t> Compress(const Image& image)
{
    std::vector<uint8_t> out(CompressedBC3Size(image.width, image.height));
    uint32_t size = 0xFFFFFFFF;
    std::byte* result = CompressBC3(image.bytes, image.rowPitch, std::as_writable_bytes(std::span(out)), image.width,
                                    image.height, &size);
    EXPECT_EQ(result, reinterpret_cast<std::byte*>(out.data()));
    EXPECT_EQ(size, out.size());
    return out;
}

std::vector<uint8_t> Solid(int width, int height, Pixel p)
{
    return Compress(Image(width, height, 0, [&](int, int) { return p; }));
}

TEST(CompressBC3, EncodesHandCheckedBlocks)
{
    // The alpha ramp gives two pixels each to indices 1, 7, 6, 5, 4, 3, 2 and 0: 0 and 17 are
    // nearest to end point 15, index 1, and 238 and 255 to end point 240, index 0. In the last
    // case 255 and 0 also move in to 240 and 15, whose top five bits are 30 and 1, giving the
    // words 0xF000 and 0x0800. Its row of indices 0, 2, 3, 1 packs to 0x78, first pixel in the low
    // bits.
    const struct {
        const char* name;
        std::function<Pixel(int x, int y)> pixel;
        // Eight alpha bytes come first: two end points and sixteen 3-bit indices. Then follow two
        // colour end points of 5, 6 and 5 bits, low byte first, and sixteen 2-bit indices. Bytes
        // 0x12, 0x34 and 0x56 keep 2, 13 and 10, which makes 0x11AA, stored as AA 11.
        std::vector<uint8_t> block;
    } cases[] = {
        {"one colour: equal end points, alpha indices 1, colour indices 0",
         [](int, int) { return Pixel{0x12, 0x34, 0x56, 0x78}; },
         {0x78, 0x78, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0xAA, 0x11, 0xAA, 0x11, 0, 0, 0, 0}},
        {"alphas 0 and 255: end points 240 and 15 after the inset",
         [](int x, int) { return Pixel{0, 0, 0, uint8_t(x % 2 ? 255 : 0)}; },
         {0xF0, 0x0F, 0x41, 0x10, 0x04, 0x41, 0x10, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an alpha ramp of 17 a step takes every index",
         [](int x, int y) { return Pixel{0, 0, 0, uint8_t(17 * (4 * y + x))}; },
         {0xF0, 0x0F, 0xC9, 0x6F, 0xB7, 0xE4, 0x26, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"byte 0 in the top bits; 255, 170, 85, 0 take indices 0, 2, 3, 1",
         [](int x, int) { return Pixel{uint8_t(255 - 85 * x), 0, 0, 255}; },
         {0xFF, 0xFF, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x00, 0xF0, 0x00, 0x08, 0x78, 0x78, 0x78, 0x78}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Compress(Image(4, 4, 0, c.pixel)), c.block);
    }

    // Two blocks side by side, columns 0 to 3 first; nothing at all for an empty image.
    std::vector<uint8_t> pair =
        Compress(Image(8, 4, 0, [](int x, int) { return Pixel{0, 0, 0, uint8_t(x < 4 ? 1 : 2)}; }));
    // Alpha is constant within each block, so there is no inset and the first byte of a block is
    // the alpha itself: 1 on the left, 2 on the right.
    ASSERT_EQ(pair.size(), 32u);
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(pair[16], 2);
    EXPECT_TRUE(Solid(4, 0, {}).empty());
    EXPECT_TRUE(Solid(0, 4, {}).empty());
}

// Maps 0 to length - 1 onto 0 to 255, rounding down: Ramp(5, 64) is 20. A length of 1 gives 0
// instead of a division by zero.
uint8_t Ramp(int at, int length)
{
    return static_cast<uint8_t>(length > 1 ? at * 255 / (length - 1) : 0);
}

struct TableImage {
    const char* name;
    int width, height;
    size_t rowPitch;  // 0: packed
    std::function<Pixel(int x, int y)> pixel;
    bool lineColours;  // every block's colours lie on a line, so the round trip has a bound
};

std::vector<TableImage> TableImages()
{
    std::mt19937 random(11);
    // Noise rows are 64 pixels apart whatever the image's size, so the 37 x 19 image reads a
    // corner of it. The lambdas hold copies, as this vector ends with the function.
    std::vector<Pixel> noise(64 * 64);
    // Values in a braced list are evaluated from left to right, so the four bytes are drawn in a
    // fixed order.
    for (Pixel& p : noise) p = {uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())};
    return {
        {"flat", 16, 8, 0, [](int, int) { return Pixel{200, 100, 50, 128}; }, true},
        {"horizontal grey ramp", 64, 4, 0, [](int x, int) { return Pixel{Ramp(x, 64), Ramp(x, 64), Ramp(x, 64), 255}; },
         true},
        {"steep red ramp", 16, 8, 0, [](int x, int) { return Pixel{Ramp(x, 16), 0, 0, 255}; }, true},
        {"vertical blue ramp", 8, 64, 0, [](int, int y) { return Pixel{10, 20, Ramp(y, 64), 255}; }, true},
        {"alpha ramp on one colour", 32, 32, 0, [](int x, int y) { return Pixel{90, 180, 30, Ramp(x + y, 63)}; }, true},
        {"13 x 7 ramps", 13, 7, 0, [](int x, int y) { return Pixel{Ramp(x, 13), Ramp(x, 13), 40, Ramp(y, 7)}; }, true},
        {"one pixel", 1, 1, 0, [](int, int) { return Pixel{255, 255, 255, 0}; }, true},
        {"3 x 5 alpha ramp", 3, 5, 0, [](int x, int y) { return Pixel{0, 0, 0, Ramp(x * 5 + y, 15)}; }, true},
        {"100 x 30 with 128-byte rows", 100, 30, 512,
         [](int x, int y) { return Pixel{Ramp(x, 100), 64, Ramp(x, 100), Ramp(y, 30)}; }, true},
        {"noise, 37 x 19 with 256-byte rows", 37, 19, 256, [noise](int x, int y) { return noise[y * 64 + x]; }, false},
        {"noise, 64 x 64", 64, 64, 0, [noise](int x, int y) { return noise[y * 64 + x]; }, false},
    };
}

TEST(CompressBC3, GivesTheBytesOfThePlainAlgorithmForEveryShape)
{
    for (const TableImage& t : TableImages()) {
        SCOPED_TRACE(t.name);
        Image image(t.width, t.height, t.rowPitch, t.pixel);
        std::vector<uint8_t> expected(CompressedBC3Size(t.width, t.height));
        // The comparison is exact, so the encoder must also round and fill blocks that reach past
        // the right or lower edge as the plain form does. 13 x 7, for example, takes 4 x 2 blocks,
        // 128 bytes, with partial ones at both edges.
        tests::ScalarBC3(reinterpret_cast<const uint8_t*>(image.bytes.data()), image.rowPitch, t.width, t.height,
                         expected.data());
        EXPECT_EQ(Compress(image), expected);
    }
}

TEST(CompressBC3, RoundTripsWithinTheErrorOfABlock)
{
    for (const TableImage& t : TableImages()) {
        if (!t.lineColours) continue;
        SCOPED_TRACE(t.name);
        Image image(t.width, t.height, t.rowPitch, t.pixel);
        std::vector<uint8_t> blocks = Compress(image);
        std::vector<uint32_t> decoded(size_t(t.width) * t.height);
        ASSERT_TRUE(DecompressBC3(decoded, t.width, t.height, t.width, std::as_bytes(std::span(blocks))));

        // A channel's error stays within a quarter of its extent in the block (the inset and half the spacing of the
        // interpolated values) plus the loss of the 5- and 6-bit end points; alpha has eight values.
        for (int by = 0; by < t.height; by += 4) {
            for (int bx = 0; bx < t.width; bx += 4) {
                int low[4] = {255, 255, 255, 255}, high[4] = {};
                // Clipped to the image, so the extents come from real pixels and not from what
                // fills a partial block.
                for (int y = by; y < std::min(by + 4, t.height); ++y) {
                    for (int x = bx; x < std::min(bx + 4, t.width); ++x) {
                        for (int c = 0; c < 4; ++c) {
                            low[c] = std::min<int>(low[c], image.At(x, y)[c]);
                            high[c] = std::max<int>(high[c], image.At(x, y)[c]);
                        }
                    }
                }
                for (int y = by; y < std::min(by + 4, t.height); ++y) {
                    for (int x = bx; x < std::min(bx + 4, t.width); ++x) {
                        const uint32_t got = decoded[y * t.width + x];
                        for (int c = 0; c < 4; ++c) {
                            const int extent = high[c] - low[c];
                            // At the full extent of 255 the bounds are 31 + 1 = 32 for alpha and
                            // 63 + 8 = 71 for a colour byte; in a flat block they are 1 and 8.
                            const int bound = c == 3 ? extent / 8 + 1 : extent / 4 + 8;
                            const int error = std::abs(int(got >> (8 * c) & 0xFF) - image.At(x, y)[c]);
                            EXPECT_LE(error, bound) << "pixel " << x << ", " << y << " byte " << c;
                        }
                    }
                }
            }
        }
    }
}

// Memory whose last byte is followed by a page that may not be touched.
class GuardedBytes {
public:
    explicit GuardedBytes(size_t size)
    {
        // Rounds up to whole pages and allocates one more as the guard. The span is pushed against
        // the guard, so 364 bytes start at 3,732 of a 4,096-byte page, and the first access past
        // the end stops the test. Bytes before the span in its page stay accessible.
        const size_t pages = (size + 4095) / 4096;
        base = static_cast<std::byte*>(
            VirtualAlloc(nullptr, (pages + 1) * 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base + pages * 4096, 4096, PAGE_NOACCESS, &old);
        span = {base + pages * 4096 - size, size};
    }
    // MEM_RELEASE demands a size of 0 and the address VirtualAlloc returned, so base is kept
    // beside the span, which can start later.
    ~GuardedBytes() { VirtualFree(base, 0, MEM_RELEASE); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    std::span<std::byte> span;

private:
    std::byte* base = nullptr;
};

TEST(CompressBC3, ReadsOnlyTheImageAndWritesOnlyThePayload)
{
    // The last row ends where the memory ends, and so does the payload.
    const struct {
        // The 1 x 1 image is 4 bytes, so a 16-byte load at its pixel would reach the guard page.
        // The pitches of 128 and 512 put gaps between rows but none after the last.
        int width, height;
        size_t rowPitch;
    } shapes[] = {{13, 7, 52}, {13, 7, 128}, {100, 30, 512}, {1, 1, 4}, {8, 8, 32}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << ", rows " << s.rowPitch << " apart");
        Image image(s.width, s.height, s.rowPitch,
                    [](int x, int y) { return Pixel{uint8_t(x * 7), uint8_t(y * 3), uint8_t(x ^ y), uint8_t(x + y)}; });
        GuardedBytes pixels(image.bytes.size());
        std::copy(image.bytes.begin(), image.bytes.end(), pixels.span.begin());
        GuardedBytes out(CompressedBC3Size(s.width, s.height));
        uint32_t size = 0;
        ASSERT_EQ(CompressBC3(pixels.span, s.rowPitch, out.span, s.width, s.height, &size), out.span.data());
        EXPECT_EQ(size, out.span.size());
        EXPECT_EQ(std::vector<std::byte>(out.span.begin(), out.span.end()), [&] {
            std::vector<uint8_t> expected = Compress(image);
            auto bytes = std::as_bytes(std::span(expected));
            return std::vector<std::byte>(bytes.begin(), bytes.end());
        }());
    }
}

TEST(CompressBC3, RefusesGeometryThatDoesNotFit)
{
    // The image takes 7 * 64 + 32 = 480 bytes and its 4 blocks 64 bytes of payload. A row needs 32
    // bytes, so a pitch of 28 is too small. The largest dimensions below give 2^29 by 2^29 blocks,
    // or 2^62 bytes, which a 32-bit size cannot hold.
    const Image image(8, 8, 64, [](int, int) { return Pixel{1, 2, 3, 4}; });
    const struct {
        const char* name;
        size_t pixelBytes, rowPitch, outBytes;
        int width, height;
    } cases[] = {
        {"rows closer than the width", image.bytes.size(), 28, 64, 8, 8},
        {"source one byte short", image.bytes.size() - 1, 64, 64, 8, 8},
        {"payload one block short", image.bytes.size(), 64, 48, 8, 8},
        {"a pitch whose product wraps", image.bytes.size(), size_t(1) << 62, 64, 8, 8},
        {"more blocks than a size can say", image.bytes.size(), 64, 64, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultRecorder faults;
        std::vector<std::byte> out(c.outBytes, std::byte{0x77});
        // A refusal must set the size to 0 and not leave the old value; 1234 tells the two apart.
        uint32_t size = 1234;
        EXPECT_EQ(CompressBC3({image.bytes.data(), c.pixelBytes}, c.rowPitch, out, c.width, c.height, &size), nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(faults.Count(), 1);
        EXPECT_EQ(out, std::vector<std::byte>(c.outBytes, std::byte{0x77}));
    }
    FaultRecorder faults;
    std::vector<std::byte> out(64);
    // The geometry fits here, so the missing size pointer alone causes the refusal and its one
    // report.
    EXPECT_EQ(CompressBC3(image.bytes, 64, out, 8, 8, nullptr), nullptr);
    EXPECT_EQ(faults.Count(), 1);
}

}  // namespace
