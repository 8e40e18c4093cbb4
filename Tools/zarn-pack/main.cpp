// zarn-pack: builds a content package from a source folder.
//
//   zarn-pack --source DIR --out DIR [--package NAME] [--package-version TEXT]
//             [--streaming DIR] [--builtin-tag TAG]... [step options]
//
// Writes <out>/<package>/ (version file, manifest with its hash, bundles named by content
// hash) and, with --streaming, the built-in copy under <streaming>/BuiltinFiles/<package>/.
// `zarn-pack --help` lists every option.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "Engine/Packages/PackageBuilder.h"
#include "Tools/zarn-pack/CommandLine.h"
#include "Tools/zarn-pack/PackStep.h"

namespace {

constexpr std::string_view Tool = "zarn-pack";
namespace fs = std::filesystem;
using Engine::Packages::PackageFiles;

// The package's own options, in the order the usage lists them.
enum PackageOption { Source, Out, Package, PackageVersion, Streaming, BuiltinTag };

std::vector<ZarnTool::Option> PackageOptions()
{
    std::string builtin = std::string(PackageFiles::BuiltinFolder) + "/<package>/";
    return {
        {"source", "DIR", "the package's source folder (with its package.json)"},
        {"out", "DIR", "the server folder: the package goes to <out>/<package>/"},
        {"package", "NAME", "the package name (default: package.json's)"},
        {"package-version", "TEXT", "the content version (default: package.json's)"},
        {"streaming", "DIR", "also write the built-in copy, under <streaming>/" + builtin},
        {"builtin-tag", "TAG", "only bundles with this tag go into the built-in copy (repeat for\nmore tags; default: every bundle)"},
    };
}

std::string Usage(const std::vector<ZarnTool::Option>& options)
{
    return "usage: zarn-pack --source DIR --out DIR [options]\n\n"
           "Builds a content package: the version file, the manifest with its hash and the bundles,\n"
           "named by their content hash, under <out>/<package>/.\n\n"
           "Options:\n" +
           ZarnTool::FormatOptions(options);
}

// Who takes an option of the whole list: a step, by the option's name; none for the package's
// own options and the common ones.
struct Owner {
    ZarnPack::PackStep* step = nullptr;
    std::string name;
};

} // namespace

int main(int argc, char** argv)
{
    auto steps = ZarnPack::MakeSteps();
    auto options = PackageOptions();
    std::vector<Owner> owners(options.size());
    for (auto& step : steps)
        for (auto& option : step->Options()) {
            owners.push_back({step.get(), option.name});
            options.push_back(std::move(option));
        }
    for (auto& option : ZarnTool::CommonOptions()) {
        owners.emplace_back();
        options.push_back(std::move(option));
    }

    Engine::Packages::PackageBuildOptions build;
    bool haveSource = false, haveOut = false;
    int status = ZarnTool::ReadOptions(argc, argv, Tool, options, Usage(options), [&](size_t index, const std::string& value) {
        if (owners[index].step)
            return owners[index].step->TakeOption(owners[index].name, value);
        switch (index) {
        case Source: build.source = value; haveSource = true; break;
        case Out: build.output = value; haveOut = true; break;
        case Package: build.packageName = value; break;
        case PackageVersion: build.version = value; break;
        case Streaming: build.streaming = value; break;
        case BuiltinTag: build.builtinTags.push_back(value); break;
        }
        return Engine::Ok();
    });
    if (status >= 0)
        return status;
    if (optind < argc)
        return ZarnTool::UsageError(Tool, fmt::format("unexpected argument '{}'", argv[optind]));
    if (!haveSource || !haveOut)
        return ZarnTool::UsageError(Tool, "--source and --out are needed");
    auto failed = [](const std::string& error) {
        fmt::print(stderr, "zarn-pack: {}\n", error);
        return 1;
    };
    try {
        if (auto found = ZarnPack::RequireFolder(build.source, "the source folder"); !found)
            return failed(found.error());
        // The built-in copy's folder is made when missing, but it cannot be a file.
        std::error_code ec;
        if (build.streaming && fs::exists(*build.streaming, ec))
            if (auto found = ZarnPack::RequireFolder(*build.streaming, "the streaming folder"); !found)
                return failed(found.error());
        for (auto& step : steps)
            if (auto ran = step->Run(build); !ran)
                return failed(ran.error());
        auto built = Engine::Packages::PackageBuilder::Build(build);
        if (!built)
            return failed(built.error());
        const auto& result = *built;
        fmt::print("zarn-pack: {} {}: {} bundles, {} assets, {} bytes in {}\n", result.manifest.packageName,
            result.manifest.packageVersion, result.manifest.bundles.size(), result.manifest.assets.size(),
            result.totalBytes, result.packageFolder.string());
        return 0;
    } catch (const std::exception& e) {
        // What the engine raises for a broken contract, as every failure: its reason and 1.
        return failed(e.what());
    }
}
