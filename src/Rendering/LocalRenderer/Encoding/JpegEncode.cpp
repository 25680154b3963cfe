#include "Rendering/LocalRenderer/Encoding/JpegEncode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace tevra {
namespace {

// The library reports errors through a callback that must not return; it jumps back to EncodeJpeg.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->back, 1);
}

void OnMessage(j_common_ptr, int) {}

// A fixed destination: running out of room is an error, not a reason to grow.
void InitDestination(j_compress_ptr) {}

boolean FullDestination(j_compress_ptr info)
{
    info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    return FALSE;
}

void TermDestination(j_compress_ptr) {}

}  // namespace

size_t EncodeJpeg(const uint8_t* pixels, uint32_t width, uint32_t height, size_t rowBytes, uint8_t* out,
                  size_t capacity, JpegPixelOrder order)
{
    if (!pixels || !out || width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
        rowBytes < size_t(width) * 4 || capacity == 0)
        return 0;
    jpeg_compress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = OnError;
    trap.manager.emit_message = OnMessage;
    jpeg_destination_mgr destination{};
    // Nothing with a destructor lives between here and the jump.
    if (setjmp(trap.back)) {
        jpeg_destroy_compress(&info);
        return 0;
    }
    jpeg_create_compress(&info);
    destination.next_output_byte = out;
    destination.free_in_buffer = capacity;
    destination.init_destination = InitDestination;
    destination.empty_output_buffer = FullDestination;
    destination.term_destination = TermDestination;
    info.dest = &destination;

    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = order == JpegPixelOrder::Bgrx ? JCS_EXT_BGRX : JCS_EXT_RGBX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, JpegQuality, TRUE);
    // 4:2:0: luma at full resolution, both chroma planes at half in each direction.
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    info.comp_info[1].h_samp_factor = info.comp_info[1].v_samp_factor = 1;
    info.comp_info[2].h_samp_factor = info.comp_info[2].v_samp_factor = 1;
    info.optimize_coding = FALSE;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&info, TRUE);
    // Two macroblock rows at a time.
    JSAMPROW rows[32];
    while (info.next_scanline < info.image_height) {
        JDIMENSION count = std::min<JDIMENSION>(32, info.image_height - info.next_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(pixels + size_t(info.next_scanline + i) * rowBytes);
        jpeg_write_scanlines(&info, rows, count);
    }
    jpeg_finish_compress(&info);
    size_t written = capacity - destination.free_in_buffer;
    jpeg_destroy_compress(&info);
    return written;
}

}  // namespace tevra
