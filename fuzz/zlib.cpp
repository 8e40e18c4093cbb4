// zlib streams (the packed configuration database): inflating gives bytes or a ZipError, never
// more bytes than the limit, a range of the input gives the same or std::out_of_range, and
// deflated bytes inflate back.
#include <stdexcept>

#include "Zarn_MainLibrary/Library/Utils/ZipUtils.h"
#include "fuzz/FuzzInput.h"

using Zarn::ZipUtils;

namespace {

// Small enough that a stream claiming a huge output costs the fuzzer little.
constexpr size_t kLimit = size_t{1} << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = Fuzz::Bytes(data, size);
    try {
        FUZZ_CHECK(ZipUtils::Decompress(bytes, kLimit).size() <= kLimit);
    } catch (const Zarn::ZipError&) {
    }
    // The first two bytes pick a range of the rest, inside it or not.
    if (size >= 2) {
        auto rest = bytes.subspan(2);
        int32_t offset = static_cast<int8_t>(data[0]);
        int32_t count = static_cast<int32_t>(rest.size()) - data[1];
        try {
            ZipUtils::Decompress(rest, offset, count, kLimit);
            FUZZ_CHECK(offset >= 0 && count >= 0 && static_cast<size_t>(offset) + count <= rest.size());
        } catch (const Zarn::ZipError&) {
        } catch (const std::out_of_range&) {
            FUZZ_CHECK(offset < 0 || count < 0 || static_cast<size_t>(offset) + count > rest.size());
        }
    }
    auto packed = ZipUtils::Compress(bytes);
    FUZZ_CHECK(ZipUtils::Decompress(packed) == ZipUtils::Bytes(bytes.begin(), bytes.end()));
    return 0;
}
