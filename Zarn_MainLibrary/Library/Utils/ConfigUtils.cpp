#include "Zarn_MainLibrary/Library/Utils/ConfigUtils.h"

#include <stdexcept>
#include <unordered_map>

#include <fmt/format.h>

#include "Zarn_MainLibrary/Library/Utils/CLog.h"

namespace Zarn {

namespace {

using Engine::Modules::FieldValue;
using Engine::Modules::TypeInfo;
using Reader = ObjectFieldMetadata::Reader;

// Entries are added and never removed; the map takes no lock (main thread only).
std::unordered_map<const TypeInfo*, ObjectMetadata>& object_metadata()
{
    static std::unordered_map<const TypeInfo*, ObjectMetadata> cache;
    return cache;
}

Reader ReaderOf(std::string_view name)
{
    struct Entry {
        std::string_view name;
        Reader reader;
    };
    static constexpr Entry table[] = {
        {"Byte", Reader::Byte}, {"Int16", Reader::Int16}, {"Int32", Reader::Int32}, {"Int64", Reader::Int64},
        {"Single", Reader::Single}, {"Double", Reader::Double}, {"Boolean", Reader::Boolean},
        {"String", Reader::String}, {"DateTime", Reader::DateTime}, {"Byte[]", Reader::ByteArray},
        {"Int16[]", Reader::Int16Array}, {"Int32[]", Reader::Int32Array}, {"Int64[]", Reader::Int64Array},
        {"Single[]", Reader::SingleArray}, {"Double[]", Reader::DoubleArray}, {"Boolean[]", Reader::BooleanArray},
        {"String[]", Reader::StringArray},
    };
    for (const Entry& e : table)
        if (e.name == name)
            return e.reader;
    return Reader::None;
}

} // namespace

ObjectFieldMetadata ConfigUtils::Describe(const std::string& full)
{
    ObjectFieldMetadata f;
    auto dot = full.rfind('.');
    std::string simple = dot == std::string::npos ? full : full.substr(dot + 1);
    f.IsListListArray = full == "List<List<Int32[]>>";
    f.IsListArray = full == "List<Int32[]>";
    f.IsArray = simple.ends_with("[]");
    f.IsLang = simple == "Lang";
    f.TypeName = f.IsLang ? full : simple;
    f.reader = f.IsListListArray ? Reader::ListListArray
               : f.IsListArray   ? Reader::ListArray
               : f.IsLang        ? Reader::Lang
                                 : ReaderOf(f.TypeName);
    return f;
}

const ObjectMetadata& ConfigUtils::Metadata(const TypeInfo& type)
{
    auto& cache = object_metadata();
    auto it = cache.find(&type);
    if (it == cache.end()) {
        ObjectMetadata metadata;
        for (const auto& field : type.fields) {
            metadata.FieldInfo.push_back(Describe(field.typeName));
            metadata.FieldInfo.back().FieldInfo = &field;
        }
        it = cache.emplace(&type, std::move(metadata)).first;
    }
    return it->second;
}

size_t ConfigUtils::ReflectedTypeCount() { return object_metadata().size() + ScriptRecordTypeCount(); }

Engine::Modules::Instance ConfigUtils::ToObject(const TypeInfo* type, Row args)
{
    if (!type)
        throw std::invalid_argument("ConfigUtils.ToObject: no record type");
    Engine::Modules::Instance record = type->CreateInstance();
    ReadValue(*type, record.object.get(), args, false);
    return record;
}

void ConfigUtils::ReadValue(const TypeInfo& type, void* record, Row args, bool isEditor)
{
    const ObjectMetadata& metadata = Metadata(type);
    const size_t count = metadata.FieldInfo.size();
    for (size_t j = 0; j < count; ++j) {
        if (j >= args.size())
            throw std::out_of_range(fmt::format("ConfigUtils: {} has {} fields, the row only {} cells", type.fullName,
                count, args.size()));
        const ObjectFieldMetadata& field = metadata.FieldInfo[j];
        field.FieldInfo->Set(record, ReadCell(field, args[j], isEditor));
    }
}

FieldValue ConfigUtils::ReadCell(const ObjectFieldMetadata& field, std::string_view cell, bool isEditor)
{
    switch (field.reader) {
    case Reader::ListListArray: return GetListListArray(cell);
    case Reader::ListArray: return GetListArray(cell);
    case Reader::Lang: {
        if (isEditor) {
            CLog::Error("Not Editor");
            return {};
        }
        TypeResolver resolve = typeResolver_;
        const TypeInfo* lang = resolve ? resolve(field.TypeName) : nullptr;
        if (!lang)
            throw std::invalid_argument("ConfigUtils: the hot-fix code has no type " + field.TypeName);
        const Engine::Modules::Value key[] = {Engine::Modules::Value(std::string(cell))};
        return lang->CreateInstance(key);
    }
    case Reader::Byte: return GetValue<uint8_t>(cell);
    case Reader::Int16: return GetValue<int16_t>(cell);
    case Reader::Int32: return GetValue<int32_t>(cell);
    case Reader::Int64: return GetValue<int64_t>(cell);
    case Reader::Single: return GetValue<float>(cell);
    case Reader::Double: return GetValue<double>(cell);
    case Reader::Boolean: return GetValue<bool>(cell);
    case Reader::String: return std::string(cell);
    case Reader::DateTime: return GetValue<Engine::Text::DateTime>(cell);
    case Reader::ByteArray: return GetArray<uint8_t>(cell);
    case Reader::Int16Array: return GetArray<int16_t>(cell);
    case Reader::Int32Array: return GetArray<int32_t>(cell);
    case Reader::Int64Array: return GetArray<int64_t>(cell);
    case Reader::SingleArray: return GetArray<float>(cell);
    case Reader::DoubleArray: return GetArray<double>(cell);
    case Reader::BooleanArray: return GetArray<bool>(cell);
    case Reader::StringArray: return GetArray<std::string>(cell);
    case Reader::None: break;
    }
    return {};   // a type the table does not name: the zero value
}

// Items and groups split as GetArray<string> splits them, without copying the parts.
std::vector<std::vector<int32_t>> ConfigUtils::GetListArray(std::string_view str)
{
    std::vector<std::vector<int32_t>> list;
    if (str.empty())
        return list;
    list.reserve(Internal::CountParts(str, split_default));
    Internal::ForEachPart(str, split_default, [&](std::string_view item) { list.push_back(GetArray<int32_t>(item, split_item)); });
    return list;
}

std::vector<std::vector<std::vector<int32_t>>> ConfigUtils::GetListListArray(std::string_view str)
{
    std::vector<std::vector<std::vector<int32_t>>> lists;
    if (str.empty())
        return lists;
    Internal::ForEachPart(str, split_item_multi, [&](std::string_view group) { lists.push_back(GetListArray(group)); });
    return lists;
}

} // namespace Zarn
