#pragma once
// One content step of zarn-pack. Steps run in order before the package is built; each reads
// its own command-line options and adds what it makes (a compressed database, signed images)
// to the build as generated assets.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Packages/PackageBuilder.h"

namespace ZarnPack {

class PackStep {
public:
    virtual ~PackStep() = default;
    virtual std::string_view Name() const = 0;
    // The usage lines of the step's options.
    virtual std::string Usage() const = 0;
    // Whether the option (with its value) is one of the step's; it keeps what it needs.
    virtual bool TakeOption(std::string_view option, const std::string& value) = 0;
    // Adds to the build; throws std::runtime_error with the reason when it cannot.
    virtual void Run(Engine::Packages::PackageBuildOptions& build) = 0;
};

std::unique_ptr<PackStep> MakeConfigStep();
std::unique_ptr<PackStep> MakeHotFixStep();

// Every step, in the order they run.
std::vector<std::unique_ptr<PackStep>> MakeSteps();

} // namespace ZarnPack
