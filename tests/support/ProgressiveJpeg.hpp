#pragma once
// Test pictures made with libjpeg.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace floxwyn::testing {

// A progressive JPEG with every component at full resolution: libjpeg keeps the coefficients
// of the whole frame while it decodes, two bytes each.
inline std::string progressiveJpeg(std::size_t width, std::size_t height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(width * 3);
    while (info.next_scanline < info.image_height) {
        for (std::size_t x = 0; x < width; ++x)
            row[3 * x] = static_cast<JSAMPLE>(x), row[3 * x + 1] = 90,
                    row[3 * x + 2] = static_cast<JSAMPLE>(info.next_scanline);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

} // namespace floxwyn::testing
