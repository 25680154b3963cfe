// jpeg-frame: a 1280 x 720 RGBA frame through the frame encoder (queued by the calling thread, encoded by a worker,
// until the file is handed on) against bare libjpeg-turbo encoding the same pixels straight from memory.

#include "Common/Utility/Json.h"
#include "Rendering/LocalRenderer/Encoding/LocalFrameEncoder.h"
#include "Utility/PropertyStore.h"

#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr uint32_t Width = 1280, Height = 720;
constexpr size_t RowPitch = Width * 4;

// Smooth ramps with a little noise, like a rendered frame.
const std::vector<uint8_t>& Frame()
{
    static const std::vector<uint8_t> frame = [] {
        std::vector<uint8_t> pixels(RowPitch * Height);
        std::mt19937 random(5);
        for (uint32_t y = 0; y < Height; ++y) {
            for (uint32_t x = 0; x < Width; ++x) {
                uint8_t* p = &pixels[y * RowPitch + x * 4];
                int noise = int(random() % 12);
                p[0] = uint8_t(x * 255 / Width + noise);
                p[1] = uint8_t(y * 255 / Height + noise);
                p[2] = uint8_t((x + y) / 8 + noise);
                p[3] = 255;
            }
        }
        return pixels;
    }();
    return frame;
}

class CountingSink : public tevra::LocalFrameSink {
public:
    void SubmitFrame(const tevra::EncodedFrame& frame, double) override
    {
        ++frames;
        bytes = frame.byteCount;
    }
    uint64_t frames = 0;
    uint32_t bytes = 0;
};

void JpegFrameOurs(benchmark::State& state)
{
    // One slot: the wait for a free slot is the wait for the frame.
    std::unique_ptr<tevra::json::Value> properties;
    tevra::json::Parse(R"({"Cloud": {"Local": {"MaxEncodingFrames": 1}}})", properties, 0);
    tevra::ReplacePropertyRoot(std::move(properties));
    tevra::LocalFrameEncoder encoder;
    CountingSink sink;
    for (auto iteration : state) {
        (void)iteration;
        uint64_t wanted = sink.frames + 1;
        encoder.Submit(sink, Frame().data(), uint32_t(RowPitch), {Width, Height}, DXGI_FORMAT_R8G8B8A8_UNORM);
        encoder.WaitForFrameSlot();
        // Nothing is queued for a frame of no format; it only hands on what has finished.
        encoder.Submit(sink, nullptr, 0, {Width, Height}, DXGI_FORMAT_UNKNOWN);
        if (sink.frames != wanted) {
            state.SkipWithError("the frame was not handed on");
            return;
        }
    }
    state.counters["bytes"] = sink.bytes;
}

void JpegFrameReference(benchmark::State& state)
{
    unsigned long size = 0;
    for (auto iteration : state) {
        (void)iteration;
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* out = nullptr;
        size = 0;
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = Width;
        info.image_height = Height;
        info.input_components = 4;
        info.in_color_space = JCS_EXT_RGBX;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 50, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < Height) {
            JSAMPROW row = const_cast<JSAMPROW>(Frame().data() + size_t(info.next_scanline) * RowPitch);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.counters["bytes"] = double(size);
}

}  // namespace

BENCHMARK(JpegFrameOurs)->Name("jpeg-frame/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(JpegFrameReference)->Name("jpeg-frame/reference")->Unit(benchmark::kMillisecond)->UseRealTime();
