#pragma once
// Compression to and from the zlib format (RFC 1950 around DEFLATE), at the highest level.
#include <cstddef>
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

    // The most bytes a stream may inflate to unless the caller names another limit: well above
    // any real configuration database, far below what a small crafted stream can claim.
    static constexpr size_t DefaultInflateLimit = size_t{256} << 20;

    static Bytes Compress(std::span<const uint8_t> content);
    // Inflates one zlib stream; bytes after its end are ignored, and empty content gives empty
    // bytes. Throws ZipError for data that is not a whole zlib stream and for a stream that
    // inflates to more than `limit` bytes (the output never holds more than `limit` bytes, so a
    // crafted stream costs no more memory than that), std::out_of_range for a range outside
    // content (empty content included).
    static Bytes Decompress(std::span<const uint8_t> content, size_t limit = DefaultInflateLimit);
    static Bytes Decompress(
        std::span<const uint8_t> content, int32_t offset, int32_t count, size_t limit = DefaultInflateLimit);
};

} // namespace Zarn
