/*
 * Fills record objects from rows of text cells, one cell for each field in the order of the type's
 * field list. ToObject creates the record and ReadValue fills it, following a plan that Metadata
 * builds once for each type and then caches. The plan gives each field a reader; WithType turns
 * the reader into a C++ type, and that type selects the parser in Read. The result goes straight
 * into the field's memory where the types agree, and otherwise through ReadCell and the field's
 * own setter.
 */
#include "Zarn_MainLibrary/Library/Utils/ConfigUtils.h"

#include <stdexcept>
#include <type_traits>
#include <typeinfo>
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
    // Created on first use, so it is ready even for a call made during static initialization. An
    // unordered_map keeps references to its elements valid when it grows, which the reference
    // returned by Metadata depends on.
    static std::unordered_map<const TypeInfo*, ObjectMetadata> cache;
    return cache;
}

// Matches a simple type name exactly, including case. Lang and the nested lists are not in the
// table, since Describe settles them before asking. An unlisted name is no error here: it gives
// None, and ReadCell then yields an empty value.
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

// Calls `read` with std::type_identity of the C++ type a reader gives; false, without calling
// it, for the readers that give none of their own (Lang, None).
template <class F>
bool WithType(Reader reader, F&& read)
{
    using std::type_identity, std::vector;
    // The type named in each case both selects the parser and decides whether a field can be
    // written in place. A new reader needs a case here as well as a way for Describe to choose it.
    switch (reader) {
    case Reader::Byte: read(type_identity<uint8_t>{}); return true;
    case Reader::Int16: read(type_identity<int16_t>{}); return true;
    case Reader::Int32: read(type_identity<int32_t>{}); return true;
    case Reader::Int64: read(type_identity<int64_t>{}); return true;
    case Reader::Single: read(type_identity<float>{}); return true;
    case Reader::Double: read(type_identity<double>{}); return true;
    case Reader::Boolean: read(type_identity<bool>{}); return true;
    case Reader::String: read(type_identity<std::string>{}); return true;
    case Reader::DateTime: read(type_identity<Engine::Text::DateTime>{}); return true;
    case Reader::ByteArray: read(type_identity<vector<uint8_t>>{}); return true;
    case Reader::Int16Array: read(type_identity<vector<int16_t>>{}); return true;
    case Reader::Int32Array: read(type_identity<vector<int32_t>>{}); return true;
    case Reader::Int64Array: read(type_identity<vector<int64_t>>{}); return true;
    case Reader::SingleArray: read(type_identity<vector<float>>{}); return true;
    case Reader::DoubleArray: read(type_identity<vector<double>>{}); return true;
    case Reader::BooleanArray: read(type_identity<vector<bool>>{}); return true;
    case Reader::StringArray: read(type_identity<vector<std::string>>{}); return true;
    case Reader::ListArray: read(type_identity<vector<vector<int32_t>>>{}); return true;
    case Reader::ListListArray: read(type_identity<vector<vector<vector<int32_t>>>>{}); return true;
    case Reader::Lang:
    case Reader::None: break;
    }
    return false;
}

// Lets Read tell arrays from single values.
template <class T>
constexpr bool IsVector = false;
template <class E>
constexpr bool IsVector<std::vector<E>> = true;

// The cell as the reader of type T reads it.
template <class T>
T Read(std::string_view cell)
{
    // The two nested forms must come before the general vector test, which would match them as
    // well and ask GetArray for elements that are themselves vectors.
    if constexpr (std::is_same_v<T, std::vector<std::vector<std::vector<int32_t>>>>)
        return ConfigUtils::GetListListArray(cell);
    else if constexpr (std::is_same_v<T, std::vector<std::vector<int32_t>>>)
        return ConfigUtils::GetListArray(cell);
    else if constexpr (IsVector<T>)
        return ConfigUtils::GetArray<typename T::value_type>(cell);
    else
        return ConfigUtils::GetValue<T>(cell);
}

} // namespace

// Chooses the reader from a field's type name. The nested lists are compared with the whole name,
// the rest with the part after the last dot: "System.Int32[]" becomes "Int32[]" and gets
// Int32Array.
ObjectFieldMetadata ConfigUtils::Describe(const std::string& full)
{
    ObjectFieldMetadata f;
    auto dot = full.rfind('.');
    std::string simple = dot == std::string::npos ? full : full.substr(dot + 1);
    f.IsListListArray = full == "List<List<Int32[]>>";
    f.IsListArray = full == "List<Int32[]>";
    f.IsArray = simple.ends_with("[]");
    f.IsLang = simple == "Lang";
    // Lang keeps its full name because ReadCell passes it to the type resolver; the table needs
    // only the simple name.
    f.TypeName = f.IsLang ? full : simple;
    f.reader = f.IsListListArray ? Reader::ListListArray
               : f.IsListArray   ? Reader::ListArray
               : f.IsLang        ? Reader::Lang
                                 : ReaderOf(f.TypeName);
    return f;
}

