/*
 * Keeps typed preferences in a map and turns it to and from a versioned JSON file. A store loads
 * its file once, on construction; from then on setters and deletions touch only the map and mark
 * it dirty. Save writes the whole map, and Flush does so only when it is dirty. PlayerPrefs opens
 * one such store on first use, hooks its Flush into the Quit phase, and logs failures instead of
 * returning them.
 */
#include "Engine/Platform/PlayerPrefs.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

#include "Engine/Device.h"
#include "Engine/IO/AtomicFile.h"
#include "Engine/IO/FileReader.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Core/FrameHooks.h"
#include "Engine/Core/Log.h"
#include "Engine/Text/NumberFormat.h"

namespace Engine {
namespace {

using nlohmann::json;

// ParseText accepts this number only, so raising it makes Load set every existing file aside as
// unreadable.
constexpr int kFormatVersion = 1;

json FloatToJson(float value)
{
    // JSON has no NaN or infinities; keep them as their texts.
    if (std::isfinite(value))
        return value;
    // NaN is tested first because each comparison with it is false: it would otherwise come out as
    // "-Infinity".
    return std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
}

// A float is a number within float range, or one of the texts FloatToJson writes.
Result<float> FloatFromJson(const json& j, const std::string& where)
{
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        if (text == "NaN")
            return NAN;
        if (text == "Infinity")
            return INFINITY;
        if (text == "-Infinity")
            return -INFINITY;
        return Fail("the value of " + where + " is not a float: " + text);
    }
    float value = 0;
    Json::ReadValue(j, value, where);
    return value;
}

// The value under the key when it has the type asked for; a value of another type reads as absent.
template <class T, class Map>
T ValueOr(const Map& values, std::string_view key, T defaultValue)
{
    // The match is on the exact type, with no conversion: after SetInt(key, 3), GetFloat(key, 1)
    // gives 1, not 3.
    auto it = values.find(key);
    if (it != values.end())
        if (auto* v = std::get_if<T>(&it->second))
            return *v;
    return defaultValue;
}

void LogIfFailed(const Status& saved)
{
    if (!saved)
        Log::Error(saved.error());
}

} // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void PreferenceStore::Load()
{
    if (file_.empty())
        return;
    std::error_code ec;
    // With an error code the check does not throw; a path that cannot be examined counts as having
    // no file.
    if (!std::filesystem::exists(file_, ec))
        return;
    auto text = IO::ReadFile(file_);
    auto loaded = text ? ParseText(*text) : Fail(text.error());
    if (loaded) {
        // Assigned directly rather than through Put, so a store just loaded is not dirty and Flush
        // does not rewrite its file.
        values_ = std::move(loaded).value();
        return;
    }
    // Keep the unreadable file for inspection instead of overwriting it with the next save.
    std::filesystem::path aside = file_;
    // Appends to the name as it stands: prefs.json becomes prefs.json.corrupt in the same folder.
    aside += ".corrupt";
    std::filesystem::rename(file_, aside, ec);
    Log::Error("PlayerPrefs: cannot read '" + file_.string() + "' (" + loaded.error() +
               "); starting empty, the file is kept as '" + aside.string() + "'");
}

Result<PreferenceStore::Values> PreferenceStore::ParseText(std::string_view text)
{
    auto doc = Json::Parse(text);
    if (!doc)
        return Fail(doc.error());
    return Json::ReadOrFail("", [&]() -> Result<Values> {
        if (!doc->is_object() || !doc->contains("version") || Json::Require<int64_t>(*doc, "version") != kFormatVersion)
            return Fail("not a preference file of this version");
        // Filled on the side and returned whole, so one bad entry rejects the file and no partial
        // set reaches values_.
        Values loaded;
        for (const auto& [key, entry] : Json::ObjectMember(*doc, "entries").items()) {
            const std::string where = Json::PathOf("entries", key);
            const auto type = Json::Require<std::string>(entry, "type", where);
            const json& v = Json::Member(entry, "value", where);
            if (type == "string") {
                loaded[key] = Json::Require<std::string>(entry, "value", where);
            } else if (type == "int") {
                loaded[key] = Json::Require<int32_t>(entry, "value", where);
            } else if (type == "float") {
                auto value = FloatFromJson(v, where + ".value");
                if (!value)
                    return Fail(value.error());
                loaded[key] = *value;
            } else {
                return Fail("unknown value type '" + type + "' of key '" + key + "'");
            }
        }
        return loaded;
    });
}

