#pragma once
// The assemblies whose ahead-of-time metadata the hot-fix host supplies, in the order it reads
// and supplies them: the framework's own, the tweening library's, the base library's core
// extensions, the engine's core and UI modules, and the base library's core. The build of the
// metadata runtime writes this list; zarn-pack makes one metadata image for each entry, and
// the app copies it into Settings at wake.
#include <array>
#include <string_view>

namespace ZarnApp {

struct AOTGenericReferences {
    static constexpr std::array<std::string_view, 6> PatchedAOTAssemblyList = {
        "Zarn.dll",
        "Engine.Tween.dll",
        "Base.Core.Extensions.dll",
        "Engine.CoreModule.dll",
        "Engine.UIModule.dll",
        "Base.Core.dll",
    };
};

} // namespace ZarnApp
