// The package formats: what the packer writes is what the runtime reads, and what a server
// could send to break out of the cache folder is refused.
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "Engine/IO/FileReader.h"
#include "Engine/Packages/AssetBundle.h"
#include "Engine/Packages/BundleFormat.h"
#include "Engine/Packages/PackageFiles.h"

using namespace ContentTest;

namespace {

std::string ManifestWithFile(const std::string& file)
{
    return R"({"format": 1, "package": "DefaultPackage", "version": "1.0", "assets": [],
        "bundles": [{"name": "b", "file": ")" + file + R"(", "size": 1, "crc": 0, "tags": [],
        "hash": "0000000000000000000000000000000000000000000000000000000000000000"}]})";
}

} // namespace

TEST(PackageFormat, ManifestRefusesFileNamesThatLeaveTheCache)
{
    for (const char* bad : {"../evil.bundle", "a/b.bundle", "..", "x..y", R"(a\\b.bundle)", ".hidden", "c:evil", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(PackageManifest::Parse(ManifestWithFile(bad)), ManifestError);
    }
    EXPECT_NO_THROW(PackageManifest::Parse(ManifestWithFile("ab12.bundle")));
    EXPECT_FALSE(IsSafeVersion("1.0/../../x"));
    EXPECT_TRUE(IsSafeVersion("2024-05-01.3"));
}

TEST(PackageFormat, ManifestRefusesBrokenText)
{
    for (const char* bad : {"", "null", "{}", R"({"format": 2})", "[1,2]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(PackageManifest::Parse(bad), ManifestError);
    }
}

TEST(PackageFormat, BundleIsReadFromItsOffsetAndCheckedAgainstItsCrc)
{
    auto dir = MakeTempDir("format");
    std::vector<BundleEntry> entries{{"UI/a.prefab", AssetKind::Template, R"({"name":"a"})"}};
    // A name of two UTF-16 code units from one four-byte UTF-8 sequence, plus two ASCII ones.
    std::string name = "ui\xF0\x9F\x98\x80";
    ASSERT_EQ(BundleFormat::LeadingByteCount(name), 4u);
    std::string file = BundleFormat::WriteFile(name, entries);
    WriteFile(dir / "b.bundle", file);
    std::string body = file.substr(4);
    uint32_t crc = Crc32(body);

    auto bundle = Engine::AssetBundle::LoadFromFile((dir / "b.bundle").string(), crc, 4);
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->Contains("UI/a.prefab"));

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
    auto result = PackageBuilder::Build(options);
    const auto& m = result.manifest;
    EXPECT_EQ(m.packageName, "DefaultPackage");
    EXPECT_EQ(m.assets.size(), 5u);
    const auto* ui = m.FindAsset("UI/UIRoot");
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->path, "UI/UIRoot.prefab");
    EXPECT_EQ(ui->kind, AssetKind::Template);
    EXPECT_TRUE(m.bundles[m.FindAsset("Data/blob0")->bundle].HasTag("Main"));
    for (const auto& b : m.bundles) {
        auto path = result.packageFolder / b.fileName;
        EXPECT_EQ(b.fileName, b.hash + ".bundle");
        EXPECT_EQ(fs::file_size(path), b.size);
        EXPECT_EQ(Sha256FileHex(path).value(), b.hash);
        EXPECT_TRUE(Engine::AssetBundle::LoadFromFile(path.string(), b.crc, BundleFormat::LeadingByteCount(b.name)));
        EXPECT_EQ(fs::exists(dir / "streaming" / PackageFiles::BuiltinFolder / "DefaultPackage" / b.fileName),
            b.HasTag("Main"));
    }
    auto version = Engine::IO::ReadFile(result.packageFolder / PackageFiles::VersionFile("PackageManifest", "DefaultPackage"));
    EXPECT_EQ(version.value(), "1.0.0");

    // The same content gives the same file names; changed content gives new ones.
    auto again = PackageBuilder::Build(options);
    EXPECT_EQ(again.manifest.bundles[0].fileName, m.bundles[0].fileName);
    WriteFile(dir / "src/Config/Config.txt", "changed");
    auto changed = PackageBuilder::Build(options);
    EXPECT_NE(changed.manifest.bundles[changed.manifest.FindAsset("Config/Config")->bundle].fileName,
        m.bundles[m.FindAsset("Config/Config")->bundle].fileName);

    // What a build step makes is packed like a file; it may neither leave the folder nor
    // shadow a source file.
    options.generated = {{"Config/Generated.bytes", "made by a step"}};
    auto generated = PackageBuilder::Build(options);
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
        EXPECT_THROW(PackageBuilder::Build(options), std::runtime_error);
    }
    options.generated.clear();

    options.version = "../1";
    EXPECT_THROW(PackageBuilder::Build(options), std::runtime_error);
    fs::remove_all(dir);
}
