#include "Engine/Interpreter/JsonMapperRedirections.h"

#include "Engine/Interpreter/Domain.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "Engine/Json/JsonParse.h"

namespace Engine::Interpreter {
namespace {

// The compiled mapper's face to script code.
struct JsonMapper {};

// ToObject<T> of script code without the mapper's redirection.
ScriptObject RefuseScriptRecords(std::string_view)
{
    throw Modules::ModuleError("the compiled mapper maps compiled records only");
}

const NativeType& MapperType()
{
    static const NativeType& type =
        NativeTypeBuilder<JsonMapper>("Engine.Json.JsonMapper")
            .Generic("ToObject", &RefuseScriptRecords)
            .Register();
    return type;
}
const bool registered = (MapperType(), true);

void PushJson(lua_State* L, const Json::json& value)
{
    if (!lua_checkstack(L, 3))
        throw InterpreterError("The script stack is full");
    switch (value.type()) {
    case Json::json::value_t::null:
        lua_pushnil(L);
        break;
    case Json::json::value_t::boolean:
        lua_pushboolean(L, value.get<bool>());
        break;
    case Json::json::value_t::number_integer:
        lua_pushinteger(L, value.get<int64_t>());
        break;
    case Json::json::value_t::number_unsigned:
        if (value.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
            lua_pushinteger(L, static_cast<lua_Integer>(value.get<uint64_t>()));
        else
            lua_pushnumber(L, static_cast<lua_Number>(value.get<uint64_t>()));
        break;
    case Json::json::value_t::number_float:
        lua_pushnumber(L, value.get<double>());
        break;
    case Json::json::value_t::string:
        StackTraits<std::string>::Push(L, value.get_ref<const std::string&>());
        break;
    case Json::json::value_t::array: {
        lua_createtable(L, static_cast<int>(value.size()), 0);
        lua_Integer i = 0;
        for (const auto& item : value) {
            PushJson(L, item);
            lua_rawseti(L, -2, ++i);
        }
        break;
    }
    case Json::json::value_t::object:
        lua_createtable(L, 0, static_cast<int>(value.size()));
        for (const auto& [key, item] : value.items()) {
            StackTraits<std::string>::Push(L, key);
            PushJson(L, item);
            lua_rawset(L, -3);
        }
        break;
    default:
        throw Json::JsonError("JSON value of an unknown kind");
    }
}

StackPtr ToObject(Interpreter&, StackPtr esp, EvaluationStack& stack, const NativeMethod& method, bool)
{
    lua_State* L = stack.State();
    StackPtr slot = EvaluationStack::Minus(esp, 1);
    // The mapper raises its errors to the script code that called it.
    auto parsed = Json::Parse(stack.Read<std::string_view>(slot));
    if (!parsed)
        throw Json::JsonError(parsed.error());
    Json::json tree = std::move(parsed).value();
    if (!tree.is_object())
        throw Json::JsonError("JSON text for a record is not an object");
    stack.Free(slot);
    const auto* script = method.GenericArguments().empty()
                             ? nullptr
                             : dynamic_cast<const ScriptTypeObject*>(method.GenericArguments()[0]);
    if (!script)
        throw InterpreterError(method.FullName() + ": the compiled mapper maps compiled records only");
    ScriptObject record = script->Class().Instantiate();
    StackPtr top = stack.Push(slot, record);
    for (const auto& [key, item] : tree.items()) {
        StackTraits<std::string>::Push(L, key);
        PushJson(L, item);
        lua_rawset(L, slot);
    }
    return top;
}

} // namespace

void RegisterJsonMapperRedirections(Domain& domain)
{
    domain.RegisterMethodRedirection(*MapperType().GetMethod("ToObject"), &ToObject);
}

} // namespace Engine::Interpreter