// Returns the cached plan for a type, building it at the first request. The key is the
// descriptor's address and the plan points into its field list, so descriptors must stay alive and
// their field lists unchanged once they have been used here.
const ObjectMetadata& ConfigUtils::Metadata(const TypeInfo& type)
{
    auto& cache = object_metadata();
    auto it = cache.find(&type);
    if (it == cache.end()) {
        ObjectMetadata metadata;
        for (const auto& field : type.fields) {
            ObjectFieldMetadata& f = metadata.FieldInfo.emplace_back(Describe(field.typeName));
            f.FieldInfo = &field;
            // A field counts as in place only if it exposes an address and its C++ type is exactly
            // the one the reader yields. For Lang and None the lambda does not run, so those
            // fields go through the setter.
            WithType(f.reader, [&]<class T>(std::type_identity<T>) {
                f.inPlace = field.address && field.cppType && *field.cppType == typeid(T);
            });
        }
        // Stored only when complete, so an exception during the build leaves no partial plan
        // behind.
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
    // If a cell cannot be read, the exception passes through and the caller receives no record.
    ReadValue(*type, record.object.get(), args, false);
    return record;
}

// Writes cell j into field j and ignores surplus cells. A short row throws only when the first
// missing cell is reached: with 5 fields and 3 cells, three fields are already written by then.
void ConfigUtils::ReadValue(const TypeInfo& type, void* record, Row args, bool isEditor)
{
    const ObjectMetadata& metadata = Metadata(type);
    const size_t count = metadata.FieldInfo.size();
    for (size_t j = 0; j < count; ++j) {
        if (j >= args.size())
            throw std::out_of_range(fmt::format("ConfigUtils: {} has {} fields, the row only {} cells", type.fullName,
                count, args.size()));
        const ObjectFieldMetadata& field = metadata.FieldInfo[j];
        const std::string_view cell = args[j];
        // The cast is valid only because Metadata compared the field's type with T; without that
        // match the write would be undefined behaviour.
        if (field.inPlace)
            WithType(field.reader, [&]<class T>(std::type_identity<T>) {
                *static_cast<T*>(field.FieldInfo->Address(record)) = Read<T>(cell);
            });
        else
            field.FieldInfo->Set(record, ReadCell(field, cell, isEditor));
    }
}

// Produces the value for a field that cannot be written in place. Lang is handled first because
// WithType has no C++ type for it.
FieldValue ConfigUtils::ReadCell(const ObjectFieldMetadata& field, std::string_view cell, bool isEditor)
{
    if (field.reader == Reader::Lang) {
        // In editor mode a Lang cell is logged and left empty, and the remaining cells of the row
        // are still read.
        if (isEditor) {
            CLog::Error("Not Editor");
            return {};
        }
        TypeResolver resolve = typeResolver_;
        // Having no resolver and having one that does not know the name end alike, in the
        // exception below.
        const TypeInfo* lang = resolve ? resolve(field.TypeName) : nullptr;
        if (!lang)
            throw std::invalid_argument("ConfigUtils: the hot-fix code has no type " + field.TypeName);
        // The cell's text becomes the one constructor argument of the Lang object, as a string of
        // its own rather than a view into the row.
        const Engine::Modules::Value key[] = {Engine::Modules::Value(std::string(cell))};
        return lang->CreateInstance(key);
    }
    FieldValue value;
    WithType(field.reader, [&]<class T>(std::type_identity<T>) { value = Read<T>(cell); });
    return value;   // none for a type the table does not name: the zero value
}

// Items and groups split as GetArray<string> splits them, without copying the parts.
std::vector<std::vector<int32_t>> ConfigUtils::GetListArray(std::string_view str)
{
    std::vector<std::vector<int32_t>> list;
    // An empty cell means no items, so it returns before any splitting.
    if (str.empty())
        return list;
    // Counting first costs an extra pass over the text but spares the list from growing step by
    // step.
    list.reserve(Internal::CountParts(str, split_default));
    // Two separators are at work: split_default parts the items, and split_item parts the numbers
    // inside each.
    Internal::ForEachPart(str, split_default, [&](std::string_view item) { list.push_back(GetArray<int32_t>(item, split_item)); });
    return list;
}

// Adds one level above GetListArray: split_item_multi parts the groups, and each group is then
// parsed like a whole cell of the simpler form. A group that arrives empty becomes an empty list
// and so keeps its place among the others.
std::vector<std::vector<std::vector<int32_t>>> ConfigUtils::GetListListArray(std::string_view str)
{
    std::vector<std::vector<std::vector<int32_t>>> lists;
    if (str.empty())
        return lists;
    Internal::ForEachPart(str, split_item_multi, [&](std::string_view group) { lists.push_back(GetListArray(group)); });
    return lists;
}

} // namespace Zarn
