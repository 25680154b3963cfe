#include "Peers/JpegPicture.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace peers {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the decoding call.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

}  // namespace

bool DecodeJpeg(const std::vector<uint8_t>& file, JpegPicture& picture)
{
    picture = JpegPicture{};
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<ErrorTrap*>(common->err)->back, 1);
    };
    if (setjmp(trap.back)) {
        jpeg_destroy_decompress(&info);
        picture = JpegPicture{};
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    picture.components = info.num_components;
    picture.lumaH = info.comp_info[0].h_samp_factor;
    picture.lumaV = info.comp_info[0].v_samp_factor;
    if (info.num_components > 1) {
        picture.chromaH = info.comp_info[1].h_samp_factor;
        picture.chromaV = info.comp_info[1].v_samp_factor;
    }
    picture.progressive = info.progressive_mode;
    picture.jfif = info.saw_JFIF_marker;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    picture.width = info.output_width;
    picture.height = info.output_height;
    picture.rgb.resize(size_t(picture.width) * picture.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.rgb.data() + size_t(info.output_scanline) * picture.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace peers
