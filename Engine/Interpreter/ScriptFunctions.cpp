// The functions script code calls into: the class machinery, import, Delegate, compiled
// types' methods and fields, and the dispatch that runs a method's redirection in its place.
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "Engine/Interpreter/Internal/ScriptRuntime.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"

namespace Engine::Interpreter::Internal {

namespace {

// Calls a compiled method for script code, through its redirection when the domain has one.
int Dispatch(lua_State* L, const NativeMethod& method, int first)
{
    Domain& domain = DomainOf(L);
    if (Redirection redirection = domain.RedirectionFor(method)) {
        Interpreter interpreter(domain, L);
        EvaluationStack stack(L);
        StackPtr top = redirection(interpreter, lua_gettop(L) + 1, stack, method, false);
        lua_settop(L, top - 1);
        return top - 1;
    }
    NativeCall call{L, domain, method, first};
    return method.Invoke(call);
}

// The non-generic method of that name for the number of arguments (the only one, when
// there is one: its argument check then says what is wrong).
const NativeMethod& Pick(const NativeType& type, std::string_view name, bool isStatic, int arguments)
{
    const NativeMethod* only = nullptr;
    int found = 0;
    auto consider = [&](const NativeType& t) -> const NativeMethod* {
        for (const auto& m : t.Methods()) {
            if (m->Name() != name || m->IsStatic() != isStatic || m->IsGenericMethodDefinition())
                continue;
            if (m->ParameterCount() == arguments)
                return m.get();
            only = m.get();
            ++found;
        }
        return nullptr;
    };
    for (const NativeType* t = &type; t; t = t->BaseType())
        if (const NativeMethod* m = consider(*t))
            return *m;
    if (!isStatic)
        if (const NativeMethod* m = consider(NativeTypes::Object()))
            return *m;
    if (found == 1)
        return *only;
    throw InterpreterError(type.FullName() + "." + std::string(name) + " has no form taking " +
                           std::to_string(arguments) + " arguments");
}

const NativeType& TypeUpvalue(lua_State* L) { return *static_cast<const NativeType*>(lua_touserdata(L, lua_upvalueindex(1))); }

int CallStatic(lua_State* L)
{
    return Protected(L, [L] {
        const NativeMethod& method = Pick(TypeUpvalue(L), ToView(L, lua_upvalueindex(2)), true, lua_gettop(L));
        return Dispatch(L, method, 1);
    });
}

// A method group called as a function: slot 1 holds the group.
int CallGroup(lua_State* L)
{
    lua_remove(L, 1);
    return CallStatic(L);
}

int CallInstance(lua_State* L)
{
    return Protected(L, [L] {
        const NativeMethod& method = Pick(TypeUpvalue(L), ToView(L, lua_upvalueindex(2)), false, lua_gettop(L) - 1);
        return Dispatch(L, method, 2);
    });
}

int CallGeneric(lua_State* L)
{
    return Protected(L, [L] {
        const auto& method = *static_cast<const NativeMethod*>(lua_touserdata(L, lua_upvalueindex(1)));
        return Dispatch(L, method, 1);
    });
}

// Type.Name: a static method, or the group of a generic method and its plain forms.
int NativeTypeIndex(lua_State* L)
{
    if (lua_type(L, 2) != LUA_TSTRING)
        return 0;
    const NativeType& type = TypeUpvalue(L);
    std::string_view name = ToView(L, 2);
    bool found = false, generic = false;
    for (const NativeType* t = &type; t; t = t->BaseType())
        for (const auto& m : t->Methods())
            if (m->Name() == name && m->IsStatic()) {
                found = true;
                generic = generic || m->IsGenericMethodDefinition();
            }
    if (!found)
        return 0;
    if (generic) {
        lua_newtable(L);
        lua_createtable(L, 0, 2);
        lua_pushlightuserdata(L, const_cast<NativeType*>(&type));
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, CallGroup, 2);
        lua_setfield(L, -2, "__call");
        lua_pushlightuserdata(L, const_cast<NativeType*>(&type));
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, DomainAccess::GenericIndex, 2);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
    } else {
        lua_pushlightuserdata(L, const_cast<NativeType*>(&type));
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, CallStatic, 2);
    }
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

// object.name: a field of the object's compiled type, read now; object:Name(...): an
// instance method of it.
int NativeObjectIndex(lua_State* L)
{
    return Protected(L, [L] {
        auto* box = static_cast<NativeBox*>(luaL_testudata(L, 1, kNativeObject));
        if (!box || lua_type(L, 2) != LUA_TSTRING)
            return 0;
        std::string_view name = ToView(L, 2);
        const NativeMethod* found = nullptr;
        for (const NativeType* t = box->type; t && !found; t = t->BaseType())
            for (const auto& m : t->Methods())
                if (m->Name() == name && !m->IsStatic()) {
                    found = m.get();
                    break;
                }
        if (!found && name == "ToString")
            found = NativeTypes::Object().GetMethod("ToString", 0);
        if (!found)
            return 0;
        if (found->IsProperty()) {
            lua_settop(L, 1);
            return Dispatch(L, *found, 2);
        }
        lua_pushlightuserdata(L, const_cast<NativeType*>(box->type));
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, CallInstance, 2);
        return 1;
    });
}

