/*
 * Loads built-in resources through one cache and turns object templates into live scene objects.
 * LoadCached picks the file and hands its text to a maker; a template's whole tree passes
 * CheckNode before an ObjectTemplate exists, so the later steps can rely on its shape.
 * TryInstantiate then works in two passes: Build makes the objects and components and queues their
 * fields, and ApplyFields reads the queue once the tree is complete, so a reference may name an
 * object that comes later in the template. ResolveTemplatePath finds the copy's root through a
 * thread-local set around the second pass.
 */
#include "Engine/Resources/Resources.h"

#include <fmt/format.h>

#include <map>
#include <system_error>
#include <typeindex>
#include <utility>
#include <vector>

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Device.h"
#include "Engine/IO/FileReader.h"

namespace Engine {
namespace {

using nlohmann::json;

// Resource paths come from code and from the hot-fix side: they stay inside the folder.
bool IsInsideFolder(std::string_view path)
{
    // A leading slash would make the path absolute and so replace the folder when joined to it. A
    // backslash separates parts on Windows, which the split below would not see.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The bound includes size() so that a trailing slash is caught: for "a/" the second round
    // starts at 2, finds an empty part and refuses the path.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

std::string LastPart(std::string_view path)
{
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Checks one node and, below it, every child. Values are looked at where they stand (nothing of
// the tree is copied), and the nesting is bounded so that checking, making and destroying a
// copy stay within the stack.
Status CheckNode(const json& node, const std::string& where, int depth)
{
    if (!node.is_object())
        return Fail(where + ": expected an object, found " + node.type_name());
    // The value under the key, none when it is absent, a failure when it has another type.
    auto expect = [&](const char* key, bool (json::*is)() const noexcept, const char* what) -> Result<const json*> {
        auto it = node.find(key);
        if (it == node.end())
            return nullptr;
        if (!((*it).*is)())
            return Fail(where + "." + key + ": expected " + what);
        return &*it;
    };
    // Kept apart from the list below because its value is still needed for the range check.
    auto layer = expect("layer", &json::is_number_integer, "an integer");
    for (const auto& checked : {expect("name", &json::is_string, "a text"),
                                expect("active", &json::is_boolean, "true or false"),
                                expect("tag", &json::is_string, "a text"), layer})
        if (!checked)
            return Fail(checked.error());
    // The parser stores a non-negative integer as unsigned and a negative one as signed, so each
    // is compared in its own type: 31 passes, 32 and -1 fail. Build can then read the layer as an
    // int without losing anything.
    if (*layer && ((*layer)->is_number_unsigned() ? (*layer)->get<uint64_t>() > 31
                                                  : (*layer)->get<int64_t>() < 0 || (*layer)->get<int64_t>() > 31))
        return Fail(where + ".layer: expected 0 to 31");
    auto components = expect("components", &json::is_array, "an array");
    if (!components)
        return Fail(components.error());
    if (*components)
        for (size_t i = 0; i < (*components)->size(); ++i) {
            const json& c = (**components)[i];
            std::string at = fmt::format("{}.components[{}]", where, i);
            // An entry that is not an object gets the end iterator too, so one test covers both
            // cases and type is not dereferenced. Whether the type is registered is left to Build,
            // so a template can load before its components are known.
            auto type = c.is_object() ? c.find("type") : c.end();
            if (type == c.end() || !type->is_string())
                return Fail(at + ": expected an object with a \"type\" text");
            if (auto fields = c.find("fields"); fields != c.end() && !fields->is_object())
                return Fail(at + ".fields: expected an object");
        }
    auto children = expect("children", &json::is_array, "an array");
    if (!children)
        return Fail(children.error());
    if (!*children)
        return Ok();
    // The root is depth 0, so an object at depth MaxDepth is still accepted as long as its
    // children array is absent or empty.
    if (!(*children)->empty() && depth == ObjectTemplate::MaxDepth)
        return Fail(fmt::format("{}.children: objects are nested deeper than {} levels", where, ObjectTemplate::MaxDepth));
    for (size_t i = 0; i < (*children)->size(); ++i)
        if (auto checked = CheckNode((**children)[i], fmt::format("{}.children[{}]", where, i), depth + 1); !checked)
            return checked;
    return Ok();
}

// The template being made live, for the reference fields.
thread_local SceneObject* g_instantiating = nullptr;

// A component's fields waiting for the second pass. The fields pointer leads into the template's
// own tree, so the template must outlive the list.
struct Pending {
    const json* fields;
    Ref<Component> component; // none once a later entry replaced it (a RectTransform for the Transform)
    const ComponentRegistry::Entry* entry;
    std::string where;
};

// Adds the node's components and children to the object made for it.
Result<void> Build(const json& node, SceneObject& o, std::vector<Pending>& pending, const std::string& where)
{
    // These reads rely on CheckNode having settled the types. The node's name and active flag are
    // handled by whoever made the object: TryInstantiate for the root, the loop below for
    // children.
    o.layer = node.value("layer", 0);
    o.tag = node.value("tag", std::string("Untagged"));
    if (auto it = node.find("components"); it != node.end())
        for (size_t i = 0; i < it->size(); ++i) {
            const json& c = (*it)[i];
            const std::string type = c["type"].get<std::string>();
            const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
            if (!entry)
                return Fail(fmt::format("{}.components[{}]: the component type '{}' is not registered", where, i, type));
            Component& component = entry->create(o);
            // A type without an apply function has its fields ignored, not refused.
            if (auto f = c.find("fields"); f != c.end() && entry->apply)
                pending.push_back({&*f, &component, entry, fmt::format("{}.components[{}] ({})", where, i, type)});
        }
    if (auto it = node.find("children"); it != node.end())
        for (size_t i = 0; i < it->size(); ++i) {
            const json& child = (*it)[i];
            SceneObject& c = SceneObject::Create(child.value("name", "GameObject"), &o);
            c.SetActive(child.value("active", true));
            if (auto built = Build(child, c, pending, fmt::format("{}.children[{}]", where, i)); !built)
                return built;
        }
    return Ok();
}

// Reads the fields into the components made; a field reader raises what is wrong with its field.
Result<void> ApplyFields(const std::vector<Pending>& pending)
{
    // The queue holds an object's components before those of its children. Two "Transform" entries
    // on one object that reach the same component are applied in turn, so a field given in both
    // keeps the later value.
    for (const Pending& p : pending) {
        if (!p.component)
            return Fail(p.where + ": a later component replaced this one (give the fields to the RectTransform alone)");
        try {
            p.entry->apply(*p.component, *p.fields);
        } catch (const std::exception& e) {
            return Fail(p.where + ": " + e.what());
        }
    }
    return Ok();
}

} // namespace

ObjectTemplate::ObjectTemplate(std::string path, nlohmann::json tree) : path_(std::move(path)), tree_(std::move(tree))
{
    // Reads the members, as the parameters have been moved from by now. The tree must be an object
    // here, or value() would throw; FromTree checks that first.
    name_ = tree_.value("name", LastPart(path_));
}

Result<std::shared_ptr<ObjectTemplate>> ObjectTemplate::FromTree(std::string path, nlohmann::json tree)
{
    if (auto checked = CheckNode(tree, "template", 0); !checked)
        return Fail(checked.error());
    return std::shared_ptr<ObjectTemplate>(new ObjectTemplate(std::move(path), std::move(tree)));
}

Result<std::shared_ptr<void>> Resources::LoadCached(const std::type_info& type, std::string_view path,
                                                    std::initializer_list<std::string_view> suffixes, Maker make)
{
    // The type is part of the key, so one path can be held both as a TextAsset and as a template.
    auto key = std::make_pair(std::type_index(type), std::string(path));
    // A hit skips the path check, since only paths that passed it are ever stored.
    if (auto it = Loaded().find(key); it != Loaded().end())
        return it->second;
    if (!IsInsideFolder(path))
        return Fail(fmt::format("Resources: '{}' is not a path inside the built-in resources", path));
    std::filesystem::path folder = Device::Profile().resourcesFolder;
    for (std::string_view suffix : suffixes) {
        std::filesystem::path file = folder / (std::string(path) + std::string(suffix));
        std::error_code ec;
        // With the error code a failed lookup does not throw; it counts as no file and the next
        // suffix is tried. Once a file is found, failing to read it ends the search.
        if (!std::filesystem::is_regular_file(file, ec))
            continue;
        auto text = IO::ReadFile(file);
        if (!text)
            return Fail(fmt::format("Resources: cannot read '{}': {}", path, text.error()));
        auto made = make(path, *text);
        if (!made)
            return Fail(fmt::format("Resources: cannot read '{}' ({}): {}", path, file.string(), made.error()));
        // Only a success is stored, so a missing or unreadable file is looked for again at the
        // next load.
        Loaded()[key] = *made;
        return made;
    }
    return std::shared_ptr<void>();
}

Result<std::shared_ptr<ObjectTemplate>> ObjectTemplate::Parse(std::string path, std::string_view text)
{
    auto tree = Json::Parse(text);
    if (!tree)
        return Fail(tree.error());
    return FromTree(std::move(path), std::move(tree).value());
}

Result<std::shared_ptr<void>> Resources::MakeTemplate(std::string_view path, const std::string& text)
{
    auto made = ObjectTemplate::Parse(std::string(path), text);
    if (!made)
        return Fail(made.error());
    // The type is erased for the cache; TryLoad casts back to the same type that went into the
    // key.
    return std::shared_ptr<void>(std::move(made).value());
}

Result<std::shared_ptr<void>> Resources::MakeText(std::string_view path, const std::string& text)
{
    auto asset = std::make_shared<TextAsset>();
    asset->name = LastPart(path);
    asset->text = text;
    return std::shared_ptr<void>(std::move(asset));
}

void Resources::UnloadUnusedAssets()
{
    // A count of one means that the cache is the only owner.
    std::erase_if(Loaded(), [](const auto& entry) { return entry.second.use_count() == 1; });
}

void Resources::ResetForTests() { Loaded().clear(); }

SceneObject& ResolveTemplatePath(std::string_view path, const std::string& where)
{
    if (!g_instantiating)
        throw Json::JsonError("JSON " + where + ": a reference can only be read while a template is made live");
    Ref<SceneObject> found = path.empty() ? Ref<SceneObject>(g_instantiating) : g_instantiating->FindChild(path);
    if (!found)
        throw Json::JsonError(fmt::format("JSON {}: the template has no object '{}'", where, path));
    return *found;
}

Result<Ref<SceneObject>> TryInstantiate(const ObjectTemplate& original, SceneObject* parent)
{
    std::vector<Pending> pending;
    SceneObject* root = nullptr;
    SceneObject* outer = g_instantiating; // a component's field reader may make a template too
    Result<void> made = Ok();
    try {
        root = &SceneObject::Create(original.name());
        root->SetActive(false); // nothing wakes before the whole copy exists
        made = Build(original.tree(), *root, pending, "template");
        // The root is published only after Build succeeded, so paths resolve against a complete
        // tree.
        if (made) {
            g_instantiating = root;
            made = ApplyFields(pending);
        }
    } catch (const std::exception& e) {
        made = Fail(e.what());
    }
    // Reached after a failure as well, because exceptions were caught above; a nested call thus
    // hands the outer template its root back.
    g_instantiating = outer;
    if (!made) {
        if (root)
            SceneObject::DestroyImmediate(root);
        return Fail(fmt::format("Instantiate '{}': {}", original.path(), made.error()));
    }
    // The parent is set while the root is still inactive, so that components wake with the copy
    // already in its final place.
    if (parent)
        root->SetParent(parent);
    root->SetActive(original.tree().value("active", true));
    return Ref<SceneObject>(root);
}

SceneObject& Instantiate(const ObjectTemplate& original, SceneObject* parent)
{
    auto made = TryInstantiate(original, parent);
    if (!made)
        throw ResourceError(made.error());
    return **made;
}

} // namespace Engine
