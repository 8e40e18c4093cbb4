#include "Engine/Packages/PackageAssets.h"

#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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
    return std::filesystem::path(path).replace_extension().generic_string();
}

std::shared_ptr<Object> MakeScene(const BundleEntry& e)
{
    nlohmann::json content;
    try {
        content = nlohmann::json::parse(e.data);
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(fmt::format("scene {} is not valid JSON: {}", e.path, error.what()));
    }
    if (!content.is_object())
        throw std::runtime_error(fmt::format("scene {} is not a JSON object", e.path));
    std::vector<std::shared_ptr<const Engine::ObjectTemplate>> objects;
    if (auto it = content.find("objects"); it != content.end() && it->is_array())
        for (const auto& node : *it) {
            auto name = node.is_object() ? node.value("name", nlohmann::json("GameObject")) : nlohmann::json();
            std::string path = WithoutExtension(e.path) + "/" + (name.is_string() ? name.get<std::string>() : "GameObject");
            objects.push_back(Engine::ObjectTemplate::Parse(std::move(path), node.dump()));
        }
    std::string name = content.value("name", StemOf(e.path));
    return std::make_shared<SceneAsset>(std::move(name), std::move(objects));
}

} // namespace

const std::string& ObjectTemplate::name() const
{
    return source_->name();
}

SceneObject& ObjectTemplate::Instantiate(SceneObject* parent) const
{
    return Engine::Instantiate(*source_, parent);
}

void SceneAsset::Activate(bool additive) const
{
    if (!additive)
        Runtime::I().LoadScene(name_);
    for (const auto& object : objects_)
        Engine::Instantiate(*object);
}

std::shared_ptr<Object> AssetFactory::Create(const BundleEntry& entry)
{
    switch (entry.kind) {
    case AssetKind::Template: return std::make_shared<ObjectTemplate>(Engine::ObjectTemplate::Parse(WithoutExtension(entry.path), entry.data));
    case AssetKind::Scene: return MakeScene(entry);
    default: {
        auto text = std::make_shared<TextAsset>();
        text->name = StemOf(entry.path);
        text->text = entry.data;
        return text;
    }
    }
}

} // namespace Engine::Packages
