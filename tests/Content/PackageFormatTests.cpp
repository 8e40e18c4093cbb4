// The package formats: what the packer writes is what the runtime reads, and what a server
// could send to break out of the cache folder is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ContentFixture.h"
#include "Engine/IO/FileReader.h"
#include "Engine/Packages/AssetBundle.h"
#include "Engine/Packages/BundleFormat.h"
#include "Engine/Packages/PackageFiles.h"
#include "Engine/Resources/Resources.h"

using namespace ContentTest;

namespace {

// The name is pasted into the JSON without escaping, so it must already be valid inside a JSON
// string. Everything else in the manifest is fixed, so a refusal comes down to the file name.
std::string ManifestWithFile(const std::string& file)
{
    return R"({"format": 1, "package": "DefaultPackage", "version": "1.0", "assets": [],
        "bundles": [{"name": "b", "file": ")" + file + R"(", "size": 1, "crc": 0, "tags": [],
        "hash": "0000000000000000000000000000000000000000000000000000000000000000"}]})";
}

} // namespace

TEST(PackageFormat, ManifestRefusesFileNamesThatLeaveTheCache)
{
    // The raw string a\\b.bundle keeps both backslashes, which JSON reads as one, so the parser
    // sees a\b.bundle. Two dots are refused even in the middle of a name, as in x..y, where they
    // are no parent step.
    for (const char* bad : {"../evil.bundle", "a/b.bundle", "..", "x..y", R"(a\\b.bundle)", ".hidden", "c:evil", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PackageManifest::Parse(ManifestWithFile(bad)));
    }
    // The accepted name proves that the template itself parses; without it the refusals above
    // could stem from a mistake elsewhere in the JSON.
    EXPECT_TRUE(PackageManifest::Parse(ManifestWithFile("ab12.bundle")));
    EXPECT_FALSE(IsSafeVersion("1.0/../../x"));
    EXPECT_TRUE(IsSafeVersion("2024-05-01.3"));
}

namespace {

// Replaces the first `token` of the text by `value`.
std::string With(std::string text, std::string_view token, std::string_view value)
{
    // The token must occur in the text: find would otherwise return npos, for which replace throws
    // std::out_of_range. An empty token is found at 0 with length 0, so an empty token and value
    // leave the text unchanged, which the builders below use to get defaults only.
    return text.replace(text.find(token), token.size(), value);
}

// Nesting past what any JSON text of ours may have.
const std::string kTooDeep = std::string(300, '[') + std::string(300, ']');

// Parse may be any callable whose result tests as a bool and has a string error(). Each case pairs
// an input with a fragment of the message it must cause.
template <class Parse>
void ExpectErrors(const std::vector<std::pair<std::string, std::string>>& cases, Parse parse)
{
    for (const auto& [text, mentions] : cases) {
        // An accepted text is recorded as a failure and the loop goes on. The report cuts it to
        // 100 characters, since some inputs are hundreds of brackets long.
        auto parsed = parse(text);
        if (parsed)
            ADD_FAILURE() << "accepted: " << text.substr(0, 100);
        else
            EXPECT_NE(parsed.error().find(mentions), std::string::npos) << parsed.error();
    }
}

} // namespace

