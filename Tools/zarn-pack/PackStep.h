#pragma once
// One content step of zarn-pack. Steps run in order before the package is built; each reads
// its own command-line options and adds what it makes (a compressed database, signed images)
// to the build as generated assets.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Result.h"
#include "Engine/Packages/PackageBuilder.h"
#include "Tools/zarn-pack/CommandLine.h"

namespace ZarnPack {

class PackStep {
public:
    virtual ~PackStep() = default;
    virtual std::string_view Name() const = 0;
    // The step's options, for the command line and its usage.
    virtual std::vector<ZarnTool::Option> Options() const = 0;
    // Keeps the value of one of the step's options; fails with the reason for a value the
    // option cannot take.
    virtual Engine::Status TakeOption(std::string_view option, const std::string& value) = 0;
    // Adds to the build; fails with the reason when it cannot. Nothing is written before every
    // step has run.
    virtual Engine::Status Run(Engine::Packages::PackageBuildOptions& build) = 0;
};

std::unique_ptr<PackStep> MakeConfigStep();
std::unique_ptr<PackStep> MakeHotFixStep();

// Every step, in the order they run.
std::vector<std::unique_ptr<PackStep>> MakeSteps();

// Fail naming `what` ("the hot-fix folder") and the path when the path is not an existing
// folder, or not an existing file.
Engine::Status RequireFolder(const std::filesystem::path& path, std::string_view what);
Engine::Status RequireFile(const std::filesystem::path& path, std::string_view what);

} // namespace ZarnPack
