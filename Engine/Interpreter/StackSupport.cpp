// The domain's side of the stack traits: script values to and from C++ values, and calls
// from C++ into script code.
#include <cstdint>
#include <utility>

#include "Engine/Interpreter/Internal/ScriptRuntime.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "Engine/Text/TextValue.h"

namespace Engine::Interpreter::Internal {

namespace {

std::string MessageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// The message handler of every call from C++ into script code: adds the stack trace to a
// script error's text; a carried C++ exception goes through untouched.
int Traceback(lua_State* L)
{
    if (luaL_testudata(L, 1, kNativeError))
        return 1;
    const char* message = lua_tostring(L, 1);
    if (!message)
        message = lua_pushfstring(L, "(a %s value was raised)", luaL_typename(L, 1));
    luaL_traceback(L, L, message, 1);
    return 1;
}

} // namespace

void PushNativeError(lua_State* L, std::exception_ptr error)
{
    new (lua_newuserdatauv(L, sizeof(NativeErrorBox), 0)) NativeErrorBox{error, MessageOf(error)};
    luaL_setmetatable(L, kNativeError);
}

Domain& DomainOf(lua_State* L)
{
    Domain* domain = Runtime::Of(L).domain;
    if (!domain)
        throw InterpreterError("The interpreter domain of this script code is gone");
    return *domain;
}

void ThrowCast(lua_State* L, int index, std::string_view expected)
{
    throw InvalidCastError("Expected " + std::string(expected) + ", got " + TypeNameAt(L, index));
}

std::string TypeNameAt(lua_State* L, int index)
{
    if (auto* box = static_cast<NativeBox*>(luaL_testudata(L, index, kNativeObject)))
        return box->type->FullName();
    if (luaL_testudata(L, index, kDelegate))
        return "a delegate of shape " + static_cast<DelegateBox*>(lua_touserdata(L, index))->function.Shape();
    if (lua_istable(L, index) && lua_getmetatable(L, index)) {
        const void* metatable = lua_topointer(L, -1);
        lua_pop(L, 1);
        if (Domain* domain = Runtime::Of(L).domain)
            if (auto c = DomainAccess::ClassOfMetatable(*domain, metatable))
                return c->FullName();
    }
    if (lua_type(L, index) == LUA_TUSERDATA && luaL_getmetafield(L, index, "__name") == LUA_TSTRING) {
        std::string name(ToView(L, -1));
        lua_pop(L, 1);
        return name;
    }
    return luaL_typename(L, index);
}

const Type* ReadType(lua_State* L, int index)
{
    if (lua_isnil(L, index))
        return nullptr;
    const Type* type = DomainAccess::TypeOfTable(L, index);
    if (!type)
        ThrowCast(L, index, "a type");
    return type;
}

std::string NativeTypeName(const std::type_info& type)
{
    if (const NativeType* native = NativeTypes::Find(type))
        return native->FullName();
    return Text::TypeName(type);
}

ScriptObject ReadScriptObject(lua_State* L, int index) { return DomainAccess::ReadScriptObject(L, index); }

void PushScriptObject(lua_State* L, const ScriptObject& object)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if (!object->BelongsTo(L))
        throw InterpreterError("An instance of " + object->Type().FullName() + " belongs to another domain");
    object->Push(L);
}

void PushValueType(lua_State* L, const std::type_info& type, const char* name, const void* value)
{
    const ValueTypeBinderBase* binder = DomainOf(L).BinderFor(type);
    if (!binder)
        throw InterpreterError(std::string(name) + " has no value-type binder in this domain");
    binder->CopyValueTypeToStack(L, value);
}

void ReadValueType(lua_State* L, int index, const std::type_info& type, const char* name, void* out)
{
    const ValueTypeBinderBase* binder = DomainOf(L).BinderFor(type);
    if (!binder)
        throw InterpreterError(std::string(name) + " has no value-type binder in this domain");
    if (!binder->AssignFromStack(L, index, out))
        ThrowCast(L, index, name);
}

