// zarn-pack: builds a content package from a source folder.
//
//   zarn-pack --source DIR --out DIR [--package NAME] [--version TEXT]
//             [--streaming DIR] [--builtin-tag TAG]...
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "Engine/Packages/PackageBuilder.h"

namespace {

int Usage()
{
    std::fputs("usage: zarn-pack --source DIR --out DIR [--package NAME] [--version TEXT]\n"
               "                 [--streaming DIR] [--builtin-tag TAG]...\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Engine::Packages::PackageBuildOptions options;
    bool haveSource = false, haveOut = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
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
            return Usage();
        }
    }
    if (!haveSource || !haveOut)
        return Usage();
    try {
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
