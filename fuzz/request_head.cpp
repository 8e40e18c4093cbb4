// The content server's reading of a request: any head is parsed or refused, never an escaped
// exception; a byte range it grants lies inside the body; a path it maps stays inside the
// served folder.
#include <algorithm>
#include <filesystem>

#include "Tools/zarn-serve/ContentServer.h"
#include "fuzz/FuzzInput.h"

using Zarn::Tools::ContentServer;

FUZZ_QUIET_LOG

namespace {

// Any existing folder serves; it is only read.
const std::filesystem::path& Root()
{
    static const std::filesystem::path root = std::filesystem::canonical(std::filesystem::temp_directory_path());
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto text = Fuzz::Text(data, size);
    auto head = ContentServer::ParseHead(text);
    // The range as a header of its own too, against a body size taken from the input.
    for (auto range : {head ? std::string_view(head->range) : std::string_view(), text}) {
        uint64_t body = size == 0 ? 0 : data[0] % 64;
        auto r = ContentServer::ParseRange(range, body);
        if (r.asked && r.satisfiable)
            FUZZ_CHECK(r.first <= r.last && r.last < body);
    }
    if (!head)
        return 0;
    if (auto file = ContentServer::Resolve(Root(), head->path)) {
        auto [end, at] = std::mismatch(Root().begin(), Root().end(), file->begin(), file->end());
        FUZZ_CHECK(end == Root().end());
    }
    return 0;
}