Delegate ReadDelegate(lua_State* L, int index, const std::type_info& signature, const std::string& shape)
{
    if (auto* box = static_cast<DelegateBox*>(luaL_testudata(L, index, kDelegate)))
        return box->function;
    if (lua_type(L, index) != LUA_TFUNCTION)
        ThrowCast(L, index, "a function or a Delegate");
    const DelegateAdapter* adapter = DomainOf(L).AdapterFor(signature);
    if (!adapter)
        throw InterpreterError("No delegate adapter is registered for the shape " + shape);
    return adapter->Wrap(L, index);
}

std::any ConvertDelegate(lua_State* L, const Delegate& function, const std::type_info& target,
                         const std::string& targetName)
{
    const DelegateConvertor* convertor = DomainOf(L).ConvertorFor(target);
    if (!convertor)
        throw InterpreterError("No delegate converter is registered for " + targetName);
    return (*convertor)(function);
}

bool HasConvertor(lua_State* L, const std::type_info& target) { return DomainOf(L).ConvertorFor(target) != nullptr; }

std::shared_ptr<AdaptorObject> ReadAdaptor(lua_State* L, int index)
{
    ScriptObject instance = ReadScriptObject(L, index);
    if (!instance)
        return nullptr;
    return DomainOf(L).AdaptorFor(instance);
}

void PushNative(lua_State* L, void* object, const std::type_info& type, std::shared_ptr<void> owner)
{
    const NativeType* native = NativeTypes::Find(type);
    if (!native)
        throw InterpreterError(Text::TypeName(type) + " is not a compiled type script code can see");
    Runtime& rt = Runtime::Of(L);
    if (!owner && !rt.lending)
        throw InterpreterError("A " + native->FullName() + " can be lent to script code only for a call");
    new (lua_newuserdatauv(L, sizeof(NativeBox), 0)) NativeBox{object, native, std::move(owner)};
    luaL_setmetatable(L, kNativeObject);
    if (!static_cast<NativeBox*>(lua_touserdata(L, -1))->owner)
        rt.lending->emplace_back(L, -1);
}

void* ReadNative(lua_State* L, int index, const std::type_info& type)
{
    if (lua_isnil(L, index))
        return nullptr;
    auto* box = static_cast<NativeBox*>(luaL_testudata(L, index, kNativeObject));
    const NativeType* wanted = NativeTypes::Find(type);
    void* object = box && wanted ? box->type->CastTo(box->object, *wanted) : nullptr;
    if (!box || !wanted || (box->object && !object))
        ThrowCast(L, index, NativeTypeName(type));
    if (!box->object)
        throw InterpreterError("The " + box->type->FullName() + " was lent to a call that has returned");
    return object;
}

bool IsNativeType(const std::type_info& type) { return NativeTypes::Find(type) != nullptr; }