int NativeObjectToString(lua_State* L)
{
    auto* box = static_cast<NativeBox*>(luaL_checkudata(L, 1, kNativeObject));
    lua_pushstring(L, box->type->FullName().c_str());
    return 1;
}

int DelegateToString(lua_State* L)
{
    auto* box = static_cast<DelegateBox*>(luaL_checkudata(L, 1, kDelegate));
    lua_pushfstring(L, "Delegate<%s>", box->function.Shape().c_str());
    return 1;
}

int NativeErrorToString(lua_State* L)
{
    auto* box = static_cast<NativeErrorBox*>(luaL_checkudata(L, 1, kNativeError));
    lua_pushlstring(L, box->message.data(), box->message.size());
    return 1;
}

// The class machinery that runs as script: making instances and setting up class tables.
constexpr const char* kPrelude = R"(
local register = ...
local setmetatable, error = setmetatable, error
local metatables = {}

local function construct(cls, ...)
  local mt = metatables[cls]
  if not mt then error("not a class", 2) end
  local object = setmetatable({}, mt)
  local ctor = cls.ctor
  if ctor then ctor(object, ...) end
  return object
end

function class(name, ...)
  local cls, mt = {}, {}
  local base = register(name, cls, mt, ...)
  metatables[cls] = mt
  mt.__index = cls
  mt.__name = name
  mt.__tostring = function(self)
    local f = cls.ToString
    if f then return f(self) end
    return name
  end
  cls.__name = name
  setmetatable(cls, { __index = base, __call = construct })
  return cls
end

return construct
)";

void NewMetatable(lua_State* L, const char* name, std::initializer_list<std::pair<const char*, lua_CFunction>> functions)
{
    luaL_newmetatable(L, name);
    for (const auto& [key, function] : functions) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, key);
    }
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable"); // script code may not swap or read it
    lua_pop(L, 1);
}

} // namespace

ScriptObject DomainAccess::ReadScriptObject(lua_State* L, int index)
{
    if (lua_isnil(L, index) || lua_isnone(L, index))
        return nullptr;
    if (!lua_istable(L, index) || !lua_getmetatable(L, index))
        ThrowCast(L, index, "ScriptInstance");
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    Domain& domain = DomainOf(L);
    auto cls = ClassOfMetatable(domain, metatable);
    if (!cls)
        ThrowCast(L, index, "ScriptInstance");
    std::weak_ptr<ScriptInstance>& known = domain.instances_[lua_topointer(L, index)];
    if (auto alive = known.lock())
        return alive;
    auto instance = std::make_shared<ScriptInstance>(cls, LuaRef(L, index));
    known = instance;
    if (domain.instances_.size() >= domain.instanceSweepAt_) {
        std::erase_if(domain.instances_, [](const auto& entry) { return entry.second.expired(); });
        domain.instanceSweepAt_ = std::max<size_t>(64, domain.instances_.size() * 2);
    }
    return instance;
}

std::shared_ptr<ScriptClass> DomainAccess::ClassOfMetatable(Domain& domain, const void* metatable)
{
    auto it = domain.classByMetatable_.find(metatable);
    return it == domain.classByMetatable_.end() ? nullptr : it->second;
}

std::any DomainAccess::BinderValueAt(lua_State* L, int index)
{
    for (const auto& [type, bound] : DomainOf(L).binders_) {
        std::any value = bound.binder->ReadAny(L, index);
        if (value.has_value())
            return value;
    }
    return {};
}

void DomainAccess::PushNativeTypeTable(lua_State* L, Domain& domain, const NativeType& type)
{
    auto it = domain.nativeTables_.find(&type);
    if (it != domain.nativeTables_.end()) {
        it->second.Push(L);
        return;
    }
    lua_newtable(L);
    lua_createtable(L, 0, 3);
    lua_pushlightuserdata(L, const_cast<NativeType*>(&type));
    lua_pushcclosure(L, NativeTypeIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, type.FullName().c_str());
    lua_setfield(L, -2, "__name");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    domain.nativeByTable_[lua_topointer(L, -1)] = &type;
    domain.nativeTables_.emplace(&type, LuaRef(L, -1));
}

int DomainAccess::Import(lua_State* L)
{
    return Protected(L, [L] {
        std::string name = StackTraits<std::string>::Read(L, 1);
        Domain& domain = DomainOf(L);
        if (auto cls = domain.GetScriptClass(name)) {
            cls->PushTable(L);
            return 1;
        }
        for (const auto& [type, bound] : domain.binders_)
            if (name == bound.binder->TypeName()) {
                bound.typeTable.Push(L);
                return 1;
            }
        if (const NativeType* type = NativeTypes::Find(name)) {
            PushNativeTypeTable(L, domain, *type);
            return 1;
        }
        throw InterpreterError("No type is named " + name);
    });
}