// The lookup by view comes first, so a std::string key is built only for a new entry. Assigning
// replaces the type along with the value, and even an equal value marks the store dirty.
void PreferenceStore::Put(std::string_view key, Value value)
{
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    dirty_ = true;
}

void PreferenceStore::SetString(std::string_view key, std::string value) { Put(key, std::move(value)); }

void PreferenceStore::SetInt(std::string_view key, int32_t value) { Put(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) { Put(key, value); }

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    // The default becomes a std::string because ValueOr takes its T from it, and T has to be one
    // of the variant's types.
    return ValueOr(values_, key, std::string(defaultValue));
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const
{
    return ValueOr(values_, key, defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const
{
    return ValueOr(values_, key, defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::DeleteKey(std::string_view key)
{
    auto it = values_.find(key);
    if (it == values_.end())
        return;
    values_.erase(it);
    dirty_ = true;
}

void PreferenceStore::DeleteAll()
{
    // Must come before the clear; deleting from an empty store changes nothing and asks for no
    // write.
    if (!values_.empty())
        dirty_ = true;
    values_.clear();
}

Status PreferenceStore::Save()
{
    // A memory-only store has nothing to write, yet it reports success and counts as saved.
    if (file_.empty()) {
        dirty_ = false;
        return Ok();
    }
    json entries = json::object();
    // The type is stored beside the value because a JSON number alone does not tell an integer 1
    // from a float 1; ParseText chooses the variant's member by this tag.
    for (const auto& [key, value] : values_) {
        if (auto* s = std::get_if<std::string>(&value))
            entries[key] = {{"type", "string"}, {"value", *s}};
        else if (auto* i = std::get_if<int32_t>(&value))
            entries[key] = {{"type", "int"}, {"value", *i}};
        else
            entries[key] = {{"type", "float"}, {"value", FloatToJson(std::get<float>(value))}};
    }
    json doc = {{"version", kFormatVersion}, {"entries", std::move(entries)}};
    // A value that is not valid UTF-8 gets U+FFFD in its place rather than failing the save.
    auto written = IO::WriteFileAtomic(file_, doc.dump(1, '\t', false, json::error_handler_t::replace),
                                       IO::MissingFolders::Create);
    if (!written)
        return Fail("PlayerPrefs: cannot save (" + written.error() + ")");
    // Reached only after a successful write. Clearing the flag earlier would make Flush skip
    // changes that a failed save left behind.
    dirty_ = false;
    return Ok();
}

Status PreferenceStore::Flush() { return dirty_ ? Save() : Ok(); }

PlayerPrefs::State::State(FrameHooks& frame) : flush(frame.Add(FramePhase::Quit, [] { PlayerPrefs::Flush(); })) {}

PreferenceStore& PlayerPrefs::Store()
{
    // A reference to the owning pointer, so the store made here is the one later calls find, until
    // ResetForTests empties it.
    auto& store = Instance();
    if (!store)
        store = std::make_unique<PreferenceStore>(Device::Profile().preferencesFile);
    return *store;
}

void PlayerPrefs::Save() { LogIfFailed(Store().Save()); }

void PlayerPrefs::Flush()
{
    // Asks Instance rather than Store, which would open and load a store at quit just to find
    // nothing to save.
    if (auto& store = Instance())
        LogIfFailed(store->Flush());
}

void PlayerPrefs::ResetForTests() { Instance().reset(); }

} // namespace Engine
