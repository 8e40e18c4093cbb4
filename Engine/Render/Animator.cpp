/*
 * Remembers the state last played on each layer, a log of the accepted play calls, and float
 * parameters. States are compared by the hash of their names. Play settles on a layer, checks that
 * the state exists there, and only then records anything.
 */
#include "Engine/Render/Animator.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace Engine {

int Animator::StringToHash(std::string_view name)
{
    // FNV-1a over the name's bytes.
    uint32_t h = 2166136261u;
    // Read as unsigned char so that bytes above 0x7F are not sign-extended, which would make the
    // hash depend on the platform's char.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

bool Animator::HasState(int layer, int stateNameHash) const
{
    if (layer < 0 || layer >= layerCount())
        return false;
    for (const auto& name : layers[static_cast<size_t>(layer)])
        if (StringToHash(name) == stateNameHash)
            return true;
    return false;
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime)
{
    // Any negative layer starts the search, and the first match ends it by making layer
    // non-negative. For a state only on layer 1, l = 0 fails and l = 1 is taken; without a match
    // layer stays negative and HasState refuses it.
    if (layer < 0)
        for (int l = 0; l < layerCount() && layer < 0; ++l)
            if (HasState(l, stateNameHash))
                layer = l;
    if (!HasState(layer, stateNameHash)) {
        Log::Warning(fmt::format("Animator.Play: the state {} could not be found", stateNameHash));
        return;
    }
    playCalls_.push_back({stateNameHash, layer, normalizedTime});
    // Layers not played yet get 0; hashes already kept stay.
    current_.resize(layers.size(), 0);
    current_[static_cast<size_t>(layer)] = stateNameHash;
}

int Animator::currentStateHash(int layer) const
{
    return layer >= 0 && static_cast<size_t>(layer) < current_.size() ? current_[static_cast<size_t>(layer)] : 0;
}

void Animator::SetFloat(std::string_view name, float value)
{
    if (auto it = floats_.find(name); it != floats_.end())
        it->second = value;
    else
        floats_.emplace(std::string(name), value);
}

float Animator::GetFloat(std::string_view name) const
{
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

namespace {

[[maybe_unused]] const bool registered = [] {
    ComponentRegistry::Register<Animator>("Animator", [](Animator& a, const nlohmann::json& fields) {
        Json::ReadField(fields, "layers", a.layers, "Animator");
        Json::ReadField(fields, "speed", a.speed, "Animator");
    });
    return true;
}();

} // namespace

} // namespace Engine
