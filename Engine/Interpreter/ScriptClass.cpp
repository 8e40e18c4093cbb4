#include "Engine/Interpreter/ScriptClass.h"

#include <algorithm>

#include "Engine/Interpreter/Delegate.h"
#include "Engine/Interpreter/Errors.h"
#include "Engine/Interpreter/Stack.h"

namespace Engine::Interpreter {

ScriptMethod::ScriptMethod(std::shared_ptr<const ScriptClass> declaringType, std::string name, int parameterCount,
                           LuaRef function)
    : declaringType_(std::move(declaringType)), name_(std::move(name)), parameterCount_(parameterCount),
      function_(std::move(function))
{
}

std::string ScriptMethod::FullName() const { return declaringType_->FullName() + "." + name_; }

const std::string& ScriptTypeObject::FullName() const { return class_.FullName(); }

std::any ScriptTypeObject::CreateInstance() const { return std::any(class_.Instantiate()); }

ScriptClass::ScriptClass(std::string fullName, std::shared_ptr<const ScriptClass> base,
                         std::vector<const NativeType*> nativeBases, LuaRef table, LuaRef instanceMetatable)
    : fullName_(std::move(fullName)), base_(std::move(base)), nativeBases_(std::move(nativeBases)),
      table_(std::move(table)), instanceMetatable_(std::move(instanceMetatable)), typeObject_(*this)
{
}

std::vector<const NativeType*> ScriptClass::NativeBases() const
{
    std::vector<const NativeType*> all;
    for (const ScriptClass* c = this; c; c = c->base_.get())
        all.insert(all.end(), c->nativeBases_.begin(), c->nativeBases_.end());
    return all;
}

const NativeType* ScriptClass::FirstNativeBaseType() const
{
    for (const NativeType* type : NativeBases())
        if (!type->IsInterface())
            return type;
    return nullptr;
}

const NativeType* ScriptClass::FirstNativeInterface() const
{
    for (const NativeType* type : NativeBases())
        if (type->IsInterface())
            return type;
    return nullptr;
}

const NativeType* ScriptClass::NativeBaseAssignableTo(const NativeType& type) const
{
    for (const NativeType* base : NativeBases())
        if (base->IsAssignableTo(type))
            return base;
    return nullptr;
}

std::shared_ptr<const ScriptMethod> ScriptClass::GetMethod(std::string_view name, int parameterCount) const
{
    auto rt = runtime();
    lua_State* L = rt->L;
    for (const ScriptClass* c = this; c; c = c->base_.get()) {
        StackGuard guard(L);
        c->PushTable(L);
        lua_pushlstring(L, name.data(), name.size());
        if (lua_rawget(L, -2) != LUA_TFUNCTION)
            continue;
        lua_Debug info{};
        lua_pushvalue(L, -1);
        lua_getinfo(L, ">u", &info);
        int count = std::max(0, static_cast<int>(info.nparams) - 1); // less `self`
        if (parameterCount >= 0 && count != parameterCount)
            continue;
        return std::make_shared<const ScriptMethod>(c->shared_from_this(), std::string(name), count, LuaRef(L, -1));
    }
    return nullptr;
}

std::shared_ptr<const Method> ScriptClass::GetVirtualMethod(const Method& method) const
{
    if (auto own = GetMethod(method.Name(), method.ParameterCount()))
        return own;
    if (method.IsInterpreted())
        return nullptr;
    const auto& native = static_cast<const NativeMethod&>(method);
    if (&native.DeclaringType() != &NativeTypes::Object() && !NativeBaseAssignableTo(native.DeclaringType()))
        return nullptr;
    // The compiled method is the domain's for the process; nothing to own.
    return std::shared_ptr<const Method>(std::shared_ptr<const Method>(), &method);
}

ScriptObject ScriptClass::Instantiate(std::span<const std::any> args) const
{
    auto rt = runtime();
    lua_State* L = rt->L;
    std::any made = Internal::CallScriptWith(
        L,
        [&] {
            lua_rawgeti(L, LUA_REGISTRYINDEX, rt->construct);
            PushTable(L);
            return 1;
        },
        args);
    return std::any_cast<ScriptObject>(made);
}

std::vector<ScriptField> ScriptClass::Fields() const
{
    auto rt = runtime();
    lua_State* L = rt->L;
    for (const ScriptClass* c = this; c; c = c->base_.get()) {
        StackGuard guard(L);
        c->PushTable(L);
        lua_pushliteral(L, "fields");
        if (lua_rawget(L, -2) == LUA_TNIL)
            continue;
        if (!lua_istable(L, -1))
            throw InterpreterError(c->FullName() + ".fields is not a list");
        std::vector<ScriptField> fields;
        lua_Unsigned n = lua_rawlen(L, -1);
        for (lua_Unsigned i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, static_cast<lua_Integer>(i));
            size_t size = 0;
            const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &size) : nullptr;
            std::string_view entry = text ? std::string_view(text, size) : std::string_view();
            size_t colon = entry.find(':');
            if (colon == std::string_view::npos || colon == 0 || colon + 1 == entry.size())
                throw InterpreterError(c->FullName() + ".fields[" + std::to_string(i) + "] is not \"name:Type\"");
            fields.push_back({std::string(entry.substr(0, colon)), std::string(entry.substr(colon + 1))});
            lua_pop(L, 1);
        }
        return fields;
    }
    return {};
}

ScriptInstance::ScriptInstance(std::shared_ptr<const ScriptClass> type, LuaRef table)
    : type_(std::move(type)), table_(std::move(table))
{
}

std::string ScriptInstance::ToString() const
{
    auto method = type_->GetMethod("ToString", 0);
    if (!method)
        return type_->FullName();
    lua_State* L = table_.runtime()->L;
    std::any text = Internal::CallScriptWith(
        L,
        [&] {
            method->Push(L);
            Push(L);
            return 1;
        },
        {});
    if (const std::string* value = std::any_cast<std::string>(&text))
        return *value;
    throw InvalidCastError(type_->FullName() + ".ToString did not return a text");
}

} // namespace Engine::Interpreter
