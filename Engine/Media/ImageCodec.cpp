#include "Engine/Media/ImageCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace Engine::ImageCodec {
namespace {

constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

Status CheckSize(uint64_t width, uint64_t height)
{
    if (width == 0 || height == 0)
        return Fail("the image has no pixels");
    if (width > MaxDimension || height > MaxDimension || width * height > MaxPixels)
        return Fail("the image is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    return Ok();
}

Result<std::shared_ptr<Texture>> DecodePNG(std::span<const uint8_t> bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Fail(std::string("not a readable PNG: ") + image.message);
    if (auto size = CheckSize(image.width, image.height); !size) {
        png_image_free(&image);
        return Fail(size.error());
    }
    image.format = PNG_FORMAT_RGBA;
    auto texture = Texture::Create(static_cast<int>(image.width), static_cast<int>(image.height));
    // Reads the rows and frees the reader, whether it succeeds or not.
    if (!png_image_finish_read(&image, nullptr, texture->pixels.data(), 0, nullptr))
        return Fail(std::string("not a readable PNG: ") + image.message);
    return texture;
}

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to
// the decoder, which then gives up. Warnings (damaged or cut-short data, which libjpeg would
// paper over with grey) are counted and refuse the image too.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void JpegMessage(j_common_ptr cinfo, int level)
{
    if (level < 0) {
        auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        if (cinfo->err->num_warnings++ == 0)
            (*cinfo->err->format_message)(cinfo, errors->message);
    }
}

// A progressive file may hold any number of scans, each one a pass over the whole image; more
// than a real encoder ever writes is refused so that a small file cannot keep the decoder busy.
constexpr int MaxJpegScans = 100;

void JpegProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > MaxJpegScans) {
            auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
            std::snprintf(errors->message, sizeof errors->message, "more than %d scans", MaxJpegScans);
            std::longjmp(errors->jump, 2);
        }
    }
}

// Decodes into `pixels` (RGBA), which the caller owns, so that nothing with a destructor lives
// in the frame that longjmp returns to. Returns the failure text, empty on success.
std::string DecodeJpegInto(std::span<const uint8_t> bytes, std::vector<uint8_t>& pixels, int& width, int& height)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrors errors;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.emit_message = JpegMessage;
    errors.message[0] = '\0';
    if (int how = setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return how == 2 ? errors.message : std::string("not a readable JPEG: ") + errors.message;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = JpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (auto size = CheckSize(cinfo.image_width, cinfo.image_height); !size) {
        jpeg_destroy_decompress(&cinfo);
        return size.error();
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo.output_scanline) * width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    const long warnings = errors.base.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    if (warnings > 0)
        return std::string("damaged JPEG data: ") + errors.message;
    if (cmyk) {
        // Adobe writes CMYK inverted: each channel times the key, over 255.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            unsigned k = pixels[i + 3];
            for (size_t c = 0; c < 3; ++c)
                pixels[i + c] = static_cast<uint8_t>(pixels[i + c] * k / 255);
            pixels[i + 3] = 255;
        }
    }
    return {};
}

Result<std::shared_ptr<Texture>> DecodeJPEG(std::span<const uint8_t> bytes)
{
    auto texture = std::make_shared<Texture>();
    std::string error = DecodeJpegInto(bytes, texture->pixels, texture->width, texture->height);
    if (!error.empty())
        return Fail(error);
    return texture;
}

} // namespace

Result<std::shared_ptr<Texture>> Decode(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= sizeof PngSignature && std::memcmp(bytes.data(), PngSignature, sizeof PngSignature) == 0)
        return DecodePNG(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return DecodeJPEG(bytes);
    if (bytes.empty())
        return Fail("not an image: the data is empty");
    return Fail("not an image: neither PNG nor JPEG data");
}

Result<std::string> EncodePNG(const Texture& texture)
{
    if (!texture.hasPixels())
        return Fail("the texture '" + texture.name + "' keeps no pixels to encode");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.width);
    image.height = static_cast<png_uint_32>(texture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, texture.pixels.data(), 0, nullptr))
        return Fail(std::string("PNG encoding failed: ") + image.message);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, texture.pixels.data(), 0, nullptr))
        return Fail(std::string("PNG encoding failed: ") + image.message);
    out.resize(size);
    return out;
}

} // namespace Engine::ImageCodec