// register(name, classTable, instanceMetatable, bases...): the base script class table, or nil.
int DomainAccess::RegisterClass(lua_State* L)
{
    return Protected(L, [L] {
        Domain& domain = DomainOf(L);
        std::string name = StackTraits<std::string>::Read(L, 1);
        if (name.empty())
            throw InterpreterError("A class needs a full name");
        if (domain.classes_.count(name))
            throw InterpreterError("The class " + name + " is defined twice");
        std::shared_ptr<const ScriptClass> base;
        std::vector<const NativeType*> natives;
        for (int i = 4; i <= lua_gettop(L); ++i) {
            const void* table = lua_istable(L, i) ? lua_topointer(L, i) : nullptr;
            if (auto it = domain.classByTable_.find(table); table && it != domain.classByTable_.end()) {
                if (base)
                    throw InterpreterError("The class " + name + " can have one script base class");
                base = it->second;
            } else if (auto n = domain.nativeByTable_.find(table); table && n != domain.nativeByTable_.end()) {
                natives.push_back(n->second);
            } else {
                throw InterpreterError("Base " + std::to_string(i - 3) + " of " + name +
                                       " is no class or compiled type (got " + TypeNameAt(L, i) + ")");
            }
        }
        auto cls = std::make_shared<ScriptClass>(name, base, std::move(natives), LuaRef(L, 2), LuaRef(L, 3));
        domain.classes_.emplace(name, cls);
        domain.classByTable_[lua_topointer(L, 2)] = cls;
        domain.classByMetatable_[lua_topointer(L, 3)] = cls;
        if (base)
            base->PushTable(L);
        else
            lua_pushnil(L);
        return 1;
    });
}

int DomainAccess::NewDelegate(lua_State* L)
{
    return Protected(L, [L] {
        std::string shape = StackTraits<std::string>::Read(L, 1);
        const DelegateAdapter* adapter = DomainOf(L).AdapterNamed(shape);
        if (!adapter)
            throw InterpreterError("No delegate adapter is registered for the shape " + shape);
        PushAny(L, std::any(adapter->Wrap(L, 2)));
        return 1;
    });
}

// group[Type]: the generic method instantiated for the type.
int DomainAccess::GenericIndex(lua_State* L)
{
    return Protected(L, [L] {
        const NativeType& type = TypeUpvalue(L);
        std::string_view name = ToView(L, lua_upvalueindex(2));
        const Type* argument = TypeOfTable(L, 2);
        if (!argument)
            ThrowCast(L, 2, "a type argument for " + type.FullName() + "." + std::string(name));
        for (const NativeType* t = &type; t; t = t->BaseType())
            for (const auto& m : t->Methods())
                if (m->Name() == name && m->IsGenericMethodDefinition()) {
                    const NativeMethod& instantiation = DomainOf(L).MakeGenericMethod(*m, *argument);
                    lua_pushlightuserdata(L, const_cast<NativeMethod*>(&instantiation));
                    lua_pushcclosure(L, CallGeneric, 1);
                    return 1;
                }
        throw InterpreterError(type.FullName() + "." + std::string(name) + " is not generic");
    });
}

namespace {

// The script's `load`: the interpreter's own, with the mode forced to text whatever the script
// asks for. A precompiled chunk is refused with the interpreter's own message ("attempt to load
// a binary chunk"); the other arguments pass unchanged, so an absent environment stays absent.
int LoadText(lua_State* L)
{
    if (lua_gettop(L) < 3)
        lua_settop(L, 3);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Script code runs text only and reaches no file: precompiled chunks are not verified by the
// interpreter, so a crafted one can read and write memory at will.
void RestrictLoading(lua_State* L)
{
    lua_getglobal(L, "load");
    lua_pushcclosure(L, LoadText, 1);
    lua_setglobal(L, "load");
    for (const char* name : {"loadfile", "dofile"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);
}

} // namespace

int InstallScriptFunctions(lua_State* L)
{
    // No debug library: the domain's functions keep C++ pointers in their upvalues, which
    // script code must not reach. No package, io or os library either: nothing loads a file or
    // a native library on a script's behalf.
    const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},
                                  {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg& library : libraries) {
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
    RestrictLoading(L);
    NewMetatable(L, kNativeObject,
                 {{"__index", NativeObjectIndex}, {"__tostring", NativeObjectToString}, {"__gc", Collect<NativeBox>}});
    NewMetatable(L, kDelegate, {{"__tostring", DelegateToString}, {"__gc", Collect<DelegateBox>}});
    NewMetatable(L, kNativeError, {{"__tostring", NativeErrorToString}, {"__gc", Collect<NativeErrorBox>}});
    lua_pushcfunction(L, DomainAccess::Import);
    lua_setglobal(L, "import");
    lua_pushcfunction(L, DomainAccess::NewDelegate);
    lua_setglobal(L, "Delegate");

    luaL_loadbufferx(L, kPrelude, std::strlen(kPrelude), "=class", "t");
    lua_pushcfunction(L, DomainAccess::RegisterClass);
    lua_call(L, 1, 1);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

} // namespace Engine::Interpreter::Internal
