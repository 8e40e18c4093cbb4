#include "Tools/zarn-pack/PackStep.h"

namespace ZarnPack {

std::vector<std::unique_ptr<PackStep>> MakeSteps()
{
    // The package itself needs no step; content steps register here.
    return {};
}

} // namespace ZarnPack
