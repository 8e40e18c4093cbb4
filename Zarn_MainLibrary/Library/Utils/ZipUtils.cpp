#include "Zarn_MainLibrary/Library/Utils/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>

namespace Zarn {
namespace {

constexpr size_t kChunk = 1024;

std::string Describe(const char* what, const z_stream& z, int code)
{
    std::string out = what;
    out += z.msg ? z.msg : zError(code);
    return out;
}

// Owns a zlib stream for the length of one call, whatever it throws.
struct Deflater {
    z_stream z{};
    Deflater()
    {
        if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&z); }
};

struct Inflater {
    z_stream z{};
    Inflater()
    {
        if (inflateInit(&z) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&z); }
};

} // namespace

ZipUtils::Bytes ZipUtils::Compress(std::span<const uint8_t> content)
{
    Deflater d;
    Bytes out;
    out.reserve(content.size());
    // zlib takes its input length as 32 bits: feed larger inputs in slices.
    const uint8_t* next = content.data();
    size_t left = content.size();
    uint8_t buffer[kChunk];
    for (;;) {
        if (d.z.avail_in == 0 && left > 0) {
            auto slice = static_cast<uInt>(std::min<size_t>(left, std::numeric_limits<uInt>::max()));
            d.z.next_in = const_cast<Bytef*>(next);
            d.z.avail_in = slice;
            next += slice;
            left -= slice;
        }
        d.z.next_out = buffer;
        d.z.avail_out = kChunk;
        int code = deflate(&d.z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (code == Z_STREAM_ERROR)
            throw ZipError(Describe("Compress: ", d.z, code));
        out.insert(out.end(), buffer, buffer + (kChunk - d.z.avail_out));
        if (code == Z_STREAM_END)
            return out;
    }
}

ZipUtils::Bytes ZipUtils::Decompress(std::span<const uint8_t> content, size_t limit)
{
    if (content.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("Decompress: the input is larger than 2 GiB");
    return Decompress(content, 0, static_cast<int32_t>(content.size()), limit);
}

ZipUtils::Bytes ZipUtils::Decompress(std::span<const uint8_t> content, int32_t offset, int32_t count, size_t limit)
{
    if (offset < 0 || count < 0 || static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) > content.size())
        throw std::out_of_range("Decompress: the range of " + std::to_string(count) + " bytes from offset " +
                                std::to_string(offset) + " lies outside the " + std::to_string(content.size()) +
                                " bytes of input");
    if (content.empty())
        return {};
    Inflater inf;
    inf.z.next_in = const_cast<Bytef*>(content.data() + offset);
    inf.z.avail_in = static_cast<uInt>(count);
    Bytes out;
    out.reserve(std::min(content.size(), limit));
    uint8_t buffer[kChunk];
    for (;;) {
        inf.z.next_out = buffer;
        inf.z.avail_out = kChunk;
        uInt before = inf.z.avail_in;
        int code = inflate(&inf.z, Z_NO_FLUSH);
        size_t produced = kChunk - inf.z.avail_out;
        if (produced > limit - out.size())
            throw ZipError("Decompress: the stream inflates to more than the limit of " + std::to_string(limit) +
                           " bytes");
        // The buffer grows as a vector does, but never past the limit.
        if (out.size() + produced > out.capacity())
            out.reserve(std::min(limit, std::max(out.size() + produced, out.capacity() * 2)));
        out.insert(out.end(), buffer, buffer + produced);
        switch (code) {
        case Z_STREAM_END:
            return out;
        case Z_NEED_DICT:
            throw ZipError("Decompress: the stream needs a preset dictionary");
        case Z_DATA_ERROR:
            throw ZipError(Describe("Decompress: the data is not a valid zlib stream: ", inf.z, code));
        case Z_MEM_ERROR:
            throw std::bad_alloc();
        default:
            break;
        }
        // All the input was given at once: a step that makes no progress means the stream is cut.
        if (produced == 0 && (inf.z.avail_in == 0 || inf.z.avail_in == before))
            throw ZipError("Decompress: the zlib stream is incomplete");
    }
}

} // namespace Zarn
