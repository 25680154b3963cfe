#include "Peers/Pictures.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace peers {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to the decoder's start.
struct DecodeTrap {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

}  // namespace

double Picture::Share(const std::function<bool(int r, int g, int b)>& test, double left, double top, double right,
                      double bottom) const
{
    const auto x0 = uint32_t(left * width), x1 = uint32_t(right * width);
    const auto y0 = uint32_t(top * height), y1 = uint32_t(bottom * height);
    if (x1 <= x0 || y1 <= y0 || x1 > width || y1 > height) return 0.0;
    size_t count = 0;
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            const uint8_t* pixel = At(x, y);
            count += test(pixel[0], pixel[1], pixel[2]);
        }
    }
    return double(count) / (double(x1 - x0) * double(y1 - y0));
}

bool DecodeJpeg(const std::vector<uint8_t>& file, Picture& out)
{
    out = Picture{};
    jpeg_decompress_struct info{};
    DecodeTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<DecodeTrap*>(common->err)->back, 1);
    };
    if (setjmp(trap.back)) {
        jpeg_destroy_decompress(&info);
        out = Picture{};
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    out.components = info.num_components;
    out.lumaH = info.comp_info[0].h_samp_factor;
    out.lumaV = info.comp_info[0].v_samp_factor;
    if (info.num_components > 1) {
        out.chromaH = info.comp_info[1].h_samp_factor;
        out.chromaV = info.comp_info[1].v_samp_factor;
    }
    out.progressive = info.progressive_mode;
    out.jfif = info.saw_JFIF_marker;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = info.output_width;
    out.height = info.output_height;
    out.rgb.resize(size_t(out.width) * out.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb.data() + size_t(info.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool ReadFrameNumber(const Picture& picture, uint32_t& number)
{
    if (picture.width != 256 || picture.height < 64) return false;
    number = 0;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        const uint8_t* pixel = picture.At((bit % 16) * 16 + 8, (bit / 16) * 32 + 16);
        const int value = (pixel[0] + pixel[1] + pixel[2]) / 3;
        if (value > 192)
            number |= 1u << bit;
        else if (value > 64)
            return false;
    }
    return true;
}

}  // namespace peers