TEST(PackageFormat, ManifestRefusesBrokenTextAndLooseNumbers)
{
    // The upper-case words are placeholders, and the text is no JSON until all five are filled in.
    // The search is case-sensitive, so SIZE does not hit the key "size".
    const std::string good = R"({"format": FORMAT, "package": "DefaultPackage", "version": "1.0",
        "bundles": [{"name": "b", "file": "b.bundle", "size": SIZE, "crc": CRC, "tags": TAGS,
                     "hash": "0000000000000000000000000000000000000000000000000000000000000000"}],
        "assets": [{"location": "a", "path": "a.txt", "bundle": BUNDLE, "kind": "text"}]})";
    // Puts in the value under test first and then defaults for the placeholders that are left.
    // manifest("CRC", "-1") thus has format 1, size 1, no tags and bundle 0, and only the crc is
    // wrong.
    auto manifest = [&](std::string_view token, std::string_view value) {
        std::string text = With(good, token, value);
        // The find guard skips the placeholder that is already replaced, on which With would
        // throw.
        for (auto [t, v] : {std::pair{"FORMAT", "1"}, {"SIZE", "1"}, {"CRC", "0"}, {"TAGS", "[]"}, {"BUNDLE", "0"}})
            if (text.find(t) != std::string::npos)
                text = With(text, t, v);
        return text;
    };
    // The largest values that fit are accepted, 2^32 - 1 for the crc and 2^64 - 1 for the size.
    // The cases below go one higher, which pins both limits from either side.
    auto m = PackageManifest::Parse(manifest("CRC", "4294967295")).value();
    EXPECT_EQ(m.bundles[0].crc, 4294967295u);
    EXPECT_EQ(PackageManifest::Parse(manifest("SIZE", "18446744073709551615")).value().bundles[0].size, UINT64_MAX);

    // The format is checked ahead of the other fields, so {"format": 2} is not reported for its
    // missing package. 2^32 is an integer out of range for the crc, but 2^64 no longer counts as
    // an integer at all. The last two edits differ: {"x": [ leaves a brace unclosed and breaks the
    // JSON, while "assets": 5, "x": [ moves the old array to another key and keeps the JSON
    // well-formed.
    ExpectErrors(
        {
            {"", "JSON text"},
            {"null", "value: expected an object"},
            {"{}", "format: missing"},
            {"[1,2]", "expected an object"},
            {R"({"format": 2})", "unsupported manifest format 2"},
            {R"({"format":9e9})", "format: expected an integer, found 9000000000.0"},
            {manifest("FORMAT", "true"), "format: expected an integer, found true"},
            {manifest("FORMAT", "1.9"), "format: expected an integer, found 1.9"},
            {manifest("FORMAT", "1.0"), "format: expected an integer, found 1.0"},
            {manifest("FORMAT", "\"1\""), "format: expected an integer, found string"},
            {manifest("CRC", "-1"), "bundles[0].crc: -1 is out of range"},
            {manifest("CRC", "4294967296"), "bundles[0].crc: 4294967296 is out of range"},
            {manifest("SIZE", "-5"), "bundles[0].size: -5 is out of range"},
            {manifest("SIZE", "1e400"), "number overflow"},
            {manifest("SIZE", "18446744073709551616"), "bundles[0].size: expected an integer"},
            {manifest("BUNDLE", "0.0"), "assets[0].bundle: expected an integer, found 0.0"},
            {manifest("BUNDLE", "1"), "names a bundle that does not exist"},
            {manifest("TAGS", "[1]"), "bundles[0].tags[0]: expected a text, found 1"},
            {manifest("TAGS", kTooDeep), "nested deeper than 256 levels"},
            {With(manifest("", ""), R"("package": "DefaultPackage",)", ""), "package: missing"},
            {With(manifest("", ""), R"("bundles": [)", R"("bundles": {"x": [)"), "JSON text"},
            {With(manifest("", ""), R"("assets": [)", R"("assets": 5, "x": [)"), "assets: expected an array, found 5"},
        },
        [](const std::string& text) { return PackageManifest::Parse(text); });
}

TEST(PackageFormat, BundleHeaderRefusesBrokenTextAndLooseNumbers)
{
    // Builds what ReadBody takes: the letters ZBND, the number 1 and the header length as
    // little-endian 32-bit values, then header and payload. The header therefore starts at byte
    // 12, and the low byte of its length is byte 8.
    auto body = [](const std::string& header, const std::string& payload = "abc") {
        std::string out = "ZBND";
        for (uint32_t v : {1u, static_cast<uint32_t>(header.size())})
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        return out + header + payload;
    };
    const std::string good = R"({"name": "b", "entries": [{"path": "a.txt", "kind": KIND, "offset": OFFSET, "size": SIZE}]})";
    auto header = [&](std::string_view token, std::string_view value) {
        std::string text = With(good, token, value);
        for (auto [t, v] : {std::pair{"KIND", "\"text\""}, {"OFFSET", "1"}, {"SIZE", "2"}})
            if (text.find(t) != std::string::npos)
                text = With(text, t, v);
        return body(text);
    };
    // The defaults are offset 1 and size 2 in the payload "abc", hence "bc": offsets count from
    // the start of the payload, not of the body.
    auto read = BundleFormat::ReadBody(header("", "")).value();
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].data, "bc");

    // Cut to 11 bytes, the body still has its ZBND but not the whole 12-byte prefix, and that is
    // reported as bad magic too. Setting byte 8 to 3 claims one header byte more than follows.
    // Offset 1 with size 3 ends at 4, past the 3-byte payload. Offset 1 plus size 2^64 - 1 wraps
    // to 0, so a check that merely added the two would accept it.
    ExpectErrors(
        {
            {"ZBN", "bad magic"},
            {body("{}").substr(0, 11), "bad magic"},
            {body("{}", "").replace(8, 1, "\x03"), "bundle header is truncated"},
            {body("{"), "bad bundle header: JSON text"},
            {body("[1e400]"), "number overflow"},
            {body(kTooDeep), "nested deeper than 256 levels"},
            {body(R"({"entries": []})"), "name: missing"},
            {body(R"({"name": "b", "entries": {}})"), "entries: expected an array"},
            {header("OFFSET", "9e9"), "entries[0].offset: expected an integer, found 9000000000.0"},
            {header("OFFSET", "-1"), "entries[0].offset: -1 is out of range"},
            {header("OFFSET", "1.5"), "entries[0].offset: expected an integer, found 1.5"},
            {header("SIZE", "true"), "entries[0].size: expected an integer, found true"},
            {header("SIZE", "3"), "lies outside the payload"},
            {header("SIZE", "18446744073709551615"), "lies outside the payload"},
            {header("KIND", "3"), "entries[0].kind: expected a text, found 3"},
            {header("KIND", "\"movie\""), "unknown asset kind \"movie\""},
        },
        [](const std::string& text) { return BundleFormat::ReadBody(text); });
}

