#include "Engine/Interpreter/Domain.h"

#include <array>
#include <cstring>
#include <exception>
#include <new>

#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "Engine/Text/TextValue.h"

namespace Engine::Interpreter {

// ---------------------------------------------------------------------------------------
// The state and references into it.

Runtime::Runtime()
{
    L = luaL_newstate();
    if (!L)
        throw std::bad_alloc();
    *static_cast<Runtime**>(lua_getextraspace(L)) = this;
}

Runtime::~Runtime() { lua_close(L); }

std::shared_ptr<Runtime> Runtime::Shared()
{
    auto shared = self.lock();
    if (!shared)
        throw InterpreterError("The interpreter state is being closed");
    return shared;
}

LuaRef::LuaRef(lua_State* L, int index) : rt_(Runtime::Of(L).Shared())
{
    lua_pushvalue(L, index);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef LuaRef::Weak(lua_State* L, int index)
{
    LuaRef ref(L, index);
    ref.weak_ = ref.rt_;
    ref.rt_.reset();
    return ref;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept
{
    if (this != &other) {
        Release();
        rt_ = std::move(other.rt_);
        weak_ = std::move(other.weak_);
        ref_ = other.ref_;
        other.ref_ = LUA_NOREF;
    }
    return *this;
}

void LuaRef::Release()
{
    if (ref_ != LUA_NOREF) {
        if (auto rt = runtime())
            luaL_unref(rt->L, LUA_REGISTRYINDEX, ref_);
    }
    ref_ = LUA_NOREF;
    rt_.reset();
    weak_.reset();
}

const void* LuaRef::Pointer() const
{
    auto rt = runtime();
    if (!rt)
        return nullptr;
    Push(rt->L);
    const void* p = lua_topointer(rt->L, -1);
    lua_pop(rt->L, 1);
    return p;
}

namespace {

constexpr const char* kNativeObject = "Engine.Interpreter.NativeObject";
constexpr const char* kDelegate = "Engine.Interpreter.Delegate";
constexpr const char* kNativeError = "Engine.Interpreter.NativeError";

// A compiled object in script code. A lent object (no owner) is cleared when the call it was
// lent to returns.
struct NativeBox {
    void* object;
    const NativeType* type;
    std::shared_ptr<void> owner;
};

struct DelegateBox {
    Delegate function;
};

// A C++ exception on its way through script code, to come out as itself on the C++ side.
struct NativeErrorBox {
    std::exception_ptr error;
    std::string message;
};

template <class T>
int Collect(lua_State* L)
{
    static_cast<T*>(lua_touserdata(L, 1))->~T();
    return 0;
}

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

void PushNativeError(lua_State* L, std::exception_ptr error)
{
    auto* box = new (lua_newuserdatauv(L, sizeof(NativeErrorBox), 0)) NativeErrorBox{error, MessageOf(error)};
    (void)box;
    luaL_setmetatable(L, kNativeError);
}

// Runs the body of a C function called by Lua. A C++ exception becomes a Lua error that
// carries it; the Lua error is raised only once every C++ object of the body is gone.
template <class F>
int Protected(lua_State* L, F&& body)
{
    try {
        return body();
    } catch (...) {
        PushNativeError(L, std::current_exception());
    }
    return lua_error(L);
}

Domain& DomainOf(lua_State* L)
{
    Domain* domain = Runtime::Of(L).domain;
    if (!domain)
        throw InterpreterError("The interpreter domain of this script code is gone");
    return *domain;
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

std::string_view ToView(lua_State* L, int index)
{
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return text ? std::string_view(text, size) : std::string_view();
}

} // namespace

// ---------------------------------------------------------------------------------------
// What the stack traits and the script-facing functions need of the domain.

namespace Detail {

struct DomainAccess {
    static ScriptObject ReadScriptObject(lua_State* L, int index);
    static std::shared_ptr<ScriptClass> ClassOfMetatable(Domain& domain, const void* metatable);
    static std::any BinderValueAt(lua_State* L, int index);
    static void PushNativeTypeTable(lua_State* L, Domain& domain, const NativeType& type);
    static int Import(lua_State* L);
    static int RegisterClass(lua_State* L);
    static int NewDelegate(lua_State* L);
    static int GenericIndex(lua_State* L);
    static const Type* TypeOfTable(lua_State* L, int index) { return DomainOf(L).TypeOfTable(L, index); }
};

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

} // namespace Detail

// ---------------------------------------------------------------------------------------
// The script-facing functions.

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
        lua_pushcclosure(L, Detail::DomainAccess::GenericIndex, 2);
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

namespace Detail {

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

} // namespace Detail

// ---------------------------------------------------------------------------------------
// The domain.

Domain::Domain() : rt_(std::make_shared<Runtime>())
{
    rt_->self = rt_;
    rt_->domain = this;
    lua_State* L = rt_->L;
    // No debug library: the domain's functions keep C++ pointers in their upvalues, which
    // script code must not reach.
    const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},
                                  {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg& library : libraries) {
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
    NewMetatable(L, kNativeObject,
                 {{"__index", NativeObjectIndex}, {"__tostring", NativeObjectToString}, {"__gc", Collect<NativeBox>}});
    NewMetatable(L, kDelegate, {{"__tostring", DelegateToString}, {"__gc", Collect<DelegateBox>}});
    NewMetatable(L, kNativeError, {{"__tostring", NativeErrorToString}, {"__gc", Collect<NativeErrorBox>}});
    lua_pushcfunction(L, Detail::DomainAccess::Import);
    lua_setglobal(L, "import");
    lua_pushcfunction(L, Detail::DomainAccess::NewDelegate);
    lua_setglobal(L, "Delegate");

    luaL_loadbufferx(L, kPrelude, std::strlen(kPrelude), "=class", "t");
    lua_pushcfunction(L, Detail::DomainAccess::RegisterClass);
    lua_call(L, 1, 1);
    rt_->construct = luaL_ref(L, LUA_REGISTRYINDEX);

    // The parameterless action needs no registration.
    adapters_.push_back(std::make_unique<DelegateAdapterOf<void>>());
}

Domain::~Domain() { rt_->domain = nullptr; }

Status Domain::Run(std::string_view source, std::string_view chunkName)
{
    lua_State* L = rt_->L;
    StackGuard guard(L);
    try {
        Detail::LendingScope lending(L);
        Detail::PushMessageHandler(L);
        int handler = lua_gettop(L);
        std::string name = "=" + std::string(chunkName);
        if (luaL_loadbufferx(L, source.data(), source.size(), name.c_str(), "t") != LUA_OK)
            return Fail("Script " + std::string(chunkName) + " does not load: " + std::string(ToView(L, -1)));
        Detail::ProtectedCall(L, 0, 0, handler);
        return {};
    } catch (const std::exception& e) {
        return Fail("Script " + std::string(chunkName) + " failed: " + e.what());
    }
}

std::shared_ptr<const ScriptClass> Domain::GetScriptClass(std::string_view fullName) const
{
    auto it = classes_.find(fullName);
    return it == classes_.end() ? nullptr : it->second;
}

const Type* Domain::GetType(std::string_view fullName)
{
    if (auto cls = GetScriptClass(fullName))
        return &cls->TypeObject();
    const NativeType* native = NativeTypes::Find(fullName);
    if (!native)
        return nullptr;
    auto& wrapper = wrappers_[native];
    if (!wrapper)
        wrapper = std::make_unique<NativeTypeWrapper>(*native);
    return wrapper.get();
}

const Type* Domain::TypeOfTable(lua_State* L, int index) const
{
    if (!lua_istable(L, index))
        return nullptr;
    const void* table = lua_topointer(L, index);
    if (auto it = classByTable_.find(table); it != classByTable_.end())
        return &it->second->TypeObject();
    if (auto it = nativeByTable_.find(table); it != nativeByTable_.end())
        return const_cast<Domain*>(this)->GetType(it->second->FullName());
    return nullptr;
}

ScriptObject Domain::Instantiate(std::string_view fullName, std::span<const std::any> args)
{
    auto cls = GetScriptClass(fullName);
    if (!cls)
        throw InterpreterError("No script class is named " + std::string(fullName));
    return cls->Instantiate(args);
}

std::any Domain::Invoke(const Method* method, const ScriptObject& instance, std::span<const std::any> args)
{
    std::string on = instance ? " on an instance of " + instance->Type().FullName() : std::string();
    if (!method)
        throw InterpreterError("The domain was asked to call a method that was not found" + on);
    const auto* script = dynamic_cast<const ScriptMethod*>(method);
    if (!script)
        throw InterpreterError("The domain calls script methods; " + method->FullName() + " is compiled");
    lua_State* L = rt_->L;
    return Detail::CallScriptWith(
        L,
        [&] {
            script->Push(L);
            Detail::PushScriptObject(L, instance);
            return 1;
        },
        args);
}

std::shared_ptr<AdaptorObject> Domain::AdaptorFor(const ScriptObject& instance)
{
    if (!instance)
        throw InterpreterError("There is no script instance to adapt");
    if (auto adaptor = instance->adaptor.lock())
        return adaptor;
    for (const NativeType* base : instance->Type().NativeBases())
        for (const auto& crossBinding : crossBindings_)
            if (base->IsAssignableTo(crossBinding->BaseType())) {
                auto adaptor = crossBinding->CreateAdaptor(*this, instance);
                instance->adaptor = adaptor;
                return adaptor;
            }
    throw InterpreterError("No cross-binding adaptor is registered for the compiled bases of " +
                           instance->Type().FullName());
}

void Domain::RegisterValueTypeBinder(const std::type_info& type, std::unique_ptr<ValueTypeBinderBase> binder)
{
    lua_State* L = rt_->L;
    StackGuard guard(L);
    binder->Register(L);
    binders_[type] = BoundType{std::move(binder), LuaRef(L, -1)};
}

void Domain::RegisterDelegateAdapter(std::unique_ptr<DelegateAdapter> adapter)
{
    for (auto& known : adapters_)
        if (known->Signature() == adapter->Signature()) {
            known = std::move(adapter);
            return;
        }
    adapters_.push_back(std::move(adapter));
}

void Domain::RegisterDelegateConvertor(const std::type_info& target, const std::string&,
                                       std::shared_ptr<const DelegateConvertor> convertor)
{
    convertors_[target] = std::move(convertor);
}

void Domain::RegisterCrossBindingAdaptor(std::unique_ptr<CrossBindingAdaptor> adaptor)
{
    for (auto& known : crossBindings_)
        if (&known->BaseType() == &adaptor->BaseType()) {
            known = std::move(adaptor);
            return;
        }
    crossBindings_.push_back(std::move(adaptor));
}

void Domain::RegisterMethodRedirection(const NativeMethod& method, Redirection redirection)
{
    redirections_[&method] = redirection;
}

const ValueTypeBinderBase* Domain::BinderFor(const std::type_info& type) const
{
    auto it = binders_.find(type);
    return it == binders_.end() ? nullptr : it->second.binder.get();
}

const DelegateAdapter* Domain::AdapterFor(const std::type_info& signature) const
{
    for (const auto& adapter : adapters_)
        if (adapter->Signature() == signature)
            return adapter.get();
    return nullptr;
}

const DelegateAdapter* Domain::AdapterNamed(std::string_view shape) const
{
    for (const auto& adapter : adapters_)
        if (adapter->Shape() == shape)
            return adapter.get();
    return nullptr;
}

const DelegateConvertor* Domain::ConvertorFor(const std::type_info& target) const
{
    auto it = convertors_.find(target);
    return it == convertors_.end() ? nullptr : it->second.get();
}

Redirection Domain::RedirectionFor(const NativeMethod& method) const
{
    auto it = redirections_.find(&method);
    if (it == redirections_.end() && method.GenericDefinition())
        it = redirections_.find(method.GenericDefinition());
    return it == redirections_.end() ? nullptr : it->second;
}

const NativeMethod& Domain::MakeGenericMethod(const NativeMethod& definition, const Type& typeArgument)
{
    auto& made = instantiations_[{&definition, &typeArgument}];
    if (!made)
        made = std::make_unique<NativeMethod>(definition, std::vector<const Type*>{&typeArgument});
    return *made;
}

std::string Interpreter::StackTrace() const
{
    std::string trace;
    lua_Debug frame{};
    for (int level = 0; lua_getstack(L_, level, &frame); ++level) {
        lua_getinfo(L_, "Sln", &frame);
        if (std::strcmp(frame.what, "C") == 0)
            continue;
        if (!trace.empty())
            trace += '\n';
        trace += frame.short_src;
        trace += ':' + std::to_string(frame.currentline) + ": in ";
        if (frame.namewhat && *frame.namewhat)
            trace += std::string(std::strcmp(frame.namewhat, "method") == 0 ? "method '" : "function '") +
                     frame.name + "'";
        else if (std::strcmp(frame.what, "main") == 0)
            trace += "main chunk";
        else
            trace += "function <" + std::string(frame.short_src) + ":" + std::to_string(frame.linedefined) + ">";
    }
    return trace;
}

} // namespace Engine::Interpreter
