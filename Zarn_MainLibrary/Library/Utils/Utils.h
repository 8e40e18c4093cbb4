#pragma once
// Application helpers offered to the hot-fix code.
#include <string>

#include "Engine/Scene/Object.h"

namespace Zarn {

class Utils {
public:
    Utils() = default;

    static void ApplicationQuit();
    static void CopyToClipboard(const std::string& str);
    // Kept for the hot-fix code, which still calls them; shaders need no reset on this engine.
    static void ResetShader(const Engine::Object* obj) {}
    static void ResetMaterialShader(const Engine::Object* material) {}
    static void Save() {}
};

} // namespace Zarn
