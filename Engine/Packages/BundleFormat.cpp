/*
 * Writes and reads bundle files and converts asset kinds to and from their names. WriteBody lays
 * the entries' data end to end and records each range in a JSON header; WriteFile puts the filler
 * in front. ReadBody expects the bytes after the filler, so its caller must first skip
 * LeadingByteCount of the same name. It returns copies of the data, or fails at the first thing
 * wrong.
 */
#include "Engine/Packages/BundleFormat.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Json/JsonMapper.h"

namespace Engine::Packages {

namespace {

constexpr char Magic[4] = {'Z', 'B', 'N', 'D'};
constexpr uint32_t FormatVersion = 1;
constexpr uint32_t MaxHeader = 64u << 20;

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint32_t GetU32(std::string_view in, size_t at)
{
    uint32_t v = 0;
    // The step through unsigned char stops a byte such as 0xff from being sign-extended over the
    // other bits. The caller must make sure that four bytes are there.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

} // namespace

const char* AssetKindName(AssetKind kind)
{
    switch (kind) {
    case AssetKind::Bytes: return "bytes";
    case AssetKind::Text: return "text";
    case AssetKind::Template: return "template";
    case AssetKind::Scene: return "scene";
    }
    return "bytes";
}

Result<AssetKind> AssetKindFromName(std::string_view name)
{
    // A new kind must be added to this list as well as to the switch above, or its name cannot be
    // read back.
    for (AssetKind k : {AssetKind::Bytes, AssetKind::Text, AssetKind::Template, AssetKind::Scene})
        if (name == AssetKindName(k))
            return k;
    return Fail(fmt::format("unknown asset kind \"{}\"", name));
}

uint64_t BundleFormat::LeadingByteCount(std::string_view bundleName)
{
    uint64_t units = 0;
    for (size_t i = 0; i < bundleName.size();) {
        auto c = static_cast<unsigned char>(bundleName[i]);
        // The lead byte alone gives the length. Four-byte sequences need a surrogate pair and
        // count two units: "a", a two-byte letter and a four-byte emoji make 7 bytes but 4 units.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
        // A sequence cut off by the end of the name is counted byte by byte, one unit each.
        if (i + len > bundleName.size())
            len = 1;
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

std::string BundleFormat::LeadingBytes(std::string_view bundleName)
{
    std::string filler(LeadingByteCount(bundleName), '\0');
    // The pattern depends on the position only: 0xA5, then 0xA5 ^ 31 = 0xBA, and so on, cut to one
    // byte.
    for (size_t i = 0; i < filler.size(); ++i)
        filler[i] = static_cast<char>(0xA5 ^ (i * 31));
    return filler;
}

std::string BundleFormat::WriteBody(std::string_view bundleName, const std::vector<BundleEntry>& entries)
{
    nlohmann::json header;
    header["name"] = bundleName;
    header["entries"] = nlohmann::json::array();
    // Offsets count from the start of the payload, so the header's own length does not affect
    // them: entries of 5 and 7 bytes get offsets 0 and 5.
    uint64_t offset = 0;
    for (const auto& e : entries) {
        header["entries"].push_back({{"path", e.path}, {"kind", AssetKindName(e.kind)}, {"offset", offset}, {"size", e.data.size()}});
        offset += e.data.size();
    }
    std::string headerText = header.dump();
    std::string out(Magic, 4);
    PutU32(out, FormatVersion);
    PutU32(out, static_cast<uint32_t>(headerText.size()));
    out += headerText;
    out.reserve(out.size() + offset);
    for (const auto& e : entries)
        out += e.data;
    return out;
}

std::string BundleFormat::WriteFile(std::string_view bundleName, const std::vector<BundleEntry>& entries)
{
    return LeadingBytes(bundleName) + WriteBody(bundleName, entries);
}

Result<BundleFormat::Body> BundleFormat::ReadBody(std::string_view body)
{
    if (body.size() < 12 || body.substr(0, 4) != std::string_view(Magic, 4))
        return Fail("not a bundle (bad magic)");
    if (GetU32(body, 4) != FormatVersion)
        return Fail(fmt::format("unsupported bundle format {}", GetU32(body, 4)));
    uint32_t headerSize = GetU32(body, 8);
    if (headerSize > MaxHeader || headerSize > body.size() - 12)
        return Fail("bundle header is truncated");
    std::string_view payload = body.substr(12 + headerSize);
    namespace J = Engine::Json;
    auto header = J::Parse(body.substr(12, headerSize));
    if (!header)
        return Fail(fmt::format("bad bundle header: {}", header.error()));
    return J::ReadOrFail("bad bundle header: ", [&]() -> Result<Body> {
        Body out;
        out.name = J::Require<std::string>(*header, "name");
        const auto& entries = J::ArrayMember(*header, "entries");
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            const std::string at = J::PathOf("entries", i);
            auto offset = J::Require<uint64_t>(e, "offset", at);
            auto size = J::Require<uint64_t>(e, "size", at);
            // Comparing size with what is left after offset avoids the overflow that offset + size
            // could have. With a 10-byte payload, offset 8 and size 3 fail, as 3 > 2.
            if (offset > payload.size() || size > payload.size() - offset)
                return Fail("bundle entry lies outside the payload");
            auto path = J::Require<std::string>(e, "path", at);
            auto kind = AssetKindFromName(J::Require<std::string>(e, "kind", at));
            if (!kind)
                return Fail(kind.error());
            out.entries.push_back({std::move(path), *kind, std::string(payload.substr(offset, size))});
        }
        return out;
    });
}

} // namespace Engine::Packages
