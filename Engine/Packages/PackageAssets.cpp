#include "Engine/Packages/PackageAssets.h"

#include <array>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "Engine/Runtime.h"
#include "Engine/SceneObject.h"

namespace Engine::Packages {

namespace {

std::string StemOf(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

nlohmann::json ParseJson(const BundleEntry& entry)
{
    try {
        return nlohmann::json::parse(entry.data);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(fmt::format("asset {} is not valid JSON: {}", entry.path, e.what()));
    }
}

std::shared_ptr<Object> MakeText(const BundleEntry& e)
{
    return std::make_shared<TextAsset>(StemOf(e.path), e.data);
}

std::shared_ptr<Object> MakeTemplate(const BundleEntry& e)
{
    auto tree = ParseJson(e);
    if (!tree.is_object())
        throw std::runtime_error(fmt::format("template {} is not a JSON object", e.path));
    return std::make_shared<ObjectTemplate>(tree.value("name", StemOf(e.path)), std::move(tree));
}

std::shared_ptr<Object> MakeScene(const BundleEntry& e)
{
    auto content = ParseJson(e);
    if (!content.is_object())
        throw std::runtime_error(fmt::format("scene {} is not a JSON object", e.path));
    return std::make_shared<SceneAsset>(content.value("name", StemOf(e.path)), std::move(content));
}

std::array<AssetFactory::Make, 4>& Factories()
{
    static std::array<AssetFactory::Make, 4> factories;
    return factories;
}

AssetFactory::Make Default(AssetKind kind)
{
    switch (kind) {
    case AssetKind::Template: return MakeTemplate;
    case AssetKind::Scene: return MakeScene;
    default: return MakeText;
    }
}

SceneObject& MakeTree(const nlohmann::json& node, SceneObject* parent)
{
    std::string name = node.is_object() ? node.value("name", std::string("GameObject")) : "GameObject";
    SceneObject& o = SceneObject::Create(name, parent);
    if (!node.is_object())
        return o;
    o.layer = node.value("layer", 0);
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (const auto& child : *it)
            MakeTree(child, &o);
    if (!node.value("active", true))
        o.SetActive(false);
    return o;
}

} // namespace

std::function<SceneObject&(const ObjectTemplate&, SceneObject*)>& ObjectTemplate::Instantiator()
{
    static std::function<SceneObject&(const ObjectTemplate&, SceneObject*)> make =
        [](const ObjectTemplate& t, SceneObject* parent) -> SceneObject& { return MakeTree(t.tree(), parent); };
    return make;
}

SceneObject& ObjectTemplate::Instantiate(SceneObject* parent) const
{
    return Instantiator()(*this, parent);
}

void SceneAsset::Activate(bool additive) const
{
    if (!additive)
        Runtime::I().LoadScene(name_);
    if (auto it = content_.find("objects"); it != content_.end() && it->is_array())
        for (const auto& node : *it)
            ObjectTemplate(node.value("name", std::string("GameObject")), node).Instantiate();
}

std::shared_ptr<Object> AssetFactory::Create(const BundleEntry& entry)
{
    auto& make = Factories()[static_cast<size_t>(entry.kind)];
    return make ? make(entry) : Default(entry.kind)(entry);
}

void AssetFactory::Set(AssetKind kind, Make make)
{
    Factories()[static_cast<size_t>(kind)] = std::move(make);
}

void AssetFactory::ResetForTests()
{
    for (auto& f : Factories())
        f = nullptr;
}

} // namespace Engine::Packages
