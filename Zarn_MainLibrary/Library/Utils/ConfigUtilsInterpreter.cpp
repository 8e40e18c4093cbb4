// The row mapper's interpreter forms: rows mapped onto script records in a Lua domain.
#include <array>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include <fmt/format.h>

#include "Engine/Interpreter/BuiltinTypes.h"
#include "Engine/Interpreter/Domain.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "Zarn_MainLibrary/Library/Utils/ConfigUtils.h"

namespace Zarn {

using namespace Engine::Interpreter;

namespace {

struct ScriptRecordMetadata {
    // The class the entry was made for: a class of a domain that is gone may leave its
    // address to a new one.
    std::weak_ptr<const ScriptClass> owner;
    ObjectMetadata metadata;
    std::vector<std::string> names;
};

// Entries are added (or made again for a new class at a dead one's address), never removed;
// no lock (main thread only).
std::unordered_map<const ScriptClass*, ScriptRecordMetadata>& script_metadata()
{
    static std::unordered_map<const ScriptClass*, ScriptRecordMetadata> cache;
    return cache;
}

const ScriptClass& ScriptRecordClass(const Type* type, const std::string& what)
{
    const auto* script = dynamic_cast<const ScriptTypeObject*>(type);
    if (!script)
        throw InterpreterError(what + ": " + (type ? type->FullName() : std::string("none")) + " is not a script class");
    return script->Class();
}

// A mapped value as script code holds it: numbers, texts and booleans as themselves, arrays
// and lists as sequences, a date as { year, month, day, hour, minute, second }.
void PushField(lua_State* L, const Engine::Modules::FieldValue& value)
{
    std::visit(
        [L](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                lua_pushnil(L);
            } else if constexpr (std::is_same_v<V, Engine::Text::DateTime>) {
                lua_createtable(L, 0, 6);
                const std::pair<const char*, int> parts[] = {{"year", v.year},     {"month", v.month},
                                                             {"day", v.day},       {"hour", v.hour},
                                                             {"minute", v.minute}, {"second", v.second}};
                for (const auto& [key, part] : parts) {
                    lua_pushinteger(L, part);
                    lua_setfield(L, -2, key);
                }
            } else if constexpr (std::is_same_v<V, Engine::Modules::Instance>) {
                throw InterpreterError("A compiled hot-fix object has no script form");
            } else {
                StackTraits<V>::Push(L, v);
            }
        },
        value);
}

} // namespace

namespace {

// ToObject<T> of script code without the mapper's redirection.
ScriptObject RefuseScriptRecords(std::optional<std::vector<std::string>>)
{
    throw Engine::Modules::ModuleError("the compiled mapper maps compiled records only");
}

} // namespace

ScriptObject ConfigUtils::ToScriptObjectFromCells(const Type* type, std::optional<std::vector<std::string>> cells)
{
    return ToScriptObject(type, cells.value_or(std::vector<std::string>()));
}

const NativeType& ConfigUtils::InterpreterType()
{
    static const NativeType& type = NativeTypeBuilder<ConfigUtils>("Zarn.ConfigUtils")
                                        .Generic("ToObject", &RefuseScriptRecords)
                                        .Method("ToObject", &ToScriptObjectFromCells)
                                        .Register();
    return type;
}

namespace {
const bool registered = (ConfigUtils::InterpreterType(), true);
} // namespace

size_t ConfigUtils::ScriptRecordTypeCount() { return script_metadata().size(); }

void ConfigUtils::RegisterInterpreterRedirection(Domain& domain)
{
    appDomain = domain.weak_from_this();
    for (const auto& method : InterpreterType().Methods())
        if (method->Name() == "ToObject" && method->IsGenericMethodDefinition())
            domain.RegisterMethodRedirection(*method, &ILToObject);
}

StackPtr ConfigUtils::ILToObject(Interpreter& intp, StackPtr esp, EvaluationStack& mStack, const NativeMethod& method,
                                 bool)
{
    StackPtr ptr = EvaluationStack::Minus(esp, 1);
    std::vector<std::string> cells = mStack.Read<std::optional<std::vector<std::string>>>(ptr).value_or(std::vector<std::string>());
    mStack.Free(ptr);
    const Type* type = method.GenericArguments().empty() ? nullptr : method.GenericArguments()[0];
    const ScriptClass& record = ScriptRecordClass(type, method.FullName());
    return mStack.Push(ptr, ReadScriptRecord(intp.domain(), record, cells, false));
}

ScriptObject ConfigUtils::ToScriptObject(const Type* type, Row args)
{
    const ScriptClass& record = ScriptRecordClass(type, "Zarn.ConfigUtils.ToObject");
    auto domain = appDomain.lock();
    if (!domain)
        throw InterpreterError("Zarn.ConfigUtils.ToObject: no interpreter domain is registered to make " +
                               record.FullName());
    if (domain->GetScriptClass(record.FullName()).get() != &record)
        throw InterpreterError("Zarn.ConfigUtils.ToObject: " + record.FullName() +
                               " belongs to another domain than the registered one");
    return ReadScriptRecord(*domain, record, args, false);
}

ScriptObject ConfigUtils::ReadScriptRecord(Domain& domain, const ScriptClass& type, Row args, bool isEditor)
{
    auto& entry = script_metadata()[&type];
    if (entry.owner.lock().get() != &type) {
        entry = ScriptRecordMetadata{type.shared_from_this(), {}, {}};
        for (const ScriptField& field : type.Fields()) {
            entry.metadata.FieldInfo.push_back(Describe(field.typeName));
            entry.names.push_back(field.name);
        }
    }
    const auto& fields = entry.metadata.FieldInfo;

    ScriptObject record = domain.Instantiate(type.FullName());
    lua_State* L = domain.State();
    StackGuard guard(L);
    record->Push(L);
    int table = lua_gettop(L);
    for (size_t j = 0; j < fields.size(); ++j) {
        if (j >= args.size())
            throw std::out_of_range(fmt::format("ConfigUtils: {} has {} fields, the row only {} cells", type.FullName(),
                                                fields.size(), args.size()));
        const ObjectFieldMetadata& field = fields[j];
        if (field.IsLang) {
            std::array<std::any, 1> key{std::any(std::string(args[j]))};
            ScriptObject lang = domain.Instantiate(field.TypeName, key);
            StackTraits<std::string>::Push(L, entry.names[j]);
            StackTraits<ScriptObject>::Push(L, lang);
        } else {
            Engine::Modules::FieldValue value = ReadCell(field, args[j], isEditor);
            StackTraits<std::string>::Push(L, entry.names[j]);
            PushField(L, value);
        }
        lua_rawset(L, table);
    }
    return record;
}

} // namespace Zarn
