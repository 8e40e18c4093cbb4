// zarn-pack: builds a content package from a source folder.
//
//   zarn-pack --source DIR --out DIR [--package NAME] [--version TEXT]
//             [--streaming DIR] [--builtin-tag TAG]... [step options]
//
// Writes <out>/<package>/ (version file, manifest with its hash, bundles named by content
// hash) and, with --streaming, the built-in copy under <streaming>/BuiltinFiles/<package>/.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "Engine/Packages/PackageBuilder.h"
#include "Tools/zarn-pack/PackStep.h"

namespace {

int Usage(const std::vector<std::unique_ptr<ZarnPack::PackStep>>& steps)
{
    std::string text = "usage: zarn-pack --source DIR --out DIR [--package NAME] [--version TEXT]\n"
                       "                 [--streaming DIR] [--builtin-tag TAG]...\n";
    for (const auto& step : steps)
        text += step->Usage();
    std::fputs(text.c_str(), stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    auto steps = ZarnPack::MakeSteps();
    Engine::Packages::PackageBuildOptions options;
    bool haveSource = false, haveOut = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (i + 1 >= argc)
            return Usage(steps);
        std::string value = argv[++i];
        if (arg == "--source") {
            options.source = value;
            haveSource = true;
        } else if (arg == "--out") {
            options.output = value;
            haveOut = true;
        } else if (arg == "--package") {
            options.packageName = value;
        } else if (arg == "--version") {
            options.version = value;
        } else if (arg == "--streaming") {
            options.streaming = value;
        } else if (arg == "--builtin-tag") {
            options.builtinTags.push_back(value);
        } else {
            bool taken = false;
            for (auto& step : steps)
                if (step->TakeOption(arg, value)) {
                    taken = true;
                    break;
                }
            if (!taken)
                return Usage(steps);
        }
    }
    if (!haveSource || !haveOut)
        return Usage(steps);
    try {
        for (auto& step : steps)
            step->Run(options);
        auto result = Engine::Packages::PackageBuilder::Build(options);
        fmt::print("zarn-pack: {} {}: {} bundles, {} assets, {} bytes in {}\n", result.manifest.packageName,
            result.manifest.packageVersion, result.manifest.bundles.size(), result.manifest.assets.size(),
            result.totalBytes, result.packageFolder.string());
        return 0;
    } catch (const std::exception& e) {
        fmt::print(stderr, "zarn-pack: {}\n", e.what());
        return 1;
    }
}
