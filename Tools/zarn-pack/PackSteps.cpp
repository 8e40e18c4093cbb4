#include "Tools/zarn-pack/PackStep.h"

namespace ZarnPack {

std::vector<std::unique_ptr<PackStep>> MakeSteps()
{
    // The package itself needs no step; content steps register here.
    std::vector<std::unique_ptr<PackStep>> steps;
    steps.push_back(MakeConfigStep());
    steps.push_back(MakeHotFixStep());
    return steps;
}

} // namespace ZarnPack
