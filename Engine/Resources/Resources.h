#pragma once
// Built-in resources by path, as the application ships them in the device profile's resources
// folder. A path has no extension ("VersionCheck/VersionCheckUI"); the kind asked for picks the
// file:
//   ObjectTemplate  <path>.prefab.json   a tree of scene objects with components and fields
//   TextAsset       <path>.txt, .json, .bytes, .csv or .xml (the first that exists)
//   any record T    <path>.asset.json    a configuration asset read by the JSON mapper
// A loaded resource is kept, so every load of a path gives the same object until the cache is
// reset. Nothing at the path gives none without a word; a file that is there but cannot be
// read gives none and one error line.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <map>
#include <typeindex>
#include <typeinfo>

#include "Engine/Core/Log.h"
#include "Engine/Core/Result.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Resources/TextAsset.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A scene-object template, checked when it is loaded:
//   {"name": "Screen", "active": true, "layer": 5, "tag": "Untagged",
//    "components": [{"type": "Transform", "fields": {"localScale": {"x": 1, "y": 1, "z": 1}}},
//                   {"type": "VersionCheckUI", "fields": {"logo": {"$ref": "Logo"}}}],
//    "children": [{"name": "Logo", ...}]}
// Every key is optional; a missing name takes the file's. Component types are found by name in
// the ComponentRegistry; a field {"$ref": "a/b"} names an object of the same template by its
// path below the template's root ("" is the root itself). Children nest at most MaxDepth levels
// below the root.
class ObjectTemplate {
public:
    static constexpr int MaxDepth = 100;

    // Reads and checks a template's text (from the built-in resources or from content); fails
    // naming what is wrong.
    static Result<std::shared_ptr<ObjectTemplate>> Parse(std::string path, std::string_view text);
    // Checks a tree already read, as Parse does.
    static Result<std::shared_ptr<ObjectTemplate>> FromTree(std::string path, nlohmann::json tree);

    const std::string& path() const { return path_; }
    const std::string& name() const { return name_; }
    const nlohmann::json& tree() const { return tree_; }

private:
    ObjectTemplate(std::string path, nlohmann::json tree);

    std::string path_;
    nlohmann::json tree_;
    std::string name_;
};

class Resources {
public:
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path)
    {
        auto loaded = TryLoad<T>(path);
        if (!loaded) {
            Log::Error(loaded.error());
            return nullptr;
        }
        return *loaded;
    }

    // As Load, but leaves the error to the caller instead of logging it. Nothing at the path
    // is a success with no resource.
    template <class T>
    static Result<std::shared_ptr<T>> TryLoad(std::string_view path)
    {
        auto loaded = [&] {
            if constexpr (std::is_same_v<T, ObjectTemplate>)
                return LoadCached(typeid(T), path, {".prefab.json"}, &MakeTemplate);
            else if constexpr (std::is_same_v<T, TextAsset>)
                return LoadCached(typeid(T), path, {".txt", ".json", ".bytes", ".csv", ".xml"}, &MakeText);
            else
                return LoadCached(typeid(T), path, {".asset.json"}, &MakeRecord<T>);
        }();
        if (!loaded)
            return Fail(loaded.error());
        return std::static_pointer_cast<T>(*loaded);
    }

    // Forgets every loaded resource that nobody else holds any more; its next load reads it
    // again.
    static void UnloadUnusedAssets();

    // Tests: forget every loaded resource.
    static void ResetForTests();

    // What one engine keeps loaded; the owner of the engine's services holds it.
    using Cache = std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, std::less<>>;

private:
    static Cache& Loaded();
    using Maker = Result<std::shared_ptr<void>> (*)(std::string_view path, const std::string& text);

    static Result<std::shared_ptr<void>> LoadCached(const std::type_info& type, std::string_view path,
                                                    std::initializer_list<std::string_view> suffixes, Maker make);
    static Result<std::shared_ptr<void>> MakeTemplate(std::string_view path, const std::string& text);
    static Result<std::shared_ptr<void>> MakeText(std::string_view path, const std::string& text);
    template <class T>
    static Result<std::shared_ptr<void>> MakeRecord(std::string_view path, const std::string& text)
    {
        auto tree = Json::Parse(text);
        if (!tree)
            return Fail(tree.error());
        return Json::ReadOrFail("", [&] {
            auto record = std::make_shared<T>();
            Json::ReadValue(*tree, *record, std::string());
            return std::shared_ptr<void>(std::move(record));
        });
    }
};

// Makes a live copy of the template in the scene, under the parent or at the root; the copies
// keep the template's names. Every object and component exists and has its fields before the
// first Awake runs, as the template's active flags then allow. A template that cannot be made
// (an unknown component type, a field of the wrong type, a reference to nothing) fails naming
// what is wrong and leaves nothing behind.
Result<Ref<SceneObject>> TryInstantiate(const ObjectTemplate& original, SceneObject* parent = nullptr);
// As TryInstantiate, for a caller whose template is known to be made (one the application
// ships with itself, a test's own): one that cannot be made throws ResourceError with the same
// text.
SceneObject& Instantiate(const ObjectTemplate& original, SceneObject* parent = nullptr);

} // namespace Engine
