/*
 * Packs a source folder and any generated files into bundles, and writes them with a manifest that
 * describes them. Build reads the settings, sorts the files, assigns each to a bundle by rule or
 * by top folder, and then serialises and hashes the bundles in memory. WriteFolder comes last,
 * once for the output folder and, if asked, once more for the built-in copy, so errors in the
 * settings or sources appear before anything is written. Bundle files are named by their SHA-256,
 * so changed content gets a new name.
 */
#include "Engine/Packages/PackageBuilder.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/IO/FileReader.h"
#include "Engine/Packages/FileHash.h"

namespace Engine::Packages {

namespace fs = std::filesystem;

namespace {

// One entry of "bundles" in package.json. Files whose relative path starts with one of `paths` go
// into the bundle `name`, or into a bundle each when `separately` is set.
struct Rule {
    std::string name;
    std::vector<std::string> paths;
    std::vector<std::string> tags;
    bool separately = false;
};

struct SourceFile {
    std::string relative;   // with "/" separators
    fs::path path;
    std::optional<std::string> data;   // generated content; none: read the path
};

std::string Lower(std::string text)
{
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 may have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Expects the extension with its dot and ignores case, so ".JSON" is text too. Unlisted
// extensions, and files without one, are bytes.
AssetKind KindOf(const std::string& ext)
{
    std::string e = Lower(ext);
    if (e == ".prefab")
        return AssetKind::Template;
    if (e == ".scene")
        return AssetKind::Scene;
    if (e == ".txt" || e == ".json" || e == ".xml" || e == ".csv")
        return AssetKind::Text;
    return AssetKind::Bytes;
}

// "UI/Main Menu" becomes "ui_main_menu".
std::string BundleNameFor(std::string text)
{
    for (char& c : text)
        if (c == '/' || c == '\\' || c == '.' || c == ' ')
            c = '_';
    return Lower(text);
}

Result<std::vector<SourceFile>> ListSource(const fs::path& source)
{
    if (!fs::is_directory(source))
        return Fail(fmt::format("source folder {} does not exist", source.string()));
    std::vector<SourceFile> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError))
            continue;
        std::string rel = fs::relative(it->path(), source, entryError).generic_string();
        if (entryError)
            return Fail(fmt::format("cannot list the source folder {}: {}", source.string(), entryError.message()));
        // This concerns the top level: "package.json" and paths starting with a dot are skipped
        // there, while "art/package.json" and "art/.keep" are packed like other files.
        if (rel == "package.json" || rel.front() == '.')
            continue;
        files.push_back({rel, it->path(), std::nullopt});
    }
    if (ec)
        return Fail(fmt::format("cannot list the source folder {}: {}", source.string(), ec.message()));
    return files;
}

// Every part between separators has to pass as a file name by itself, so one refused part refuses
// the whole path.
bool IsSafeRelative(const std::string& relative)
{
    if (relative.empty() || relative.front() == '/')
        return false;
    for (const auto& part : fs::path(relative))
        if (!IsSafeFileName(part.string()))
            return false;
    return true;
}

struct Config {
    std::string package = "DefaultPackage";
    std::string version = "1.0.0";
    std::vector<std::string> defaultTags;
    std::vector<Rule> rules;
};

// A package.json that cannot be read is not an error: the defaults of Config apply. One that can
// be read must be valid, and each entry of "bundles" needs a "name"; the other keys may be
// missing.
Result<Config> ReadConfig(const fs::path& source)
{
    Config c;
    auto text = IO::ReadFile(source / "package.json");
    if (!text)
        return c;
    // The library's readers say what is wrong only by throwing; it ends here.
    try {
        auto j = nlohmann::json::parse(*text);
        c.package = j.value("package", c.package);
        c.version = j.value("version", c.version);
        c.defaultTags = j.value("defaultTags", std::vector<std::string>{});
        for (const auto& r : j.value("bundles", nlohmann::json::array()))
            c.rules.push_back({r.at("name").get<std::string>(), r.value("paths", std::vector<std::string>{}),
                r.value("tags", std::vector<std::string>{}), r.value("separately", false)});
    } catch (const nlohmann::json::exception& e) {
        return Fail(fmt::format("bad package.json: {}", e.what()));
    }
    return c;
}

// The first matching rule wins, so narrower rules belong before wider ones. The match is a plain
// text prefix: "ui" also takes "uikit/a.png", while "ui/" does not. The pointer refers into
// `rules` and lasts no longer than that vector stays unchanged.
const Rule* RuleFor(const std::vector<Rule>& rules, const std::string& relative)
{
    for (const auto& r : rules)
        for (const auto& p : r.paths)
            if (relative.starts_with(p))
                return &r;
    return nullptr;
}

// One tag in common is enough, and an empty list selects every bundle.
bool Builtin(const PackageBundle& b, const std::vector<std::string>& tags)
{
    if (tags.empty())
        return true;
    return std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return b.HasTag(t); });
}

// `builtin` limits which bundle files are copied, but the manifest written still names all of
// them. Each bundle of the manifest needs its content in `files`, as at() throws for a missing
// one.
Status WriteFolder(const fs::path& folder, const PackageManifest& m, const std::string& prefix,
    const std::map<std::string, std::string>& files, const std::vector<std::string>& builtinTags, bool builtin)
{
    for (const auto& b : m.bundles)
        if (!builtin || Builtin(b, builtinTags))
            if (auto written = WriteFileAtomic(folder / b.fileName, files.at(b.fileName)); !written)
                return written;
    std::string manifest = m.ToJson();
    // The version file goes last: a reader that sees the new version finds its manifest.
    for (const auto& [file, text] : {std::pair{PackageFiles::HashFile(prefix, m.packageName, m.packageVersion), Sha256Hex(manifest)},
             {PackageFiles::ManifestFile(prefix, m.packageName, m.packageVersion), manifest},
             {PackageFiles::VersionFile(prefix, m.packageName), m.packageVersion}})
        if (auto written = WriteFileAtomic(folder / file, text); !written)
            return written;
    return Ok();
}

} // namespace