TEST(PackageFormat, VersionAndHashFilesHoldOneTextWithBlanksAround)
{
    const std::string hash(64, 'a');
    // Both parsers get each text, and nullopt means refused. With 63 or 65 characters, capitals or
    // a trailing word, a text is no hash but still a version; a space inside a version is
    // accepted, a line break is not. The explicit length 5 in the last case keeps the zero byte,
    // without which the text would end early as the valid version 1.0.
    struct Case {
        std::string text;
        std::optional<std::string> version, hash;
    } cases[] = {
        {"1.0.0", "1.0.0", std::nullopt},
        {" 2024-05-01.3\r\n", "2024-05-01.3", std::nullopt},
        {hash + "\n", hash, hash},
        {"\t" + hash + " ", hash, hash},
        {"", std::nullopt, std::nullopt},
        {" \n", std::nullopt, std::nullopt},
        {"1.0/../../x", std::nullopt, std::nullopt},
        {"1.0\n2.0", std::nullopt, std::nullopt},
        {".1", std::nullopt, std::nullopt},
        {hash + "0", hash + "0", std::nullopt},
        {hash.substr(1), hash.substr(1), std::nullopt},
        {std::string(64, 'A'), std::string(64, 'A'), std::nullopt},
        {hash + " trailing", hash + " trailing", std::nullopt},
        {std::string("1.0\0x", 5), std::nullopt, std::nullopt},
    };
    // Turns a result into an optional that compares with the expected one. The error message is
    // dropped, so this test does not pin why a text is refused.
    auto held = [](const Engine::Result<std::string>& read) {
        return read ? std::optional(*read) : std::nullopt;
    };
    for (const auto& c : cases) {
        EXPECT_EQ(held(ParseVersionText(c.text)), c.version) << c.text;
        EXPECT_EQ(held(ParseHashText(c.text)), c.hash) << c.text;
    }
}

TEST(PackageFormat, ScenesAreCheckedLikeTemplates)
{
    auto scene = [](const std::string& text) {
        return AssetFactory::Create({"Scenes/Battle.scene", AssetKind::Scene, text});
    };
    auto battle = std::dynamic_pointer_cast<SceneAsset>(scene(R"({"objects": [{"name": "Arena"}, {}]})").value());
    ASSERT_TRUE(battle);
    // The text gives no name, so the scene takes it from the file name, without folder and
    // extension.
    EXPECT_EQ(battle->sceneName(), "Battle");

    // A null name is refused and not treated as absent. Errors inside an object give its index
    // first and then the path within its template, as in objects[0]: template.children[0].name.
    ExpectErrors(
        {
            {"{", "scene Scenes/Battle.scene is not valid JSON"},
            {"[1e400]", "number overflow"},
            {"[]", "is not a JSON object"},
            {R"({"name": 5})", "scene Scenes/Battle.scene: name: expected a text"},
            {R"({"name": null})", "name: expected a text"},
            {R"({"objects": {}})", "objects: expected an array"},
            {R"({"objects": [{}, 5]})", "objects[1]: template: expected an object"},
            {R"({"objects": [{"children": [{"name": 1}]}]})", "objects[0]: template.children[0].name: expected a text"},
            {R"({"objects": [)" + std::string(10000, '[') + std::string(10000, ']') + "]}", "nested deeper than 256"},
        },
        scene);
}

TEST(PackageFormat, BundleIsReadFromItsOffsetAndCheckedAgainstItsCrc)
{
    auto dir = MakeTempDir("format");
    std::vector<BundleEntry> entries{{"UI/a.prefab", AssetKind::Template, R"({"name":"a"})"}};
    // A name of two UTF-16 code units from one four-byte UTF-8 sequence, plus two ASCII ones.
    std::string name = "ui\xF0\x9F\x98\x80";
    // Two ASCII letters count one each and the four-byte sequence counts two, 4 in all, although
    // the name is 6 bytes long. The literal 4 below relies on this.
    ASSERT_EQ(BundleFormat::LeadingByteCount(name), 4u);
    std::string file = BundleFormat::WriteFile(name, entries);
    WriteFile(dir / "b.bundle", file);
    // The file starts with the 4 leading bytes, which the CRC does not cover, so they are cut off
    // before it is computed.
    std::string body = file.substr(4);
    uint32_t crc = Crc32(body);

    auto bundle = Engine::AssetBundle::LoadFromFile((dir / "b.bundle").string(), crc, 4);
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->Contains("UI/a.prefab"));

    // The capture starts after the good load, so the count of 4 at the end belongs to the four
    // failing loads alone.
    Engine::LogCapture log;
    EXPECT_FALSE(Engine::AssetBundle::LoadFromFile((dir / "b.bundle").string(), crc, 3));     // wrong offset
    EXPECT_FALSE(Engine::AssetBundle::LoadFromFile((dir / "b.bundle").string(), crc + 1, 4)); // wrong CRC
    EXPECT_FALSE(Engine::AssetBundle::LoadFromFile((dir / "b.bundle").string(), 0, file.size() + 1));
    EXPECT_FALSE(Engine::AssetBundle::LoadFromFile((dir / "missing.bundle").string(), 0, 0));
    EXPECT_EQ(log.Count(Engine::LogType::Error), 4u);
    fs::remove_all(dir);
}

