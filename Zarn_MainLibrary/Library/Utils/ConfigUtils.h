#pragma once
// The row mapper: one row of a configuration table, as its cell texts, becomes a new record.
// Cell j fills the record's j-th field (declaration order, static fields too), read by the
// field's type name. A record is a C++ class whose ZARN_RECORD lists its fields, or a hot-fix
// record type found through the host. The field list of a record type is reflected once for
// the process. The mapper catches nothing: a row with fewer cells than fields throws
// std::out_of_range, a cell that does not read throws FormatError or std::overflow_error, and
// no record is returned.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Engine/Interpreter/Redirection.h"
#include "Engine/Modules/TypeRegistry.h"
#include "Engine/Text/CultureParse.h"

namespace Engine::Interpreter {
class NativeType;
class ScriptClass;
class ScriptInstance;
class Type;
} // namespace Engine::Interpreter

namespace Zarn {

struct ObjectFieldMetadata {
    const Engine::Modules::FieldInfo* FieldInfo = nullptr;
    bool IsArray = false;
    bool IsListArray = false;
    bool IsListListArray = false;
    // The simple name of the field's type; for a Lang field its full name.
    std::string TypeName;
    bool IsLang = false;

    // What the type name reads the cell as, chosen once with the rest.
    enum class Reader : uint8_t {
        None, Byte, Int16, Int32, Int64, Single, Double, Boolean, String, DateTime,
        ByteArray, Int16Array, Int32Array, Int64Array, SingleArray, DoubleArray, BooleanArray, StringArray,
        ListArray, ListListArray, Lang,
    };
    Reader reader = Reader::None;
    // The field's C++ type is the one the reader gives, so the cell is read into the field in
    // place; otherwise the value goes through the field's setter.
    bool inPlace = false;
};

struct ObjectMetadata {
    std::vector<ObjectFieldMetadata> FieldInfo;
};

// The cells of one row: texts, or views of texts that outlive the mapping (the columns of a
// query's current row), so that nothing is copied before a field needs it.
class Row {
public:
    Row(std::span<const std::string> cells) : strings_(cells), size_(cells.size()) {}
    Row(const std::vector<std::string>& cells) : Row(std::span<const std::string>(cells)) {}
    Row(std::span<const std::string_view> cells) : views_(cells), size_(cells.size()), isView_(true) {}
    Row(const std::vector<std::string_view>& cells) : Row(std::span<const std::string_view>(cells)) {}

    size_t size() const { return size_; }
    std::string_view operator[](size_t i) const { return isView_ ? views_[i] : std::string_view(strings_[i]); }

private:
    std::span<const std::string> strings_;
    std::span<const std::string_view> views_;
    size_t size_ = 0;
    bool isView_ = false;
};

class ConfigUtils {
public:
    using Row = Zarn::Row;

    ConfigUtils() = default;

    template <class T>
    static T ToObject(Row args)
    {
        return ReadRecord<T>(args, false);
    }
    template <class T>
    static T ToObjectWithEditor(Row args)
    {
        return ReadRecord<T>(args, true);
    }
    // A hot-fix record type (from ILRMgr.GetAssemblyType); none throws std::invalid_argument.
    static Engine::Modules::Instance ToObject(const Engine::Modules::TypeInfo* type, Row args);

    // The hot-fix type of a full name, or none: how a Lang field finds the class it makes from
    // its cell. The hot-fix host sets it; without one, a Lang cell does not read.
    using TypeResolver = std::function<const Engine::Modules::TypeInfo*(std::string_view fullName)>;
    static void SetTypeResolver(TypeResolver resolver) { typeResolver_ = std::move(resolver); }

    template <class T>
    static T GetValue(std::string_view str);
    static int32_t GetValue_int(std::string_view str) { return GetValue<int32_t>(str); }

    // An empty text gives an empty array; otherwise one element per part between separators,
    // empty parts kept (an empty part of a numeric or boolean array does not read).
    template <class T>
    static std::vector<T> GetArray(std::string_view str, char separator = split_default);
    static std::vector<uint8_t> GetArray_byte(std::string_view str, char separator = split_default) { return GetArray<uint8_t>(str, separator); }
    static std::vector<int16_t> GetArray_short(std::string_view str, char separator = split_default) { return GetArray<int16_t>(str, separator); }
    static std::vector<int32_t> GetArray_int(std::string_view str, char separator = split_default) { return GetArray<int32_t>(str, separator); }
    static std::vector<int64_t> GetArray_long(std::string_view str, char separator = split_default) { return GetArray<int64_t>(str, separator); }
    static std::vector<float> GetArray_float(std::string_view str, char separator = split_default) { return GetArray<float>(str, separator); }
    static std::vector<double> GetArray_double(std::string_view str, char separator = split_default) { return GetArray<double>(str, separator); }
    static std::vector<bool> GetArray_bool(std::string_view str, char separator = split_default) { return GetArray<bool>(str, separator); }
    static std::vector<std::string> GetArray_string(std::string_view str, char separator = split_default) { return GetArray<std::string>(str, separator); }
    // "1_2;3_4" gives [[1, 2], [3, 4]].
    static std::vector<std::vector<int32_t>> GetListArray(std::string_view str);
    // "1_2;3#4_5" gives [[[1, 2], [3]], [[4, 5]]].
    static std::vector<std::vector<std::vector<int32_t>>> GetListListArray(std::string_view str);

    // Tests: how many record types have been reflected.
    static size_t ReflectedTypeCount();