Result<PackageBuildResult> PackageBuilder::Build(const PackageBuildOptions& options)
{
    auto read = ReadConfig(options.source);
    if (!read)
        return Fail(read.error());
    Config& config = *read;
    if (options.packageName)
        config.package = *options.packageName;
    if (options.version)
        config.version = *options.version;
    // Checked after the options have replaced the values of package.json, so both sources go
    // through the same test before they become part of file names.
    if (!IsSafeFileName(config.package))
        return Fail(fmt::format("package name \"{}\" cannot be a file name", config.package));
    if (!IsSafeVersion(config.version))
        return Fail(fmt::format("version \"{}\" cannot be part of a file name", config.version));

    struct Group {
        std::vector<std::string> tags;
        // The pointers refer to elements of `sources`, so that vector must not grow or be sorted
        // again once groups are being filled.
        std::vector<std::pair<PackageAsset, const SourceFile*>> assets;
    };
    auto listed = ListSource(options.source);
    if (!listed)
        return Fail(listed.error());
    std::vector<SourceFile>& sources = *listed;
    for (const auto& g : options.generated) {
        if (!IsSafeRelative(g.relative))
            return Fail(fmt::format("generated asset path \"{}\" is not a plain relative path", g.relative));
        sources.push_back({g.relative, {}, g.data});
    }
    // Folder listings come in no fixed order. Sorting fixes the order of the entries within a
    // bundle, on which the file's bytes and so its hash may depend.
    std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.relative < b.relative; });
    std::map<std::string, Group> groups;
    std::unordered_set<std::string> locations;
    for (const auto& f : sources) {
        fs::path rel(f.relative);
        // The location drops the extension, so "ui/Main.prefab" and "ui/Main.json" would both be
        // "ui/Main", and the build fails rather than choose between them.
        std::string location = (rel.parent_path() / rel.stem()).generic_string();
        if (!locations.insert(location).second)
            return Fail(fmt::format("two files have the location \"{}\"", location));
        const Rule* rule = RuleFor(config.rules, f.relative);
        std::string bundle;
        std::vector<std::string> tags = config.defaultTags;
        if (rule) {
            // With a separate rule "icons", the file "icons/Star.png" gets the bundle
            // "icons_icons_star". Without `separately` the rule's name is used exactly as written.
            bundle = rule->separately ? BundleNameFor(rule->name + "_" + location) : rule->name;
            tags = rule->tags;
        } else {
            // Without a rule the top folder names the bundle: "art/hero.png" goes to "art", and a
            // file outside any folder to "root".
            auto slash = f.relative.find('/');
            bundle = BundleNameFor(slash == std::string::npos ? "root" : f.relative.substr(0, slash));
        }
        auto& g = groups[bundle];
        g.tags = tags;
        PackageAsset a;
        a.location = location;
        a.path = f.relative;
        a.kind = KindOf(rel.extension().string());
        g.assets.emplace_back(std::move(a), &f);
    }

    PackageBuildResult result;
    PackageManifest& m = result.manifest;
    m.packageName = config.package;
    m.packageVersion = config.version;
    std::map<std::string, std::string> files;
    // The map goes through the groups by name, so a bundle's index in the manifest does not depend
    // on which file came first.
    for (auto& [name, g] : groups) {
        std::vector<BundleEntry> entries;
        for (auto& [asset, source] : g.assets) {
            auto data = source->data ? Result<std::string>(*source->data) : IO::ReadFile(source->path);
            if (!data)
                return Fail(data.error());
            entries.push_back({asset.path, asset.kind, std::move(*data)});
        }
        std::string body = BundleFormat::WriteBody(name, entries);
        std::string file = BundleFormat::LeadingBytes(name) + body;
        PackageBundle b;
        b.name = name;
        // The hash and the size cover the whole file, leading bytes included, whereas the CRC
        // below covers the body alone; a check has to use the matching range.
        b.hash = Sha256Hex(file);
        b.fileName = b.hash + ".bundle";
        b.size = file.size();
        b.crc = Crc32(body);
        b.tags = g.tags;
        for (auto& [asset, source] : g.assets) {
            // This is the index the bundle will have once it is appended at the end of the loop,
            // so it has to be taken before that. The first bundle's assets get 0.
            asset.bundle = m.bundles.size();
            m.assets.push_back(asset);
        }
        // The size is added before the content is moved into `files` on the next step.
        result.totalBytes += file.size();
        files.emplace(b.fileName, std::move(file));
        m.bundles.push_back(std::move(b));
    }
    if (auto indexed = m.Index(); !indexed)
        return Fail(indexed.error());

    result.packageFolder = options.output / m.packageName;
    if (auto written = WriteFolder(result.packageFolder, m, options.manifestPrefix, files, {}, false); !written)
        return Fail(written.error());
    // The built-in copy is filtered by tag, and a device that starts from it still learns of the
    // remaining bundles from the full manifest.
    if (options.streaming)
        if (auto written = WriteFolder(*options.streaming / PackageFiles::BuiltinFolder / m.packageName, m,
                options.manifestPrefix, files, options.builtinTags, true);
            !written)
            return Fail(written.error());
    return result;
}

} // namespace Engine::Packages