TEST(PackageFormat, BuilderNamesBundlesByContentAndWritesTheBuiltinCopy)
{
    auto dir = MakeTempDir("builder");
    WriteSource(dir / "src", "1.0.0", 2, 100);
    PackageBuildOptions options;
    options.source = dir / "src";
    options.output = dir / "out";
    options.streaming = dir / "streaming";
    options.builtinTags = {"Main"};
    auto result = PackageBuilder::Build(options).value();
    const auto& m = result.manifest;
    EXPECT_EQ(m.packageName, "DefaultPackage");
    EXPECT_EQ(m.assets.size(), 5u);
    const auto* ui = m.FindAsset("UI/UIRoot");
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->path, "UI/UIRoot.prefab");
    EXPECT_EQ(ui->kind, AssetKind::Template);
    EXPECT_TRUE(m.bundles[m.FindAsset("Data/blob0")->bundle].HasTag("Main"));
    // Size and hash cover the file as written, leading bytes included, while the CRC belongs to
    // the part after them. That is why the load needs the count derived from the bundle's name.
    for (const auto& b : m.bundles) {
        auto path = result.packageFolder / b.fileName;
        EXPECT_EQ(b.fileName, b.hash + ".bundle");
        EXPECT_EQ(fs::file_size(path), b.size);
        EXPECT_EQ(Sha256FileHex(path).value(), b.hash);
        EXPECT_TRUE(Engine::AssetBundle::LoadFromFile(path.string(), b.crc, BundleFormat::LeadingByteCount(b.name)));
        // The check works both ways: a tagged bundle missing from the built-in copy fails it, and
        // so does an untagged one that was copied.
        EXPECT_EQ(fs::exists(dir / "streaming" / PackageFiles::BuiltinFolder / "DefaultPackage" / b.fileName),
            b.HasTag("Main"));
    }
    auto version = Engine::IO::ReadFile(result.packageFolder / PackageFiles::VersionFile("PackageManifest", "DefaultPackage"));
    EXPECT_EQ(version.value(), "1.0.0");

    // The same content gives the same file names; changed content gives new ones.
    auto again = PackageBuilder::Build(options).value();
    EXPECT_EQ(again.manifest.bundles[0].fileName, m.bundles[0].fileName);
    WriteFile(dir / "src/Config/Config.txt", "changed");
    auto changed = PackageBuilder::Build(options).value();
    // Each manifest is asked for the asset's own bundle, so the comparison does not depend on the
    // bundles keeping their order.
    EXPECT_NE(changed.manifest.bundles[changed.manifest.FindAsset("Config/Config")->bundle].fileName,
        m.bundles[m.FindAsset("Config/Config")->bundle].fileName);

    // What a build step makes is packed like a file; it may neither leave the folder nor
    // shadow a source file.
    options.generated = {{"Config/Generated.bytes", "made by a step"}};
    auto generated = PackageBuilder::Build(options).value();
    const auto* made = generated.manifest.FindAsset("Config/Generated");
    ASSERT_TRUE(made);
    const auto& madeIn = generated.manifest.bundles[made->bundle];
    auto bundle = Engine::AssetBundle::LoadFromFile((generated.packageFolder / madeIn.fileName).string(), madeIn.crc,
        BundleFormat::LeadingByteCount(madeIn.name));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Find("Config/Generated.bytes")->data, "made by a step");
    for (const char* bad : {"../x.bytes", "/abs.bytes", "Config/Config.txt"}) {
        SCOPED_TRACE(bad);
        options.generated = {{bad, "x"}};
        EXPECT_FALSE(PackageBuilder::Build(options));
    }
    // The last bad name would make the next build fail by itself; with the list empty, the version
    // is the one thing wrong.
    options.generated.clear();

    options.version = "../1";
    EXPECT_FALSE(PackageBuilder::Build(options));
    fs::remove_all(dir);
}
