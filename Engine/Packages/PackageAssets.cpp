/*
 * Turns the raw data of a bundle entry into an engine object, and makes live scene objects from
 * the result. AssetFactory::Create picks the form by the entry's kind: a template is parsed, a
 * scene is checked object by object in MakeScene, and anything else becomes a text asset. Parsing
 * happens at load time, so malformed content fails there, while Instantiate and Activate work from
 * templates that are already parsed. The template and scene assets hold those templates as shared
 * constant data, from which copies can be made repeatedly.
 */
#include "Engine/Packages/PackageAssets.h"

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Json/JsonParse.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine::Packages {

namespace {

std::string StemOf(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

// The asset path without its extension, as built-in resources are named: a template without a
// name of its own takes the last part.
std::string WithoutExtension(const std::string& path)
{
    // "ui/panel.prefab" becomes "ui/panel"; generic_string keeps the "/" separators on every
    // platform.
    return std::filesystem::path(path).replace_extension().generic_string();
}

// A scene's objects are templates: each is checked as one, in place in the parsed tree.
Result<std::shared_ptr<Object>> MakeScene(const BundleEntry& e)
{
    auto content = Json::Parse(e.data);
    if (!content)
        return Fail(fmt::format("scene {} is not valid JSON: {}", e.path, content.error()));
    if (!content->is_object())
        return Fail(fmt::format("scene {} is not a JSON object", e.path));
    std::string name = StemOf(e.path);
    // The name is optional and defaults to the file's stem, "main" for "ui/main.scene", but a name
    // of the wrong type is an error rather than a reason for the default.
    if (auto it = content->find("name"); it != content->end()) {
        if (!it->is_string())
            return Fail(fmt::format("scene {}: name: expected a text", e.path));
        name = it->get<std::string>();
    }
    std::vector<std::shared_ptr<const Engine::ObjectTemplate>> objects;
    if (auto it = content->find("objects"); it != content->end()) {
        if (!it->is_array())
            return Fail(fmt::format("scene {}: objects: expected an array", e.path));
        for (size_t i = 0; i < it->size(); ++i) {
            auto& node = (*it)[i];
            // A node that is not an object gives end(), just as a missing name does, so both get
            // "GameObject" in their path and FromTree is left to judge the node. An object "Bar"
            // in "ui/main.scene" gets the path "ui/main/Bar".
            auto objectName = node.is_object() ? node.find("name") : node.end();
            std::string path = WithoutExtension(e.path) + "/" +
                (objectName != node.end() && objectName->is_string() ? objectName->get<std::string>() : "GameObject");
            // The node is moved out of the tree, so its name has to be read before this call.
            auto object = Engine::ObjectTemplate::FromTree(std::move(path), std::move(node));
            if (!object)
                return Fail(fmt::format("scene {}: objects[{}]: {}", e.path, i, object.error()));
            objects.push_back(std::move(object).value());
        }
    }
    return std::shared_ptr<Object>(std::make_shared<SceneAsset>(std::move(name), std::move(objects)));
}

} // namespace

// The source is dereferenced without a test here and in the methods below, so the constructor must
// be given a non-null one.
const std::string& ObjectTemplate::name() const
{
    return source_->name();
}

Result<Ref<SceneObject>> ObjectTemplate::TryInstantiate(SceneObject* parent) const
{
    return Engine::TryInstantiate(*source_, parent);
}

SceneObject& ObjectTemplate::Instantiate(SceneObject* parent) const
{
    return Engine::Instantiate(*source_, parent);
}

// In single mode the scene is loaded before the first object is made, so a failure further down
// removes the new objects but does not undo that step.
Status SceneAsset::Activate(bool additive) const
{
    if (!additive)
        Runtime::I().LoadScene(name_);
    // Needed for the way back: if objects[2] fails, objects 0 and 1 are destroyed through these
    // references, skipping any that no longer refer to an object.
    std::vector<Ref<SceneObject>> made;
    for (size_t i = 0; i < objects_.size(); ++i) {
        auto object = Engine::TryInstantiate(*objects_[i]);
        if (!object) {
            // A scene comes whole or not at all: what it made so far goes with it.
            for (const auto& m : made)
                if (m)
                    SceneObject::DestroyImmediate(m.get());
            return Fail(fmt::format("objects[{}]: {}", i, object.error()));
        }
        made.push_back(*object);
    }
    return Ok();
}

Result<std::shared_ptr<Object>> AssetFactory::Create(const BundleEntry& entry)
{
    switch (entry.kind) {
    case AssetKind::Template: {
        auto source = Engine::ObjectTemplate::Parse(WithoutExtension(entry.path), entry.data);
        if (!source)
            return Fail(source.error());
        return std::shared_ptr<Object>(std::make_shared<ObjectTemplate>(std::move(source).value()));
    }
    case AssetKind::Scene: return MakeScene(entry);
    // Text and bytes share this branch, and the data goes in unchanged, with no check of its
    // encoding.
    default: {
        auto text = std::make_shared<TextAsset>();
        text->name = StemOf(entry.path);
        text->text = entry.data;
        return std::shared_ptr<Object>(std::move(text));
    }
    }
}

} // namespace Engine::Packages
