#pragma once
// The assets a bundle entry becomes when it is loaded: text and bytes (the engine's TextAsset),
// object templates and scenes. Templates in content have the form of the built-in ones
// (components and their fields included) and are checked the same way when they are loaded,
// so a screen from a package comes alive exactly as one from the built-in resources.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Result.h"
#include "Engine/Scene/Object.h"
#include "Engine/Packages/BundleFormat.h"
#include "Engine/Resources/TextAsset.h"

namespace Engine {
class ObjectTemplate;
class SceneObject;
}

namespace Engine::Packages {

// A scene-object template.
class ObjectTemplate : public Object {
public:
    explicit ObjectTemplate(std::shared_ptr<const Engine::ObjectTemplate> source) : source_(std::move(source)) {}
    const std::string& name() const;
    const Engine::ObjectTemplate& source() const { return *source_; }
    // A live copy at the root of the scene (or under the parent), or what keeps the template
    // from being made.
    Result<Ref<SceneObject>> TryInstantiate(SceneObject* parent = nullptr) const;
    // As TryInstantiate, throwing ResourceError, for a template known to be made.
    SceneObject& Instantiate(SceneObject* parent = nullptr) const;

private:
    std::shared_ptr<const Engine::ObjectTemplate> source_;
};

// A scene: {"name": ..., "objects": [template, ...]}.
class SceneAsset : public Object {
public:
    SceneAsset(std::string name, std::vector<std::shared_ptr<const Engine::ObjectTemplate>> objects)
        : name_(std::move(name)), objects_(std::move(objects))
    {
    }
    const std::string& sceneName() const { return name_; }
    // Single mode replaces the loaded scenes (objects kept across scenes stay); additive adds.
    // Fails with the reason when an object cannot be made; none of the scene's objects stay.
    Status Activate(bool additive) const;

private:
    std::string name_;
    std::vector<std::shared_ptr<const Engine::ObjectTemplate>> objects_;
};

class AssetFactory {
public:
    // Fails with the reason when the entry cannot become an asset.
    static Result<std::shared_ptr<Object>> Create(const BundleEntry& entry);
};

} // namespace Engine::Packages