void PushAny(lua_State* L, const std::any& value)
{
    if (!value.has_value()) {
        lua_pushnil(L);
        return;
    }
    const std::type_info& type = value.type();
    if (type == typeid(bool))
        lua_pushboolean(L, std::any_cast<bool>(value));
    else if (type == typeid(int32_t))
        lua_pushinteger(L, std::any_cast<int32_t>(value));
    else if (type == typeid(int64_t))
        lua_pushinteger(L, std::any_cast<int64_t>(value));
    else if (type == typeid(uint32_t))
        lua_pushinteger(L, std::any_cast<uint32_t>(value));
    else if (type == typeid(float))
        lua_pushnumber(L, std::any_cast<float>(value));
    else if (type == typeid(double))
        lua_pushnumber(L, std::any_cast<double>(value));
    else if (type == typeid(std::string))
        StackTraits<std::string>::Push(L, std::any_cast<const std::string&>(value));
    else if (type == typeid(const char*))
        lua_pushstring(L, std::any_cast<const char*>(value));
    else if (type == typeid(ScriptObject))
        PushScriptObject(L, std::any_cast<const ScriptObject&>(value));
    else if (type == typeid(std::vector<std::any>))
        StackTraits<std::vector<std::any>>::Push(L, std::any_cast<const std::vector<std::any>&>(value));
    else if (type == typeid(std::vector<std::string>))
        StackTraits<std::vector<std::string>>::Push(L, std::any_cast<const std::vector<std::string>&>(value));
    else if (type == typeid(Delegate)) {
        new (lua_newuserdatauv(L, sizeof(DelegateBox), 0)) DelegateBox{std::any_cast<const Delegate&>(value)};
        luaL_setmetatable(L, kDelegate);
    } else if (const ValueTypeBinderBase* binder = DomainOf(L).BinderFor(type)) {
        binder->CopyAnyToStack(L, value);
    } else if (const NativeType* native = NativeTypes::FindPointer(type)) {
        void* object = native->PointerFromAny(value);
        if (AdaptorObject* adaptor = object ? native->AsAdaptor(object) : nullptr)
            PushScriptObject(L, adaptor->Instance());
        else if (object)
            PushNative(L, object, native->CppType(), nullptr);
        else
            lua_pushnil(L);
    } else {
        throw InvalidCastError("A value of the C++ type " + Text::TypeName(type) + " has no script form");
    }
}

std::any ReadAny(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
        return {};
    case LUA_TBOOLEAN:
        return std::any(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        if (lua_isinteger(L, index)) {
            lua_Integer v = lua_tointeger(L, index);
            if (std::in_range<int32_t>(v))
                return std::any(static_cast<int32_t>(v));
            return std::any(static_cast<int64_t>(v));
        }
        return std::any(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING:
        return std::any(std::string(ToView(L, index)));
    case LUA_TTABLE:
        return std::any(ReadScriptObject(L, index));
    case LUA_TUSERDATA: {
        if (auto* box = static_cast<NativeBox*>(luaL_testudata(L, index, kNativeObject))) {
            if (!box->object)
                throw InterpreterError("The " + box->type->FullName() + " was lent to a call that has returned");
            return box->type->PointerToAny(box->object);
        }
        if (auto* box = static_cast<DelegateBox*>(luaL_testudata(L, index, kDelegate)))
            return std::any(box->function);
        std::any value = DomainAccess::BinderValueAt(L, index);
        if (value.has_value())
            return value;
        break;
    }
    default:
        break;
    }
    ThrowCast(L, index, "a value with a compiled form");
}

void PushMessageHandler(lua_State* L) { lua_pushcfunction(L, Traceback); }

void ProtectedCall(lua_State* L, int arguments, int results, int handler)
{
    if (lua_pcall(L, arguments, results, handler) == LUA_OK)
        return;
    if (auto* box = static_cast<NativeErrorBox*>(luaL_testudata(L, -1, kNativeError))) {
        std::exception_ptr error = box->error;
        lua_pop(L, 1);
        std::rethrow_exception(error);
    }
    std::string message(ToView(L, -1));
    lua_pop(L, 1);
    throw ScriptError(message);
}

LendingScope::LendingScope(lua_State* L) : L_(L), previous_(Runtime::Of(L).lending)
{
    Runtime::Of(L).lending = &lent_;
}

LendingScope::~LendingScope()
{
    Runtime::Of(L_).lending = previous_;
    for (const LuaRef& ref : lent_) {
        ref.Push(L_);
        if (auto* box = static_cast<NativeBox*>(lua_touserdata(L_, -1)))
            box->object = nullptr;
        lua_pop(L_, 1);
    }
}

void CheckArgumentCount(const NativeCall& call, int expected)
{
    int given = lua_gettop(call.L) - call.first + 1;
    if (given != expected)
        throw InterpreterError(call.method.FullName() + " takes " + std::to_string(expected) + " argument" +
                               (expected == 1 ? "" : "s") + ", got " + std::to_string(given));
}

} // namespace Engine::Interpreter::Internal
