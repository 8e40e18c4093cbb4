#pragma once
// Compression to and from the zlib format (RFC 1950 around DEFLATE), at the highest level.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace Zarn {

class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZipUtils {
public:
    using Bytes = std::vector<uint8_t>;

    static Bytes Compress(std::span<const uint8_t> content);
    // Inflates one zlib stream; bytes after its end are ignored, and empty content gives empty
    // bytes. Throws ZipError for data that is not a whole zlib stream, std::out_of_range for a
    // range outside content (empty content included).
    static Bytes Decompress(std::span<const uint8_t> content);
    static Bytes Decompress(std::span<const uint8_t> content, int32_t offset, int32_t count);
};

} // namespace Zarn
