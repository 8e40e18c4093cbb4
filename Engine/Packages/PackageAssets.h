#pragma once
// The assets a bundle entry becomes when it is loaded: text and bytes, object templates and
// scenes. A factory per kind makes them; the engine's object-template layer can replace the
// template and scene factories with its own types (they only need to derive from Object).
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Object.h"
#include "Engine/Packages/BundleFormat.h"

namespace Engine {
class SceneObject;
}

namespace Engine::Packages {

// Text and binary content; the bytes are kept as they are stored.
class TextAsset : public Object {
public:
    TextAsset(std::string name, std::string bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}
    const std::string& name() const { return name_; }
    const std::string& text() const { return bytes_; }
    const std::string& bytes() const { return bytes_; }

private:
    std::string name_;
    std::string bytes_;
};

// A scene-object template: {"name": ..., "active": true, "layer": 0, "children": [...]}.
class ObjectTemplate : public Object {
public:
    ObjectTemplate(std::string name, nlohmann::json tree) : name_(std::move(name)), tree_(std::move(tree)) {}
    const std::string& name() const { return name_; }
    const nlohmann::json& tree() const { return tree_; }
    // A live copy at the root of the scene (or under the parent).
    SceneObject& Instantiate(SceneObject* parent = nullptr) const;

    // The default instantiation makes the object tree by names; replaceable.
    static std::function<SceneObject&(const ObjectTemplate&, SceneObject*)>& Instantiator();

private:
    std::string name_;
    nlohmann::json tree_;
};

// A scene: {"name": ..., "objects": [template, ...]}.
class SceneAsset : public Object {
public:
    SceneAsset(std::string name, nlohmann::json content) : name_(std::move(name)), content_(std::move(content)) {}
    const std::string& sceneName() const { return name_; }
    const nlohmann::json& content() const { return content_; }
    // Single mode replaces the loaded scenes (objects kept across scenes stay); additive adds.
    void Activate(bool additive) const;

private:
    std::string name_;
    nlohmann::json content_;
};

class AssetFactory {
public:
    using Make = std::function<std::shared_ptr<Object>(const BundleEntry&)>;
    // Throws std::runtime_error with the reason when the entry cannot become an asset.
    static std::shared_ptr<Object> Create(const BundleEntry& entry);
    static void Set(AssetKind kind, Make make);
    static void ResetForTests();
};

} // namespace Engine::Packages