    // Script code in an interpreter domain maps rows onto script records, classes that list
    // their fields in order (Row.fields = { "id:Int32", "title:Game.Lang" }) with the type
    // names above; a Lang field's class is made with the cell:
    //     ConfigUtils.ToObject[Row](cells)   once RegisterInterpreterRedirection ran for the domain
    //     ConfigUtils.ToObject(Row, cells)   through the domain it last ran for
    static void RegisterInterpreterRedirection(Engine::Interpreter::Domain& domain);
    // How script code sees the mapper: "Zarn.ConfigUtils".
    static const Engine::Interpreter::NativeType& InterpreterType();
    // Script calls of ToObject<T>: the text array below the top (nil is no cells), mapped onto a
    // new instance of the script class T, which takes the array's slot.
    static Engine::Interpreter::StackPtr ILToObject(Engine::Interpreter::Interpreter& intp,
                                                    Engine::Interpreter::StackPtr esp,
                                                    Engine::Interpreter::EvaluationStack& mStack,
                                                    const Engine::Interpreter::NativeMethod& method, bool isNewObj);

private:
    static constexpr char split_default = ';';
    static constexpr char split_item = '_';
    static constexpr char split_item_multi = '#';

    template <class T>
    static T ReadRecord(Row args, bool isEditor)
    {
        T record{};
        ReadValue(Engine::Modules::RecordType<T>(), &record, args, isEditor);
        return record;
    }
    static void ReadValue(const Engine::Modules::TypeInfo& type, void* record, Row args, bool isEditor);
    static const ObjectMetadata& Metadata(const Engine::Modules::TypeInfo& type);
    // The metadata of one field from its type's full name (FieldInfo left empty).
    static ObjectFieldMetadata Describe(const std::string& typeName);

    // ToObject(type, cells) of script code: through appDomain.
    static std::shared_ptr<Engine::Interpreter::ScriptInstance> ToScriptObject(const Engine::Interpreter::Type* type,
                                                                               Row args);
    static std::shared_ptr<Engine::Interpreter::ScriptInstance> ToScriptObjectFromCells(
        const Engine::Interpreter::Type* type, std::optional<std::vector<std::string>> cells);
    static std::shared_ptr<Engine::Interpreter::ScriptInstance> ReadScriptRecord(
        Engine::Interpreter::Domain& domain, const Engine::Interpreter::ScriptClass& type, Row args, bool isEditor);
    static size_t ScriptRecordTypeCount();

    static inline std::weak_ptr<Engine::Interpreter::Domain> appDomain;
    static inline TypeResolver typeResolver_;
    static Engine::Modules::FieldValue ReadCell(const ObjectFieldMetadata& field, std::string_view cell, bool isEditor);
};

template <class T>
T ConfigUtils::GetValue(std::string_view str)
{
    using namespace Engine::Text;
    if constexpr (std::is_same_v<T, std::string>)
        return std::string(str);
    else if constexpr (std::is_same_v<T, bool>)
        return ParseCultureBoolean(str);
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(ParseCultureInteger(str, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    else if constexpr (std::is_same_v<T, float>)
        return ParseCultureSingle(str);
    else if constexpr (std::is_same_v<T, double>)
        return ParseCultureDouble(str);
    else if constexpr (std::is_same_v<T, DateTime>)
        return ParseCultureDateTime(str);
    else
        static_assert(sizeof(T) == 0, "no text conversion to this type");
}

namespace Internal {

// Calls `part` with each part of a non-empty text between separators, empty parts too. Cell
// parts are a few characters long, so a plain scan finds the separators.
template <class F>
void ForEachPart(std::string_view str, char separator, F&& part)
{
    size_t start = 0;
    for (size_t i = 0; i < str.size(); ++i)
        if (str[i] == separator) {
            part(str.substr(start, i - start));
            start = i + 1;
        }
    part(str.substr(start));
}

inline size_t CountParts(std::string_view str, char separator)
{
    size_t parts = 1;
    for (char c : str)
        parts += c == separator;
    return parts;
}

// Writes the integer of each part of a non-empty text to `out`, in order. The digits of a part
// are summed up as the text is split, so a part of plain digits in range reads in the same
// pass; any other part (a sign, white space, too many digits, no digits) reads by `read`.
template <class T, class F>
void ReadIntegerParts(std::string_view str, char separator, T* out, F&& read)
{
    size_t start = 0;
    uint64_t value = 0;
    bool plain = true;
    for (size_t i = 0;; ++i) {
        if (i == str.size() || str[i] == separator) {
            size_t length = i - start;
            bool fits = plain && length > 0 && length <= 18 && value <= uint64_t(std::numeric_limits<T>::max());
            *out++ = fits ? static_cast<T>(value) : read(str.substr(start, length));
            if (i == str.size())
                return;
            start = i + 1;
            value = 0;
            plain = true;
        } else {
            unsigned digit = static_cast<unsigned char>(str[i]) - unsigned('0');
            plain = plain && digit <= 9;
            value = value * 10 + digit;   // meaningless, and unread, once the part is not plain
        }
    }
}

} // namespace Internal

template <class T>
std::vector<T> ConfigUtils::GetArray(std::string_view str, char separator)
{
    if (str.empty())
        return {};
    std::vector<T> out(Internal::CountParts(str, separator));
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        Internal::ReadIntegerParts(str, separator, out.data(), GetValue<T>);
    } else {
        size_t i = 0;
        Internal::ForEachPart(str, separator, [&](std::string_view part) { out[i++] = GetValue<T>(part); });
    }
    return out;
}

} // namespace Zarn
