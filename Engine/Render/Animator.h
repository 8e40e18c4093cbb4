#pragma once
// An animator over authored states, one list of state names per layer, and float parameters.
// It plays nothing: it keeps the state it was told to play on each layer and the parameters'
// values, and records every play call, for whoever checks.
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Scene/Component.h"

namespace Engine {

class Animator : public Component {
public:
    struct PlayCall {
        int stateNameHash;
        int layer;
        float normalizedTime; // -infinity: from where the state is now
        bool operator==(const PlayCall&) const = default;
    };

    // The authored states, by layer.
    std::vector<std::vector<std::string>> layers;
    float speed = 1;

    // The hash that names a state (stable across runs).
    static int StringToHash(std::string_view name);

    int layerCount() const { return static_cast<int>(layers.size()); }
    bool HasState(int layer, int stateNameHash) const;
    // Plays the state on the layer; with layer -1 on the first layer that has it. A state that
    // no layer has is reported and not played.
    void Play(int stateNameHash, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
    void Play(std::string_view stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity())
    {
        Play(StringToHash(stateName), layer, normalizedTime);
    }

    // The hash of the state last played on the layer; 0 before any.
    int currentStateHash(int layer) const;
    const std::vector<PlayCall>& playCalls() const { return playCalls_; }

    // Float parameters by name; one never set reads 0.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

private:
    std::vector<PlayCall> playCalls_;
    std::map<std::string, float, std::less<>> floats_;
    std::vector<int> current_;
};

} // namespace Engine
