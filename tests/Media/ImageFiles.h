#pragma once
// Image files made by the tests: PNGs through the engine's encoder, JPEGs through libjpeg, and
// patterned pixels to tell them apart.
#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Media/ImageCodec.h"

namespace MediaTests {

// A texture whose pixels follow from their place and the seed.
inline std::shared_ptr<Engine::Texture> Pattern(int width, int height, unsigned seed = 0)
{
    auto t = Engine::Texture::Create(width, height);
    for (size_t i = 0; i < t->pixels.size(); ++i)
        t->pixels[i] = static_cast<uint8_t>(i * 7 + seed * 31 + (i % 4 == 3 ? 200 : 0));
    return t;
}

inline std::string Png(int width, int height, unsigned seed = 0)
{
    return Engine::ImageCodec::EncodePNG(*Pattern(width, height, seed)).value();
}

// A JPEG of a smooth gradient; `components` 1 (grey), 3 (RGB) or 4 (CMYK).
inline std::string Jpeg(int width, int height, int components = 3, bool progressive = false)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[static_cast<size_t>(x) * components + c] =
                    static_cast<uint8_t>(components == 4 ? 255 : (x * 255 / width + c * 40) % 256);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

// The PNG with its header claiming another size (the header's checksum made right again), so
// that only the size is wrong.
inline std::string PngClaimingSize(std::string png, uint32_t width, uint32_t height)
{
    auto put = [&png](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    // Signature (8), then the IHDR chunk: length (4), type (4), width, height, ... and its CRC.
    put(16, width);
    put(20, height);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    put(29, static_cast<uint32_t>(crc));
    return png;
}

} // namespace MediaTests
