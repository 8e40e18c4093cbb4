#pragma once
// Values on the evaluation stack. StackTraits<T> reads a T from a slot of the Lua stack and
// pushes one: numbers, booleans, texts, lists and pairs as Lua values; script instances as
// their tables; engine value types through the domain's value-type binders; compiled
// objects as userdata; delegate kinds from script functions through the domain's adapters
// and converters. A value of the wrong kind raises InvalidCastError naming what was wanted.
#include <any>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Engine/Core/Delegate.h"
#include "Engine/Interpreter/CrossBindingAdaptor.h"
#include "Engine/Interpreter/Errors.h"
#include "Engine/Interpreter/LuaRef.h"
#include "Engine/Interpreter/Redirection.h"
#include "Engine/Interpreter/ScriptClass.h"
#include "Engine/Math/Math.h"

namespace Engine::Interpreter {

class Delegate;

// The engine value types the domain binds (a binder must be registered for each).
template <class T>
struct ValueTypeName;
template <>
struct ValueTypeName<Vector2> {
    static constexpr const char* name = "Engine.Vector2";
};
template <>
struct ValueTypeName<Vector3> {
    static constexpr const char* name = "Engine.Vector3";
};
template <>
struct ValueTypeName<Vector4> {
    static constexpr const char* name = "Engine.Vector4";
};
template <>
struct ValueTypeName<Quaternion> {
    static constexpr const char* name = "Engine.Quaternion";
};
template <class T>
concept BoundValueType = requires { ValueTypeName<T>::name; };

namespace Internal {
// Defined with the domain.
[[noreturn]] void ThrowCast(lua_State* L, int index, std::string_view expected);
void PushScriptObject(lua_State* L, const ScriptObject& object);
ScriptObject ReadScriptObject(lua_State* L, int index);
void PushValueType(lua_State* L, const std::type_info& type, const char* name, const void* value);
void ReadValueType(lua_State* L, int index, const std::type_info& type, const char* name, void* out);
Delegate ReadDelegate(lua_State* L, int index, const std::type_info& signature, const std::string& shape);
std::any ConvertDelegate(lua_State* L, const Delegate& function, const std::type_info& target,
                         const std::string& targetName);
std::shared_ptr<AdaptorObject> ReadAdaptor(lua_State* L, int index);
// Without an owner the object is lent for the call in progress: script code that keeps it
// finds it unusable once that call has returned.
void PushNative(lua_State* L, void* object, const std::type_info& type, std::shared_ptr<void> owner);
// The object as a pointer of `type` (which its box's type is or derives from).
void* ReadNative(lua_State* L, int index, const std::type_info& type);
bool IsNativeType(const std::type_info& type);
std::string NativeTypeName(const std::type_info& type);
// What the value at `index` is: a class's or compiled type's full name, else its Lua type.
std::string TypeNameAt(lua_State* L, int index);
// The type a script class table or a compiled type table stands for; none for nil.
const Type* ReadType(lua_State* L, int index);
void PushAny(lua_State* L, const std::any& value);
std::any ReadAny(lua_State* L, int index);
} // namespace Internal

// Specialised below for every kind of value that crosses the stack.
template <class T>
struct StackTraits {};

template <class T>
using Bare = std::remove_cvref_t<T>;

template <class T>
concept HasStackTraits = requires { &StackTraits<T>::Read; };

// A value type's or a compiled type's name as script code knows it.
template <class T>
std::string TypeNameOf()
{
    if constexpr (HasStackTraits<Bare<T>>)
        return StackTraits<Bare<T>>::Name();
    else
        return Internal::NativeTypeName(typeid(Bare<T>));
}

// "Action", "Action<Int32, Boolean>", "Func<Single>", "Func<ScriptInstance, Boolean>".
template <class R, class... A>
std::string ShapeName()
{
    std::string args;
    ((args += (args.empty() ? "" : ", ") + TypeNameOf<A>()), ...);
    if constexpr (std::is_void_v<R>)
        return args.empty() ? "Action" : "Action<" + args + ">";
    else
        return "Func<" + args + (args.empty() ? "" : ", ") + TypeNameOf<R>() + ">";
}
template <class F>
struct ShapeOf;
template <class R, class... A>
struct ShapeOf<std::function<R(A...)>> {
    static std::string Name() { return ShapeName<R, A...>(); }
};

template <>
struct StackTraits<bool> {
    static std::string Name() { return "Boolean"; }
    static bool Read(lua_State* L, int i)
    {
        if (!lua_isboolean(L, i))
            Internal::ThrowCast(L, i, Name());
        return lua_toboolean(L, i) != 0;
    }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct StackTraits<T> {
    static std::string Name()
    {
        if constexpr (std::is_same_v<T, uint8_t>)
            return "Byte";
        else if constexpr (std::is_signed_v<T>)
            return "Int" + std::to_string(sizeof(T) * 8);
        else
            return "UInt" + std::to_string(sizeof(T) * 8);
    }
    static T Read(lua_State* L, int i)
    {
        int isInteger = 0;
        lua_Integer v = lua_type(L, i) == LUA_TNUMBER ? lua_tointegerx(L, i, &isInteger) : 0;
        if (!isInteger || !std::in_range<T>(v))
            Internal::ThrowCast(L, i, Name());
        return static_cast<T>(v);
    }
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
};

template <class T>
    requires std::is_floating_point_v<T>
struct StackTraits<T> {
    static std::string Name() { return sizeof(T) == 4 ? "Single" : "Double"; }
    static T Read(lua_State* L, int i)
    {
        if (lua_type(L, i) != LUA_TNUMBER)
            Internal::ThrowCast(L, i, Name());
        return static_cast<T>(lua_tonumber(L, i));
    }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

// Enumerations are their numbers, named as script code names compiled types (with dots).
template <class T>
    requires std::is_enum_v<T>
struct StackTraits<T> {
    using Number = std::underlying_type_t<T>;
    static std::string Name()
    {
        std::string name = Internal::NativeTypeName(typeid(T));
        for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at))
            name.replace(at, 2, ".");
        return name;
    }
    static T Read(lua_State* L, int i) { return static_cast<T>(StackTraits<Number>::Read(L, i)); }
    static void Push(lua_State* L, T v) { StackTraits<Number>::Push(L, static_cast<Number>(v)); }
};

// Texts: a Lua string, or a number in its Lua text form.
template <>
struct StackTraits<std::string_view> {
    static std::string Name() { return "String"; }
    static std::string_view Read(lua_State* L, int i)
    {
        int type = lua_type(L, i);
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            Internal::ThrowCast(L, i, Name());
        size_t size = 0;
        const char* text = lua_tolstring(L, i, &size);
        return {text, size};
    }
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};
template <>
struct StackTraits<std::string> {
    static std::string Name() { return "String"; }
    static std::string Read(lua_State* L, int i) { return std::string(StackTraits<std::string_view>::Read(L, i)); }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

// None is nil.
template <class T>
struct StackTraits<std::optional<T>> {
    static std::string Name() { return StackTraits<T>::Name(); }
    static std::optional<T> Read(lua_State* L, int i)
    {
        if (lua_isnil(L, i))
            return std::nullopt;
        return StackTraits<T>::Read(L, i);
    }
    static void Push(lua_State* L, const std::optional<T>& v)
    {
        if (v)
            StackTraits<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
};

// A list is a Lua sequence; byte arrays are Lua strings.
template <class T>
struct StackTraits<std::vector<T>> {
    static std::string Name()
    {
        if constexpr (std::is_same_v<T, std::any>)
            return "List<Object>";
        else
            return StackTraits<T>::Name() + "[]";
    }
    static std::vector<T> Read(lua_State* L, int i)
    {
        if constexpr (std::is_same_v<T, uint8_t>) {
            auto bytes = StackTraits<std::string_view>::Read(L, i);
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        } else {
            if (!lua_istable(L, i))
                Internal::ThrowCast(L, i, Name());
            i = lua_absindex(L, i);
            std::vector<T> out;
            lua_Unsigned n = lua_rawlen(L, i);
            out.reserve(n);
            for (lua_Unsigned k = 1; k <= n; ++k) {
                StackGuard guard(L);
                lua_rawgeti(L, i, static_cast<lua_Integer>(k));
                out.push_back(StackTraits<T>::Read(L, -1));
            }
            return out;
        }
    }
    static void Push(lua_State* L, const std::vector<T>& v)
    {
        if constexpr (std::is_same_v<T, uint8_t>) {
            lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
        } else {
            lua_createtable(L, static_cast<int>(v.size()), 0);
            for (size_t k = 0; k < v.size(); ++k) {
                if constexpr (std::is_same_v<T, bool>)
                    StackTraits<bool>::Push(L, v[k]);
                else
                    StackTraits<T>::Push(L, v[k]);
                lua_rawseti(L, -2, static_cast<lua_Integer>(k + 1));
            }
        }
    }
};

// A key-value pair is a table { Key = ..., Value = ... }.
template <class K, class V>
struct StackTraits<std::pair<K, V>> {
    static std::string Name() { return "KeyValuePair<" + TypeNameOf<K>() + ", " + TypeNameOf<V>() + ">"; }
    static std::pair<K, V> Read(lua_State* L, int i)
    {
        if (!lua_istable(L, i))
            Internal::ThrowCast(L, i, Name());
        StackGuard guard(L);
        i = lua_absindex(L, i);
        lua_pushliteral(L, "Key");
        lua_rawget(L, i);
        lua_pushliteral(L, "Value");
        lua_rawget(L, i);
        return {StackTraits<K>::Read(L, -2), StackTraits<V>::Read(L, -1)};
    }
    static void Push(lua_State* L, const std::pair<K, V>& v)
    {
        lua_createtable(L, 0, 2);
        StackTraits<K>::Push(L, v.first);
        lua_setfield(L, -2, "Key");
        StackTraits<V>::Push(L, v.second);
        lua_setfield(L, -2, "Value");
    }
};

template <>
struct StackTraits<Vector2Int> {
    static std::string Name() { return "Engine.Vector2Int"; }
    static Vector2Int Read(lua_State* L, int i)
    {
        if (!lua_istable(L, i))
            Internal::ThrowCast(L, i, Name());
        StackGuard guard(L);
        i = lua_absindex(L, i);
        lua_pushliteral(L, "x");
        lua_rawget(L, i);
        lua_pushliteral(L, "y");
        lua_rawget(L, i);
        return {StackTraits<int>::Read(L, -2), StackTraits<int>::Read(L, -1)};
    }
    static void Push(lua_State* L, Vector2Int v)
    {
        lua_createtable(L, 0, 2);
        lua_pushinteger(L, v.x);
        lua_setfield(L, -2, "x");
        lua_pushinteger(L, v.y);
        lua_setfield(L, -2, "y");
    }
};

template <>
struct StackTraits<ScriptObject> {
    static std::string Name() { return "ScriptInstance"; }
    static ScriptObject Read(lua_State* L, int i) { return Internal::ReadScriptObject(L, i); }
    static void Push(lua_State* L, const ScriptObject& v) { Internal::PushScriptObject(L, v); }
};

// A type is its table: a script class, or a compiled type from import().
template <>
struct StackTraits<const Type*> {
    static std::string Name() { return "Type"; }
    static const Type* Read(lua_State* L, int i) { return Internal::ReadType(L, i); }
};

template <>
struct StackTraits<std::any> {
    static std::string Name() { return "Object"; }
    static std::any Read(lua_State* L, int i) { return Internal::ReadAny(L, i); }
    static void Push(lua_State* L, const std::any& v) { Internal::PushAny(L, v); }
};

template <BoundValueType T>
struct StackTraits<T> {
    static std::string Name() { return ValueTypeName<T>::name; }
    static T Read(lua_State* L, int i)
    {
        T out{};
        Internal::ReadValueType(L, i, typeid(T), ValueTypeName<T>::name, &out);
        return out;
    }
    static void Push(lua_State* L, const T& v) { Internal::PushValueType(L, typeid(T), ValueTypeName<T>::name, &v); }
};

// An adaptor object crosses into script code as its script instance, and back through the
// domain's adaptor for the instance.
template <class T>
    requires std::is_base_of_v<AdaptorObject, T>
struct StackTraits<std::shared_ptr<T>> {
    static std::string Name() { return Internal::NativeTypeName(typeid(T)); }
    static std::shared_ptr<T> Read(lua_State* L, int i)
    {
        if (lua_isnil(L, i))
            return nullptr;
        auto adaptor = std::dynamic_pointer_cast<T>(Internal::ReadAdaptor(L, i));
        if (!adaptor)
            Internal::ThrowCast(L, i, Name());
        return adaptor;
    }
    static void Push(lua_State* L, const std::shared_ptr<T>& v)
    {
        if (v)
            Internal::PushScriptObject(L, v->Instance());
        else
            lua_pushnil(L);
    }
};

// A compiled object by pointer: lent to script code for the call in progress, as what it
// is (its most derived type script code knows).
template <class T>
    requires std::is_class_v<T>
struct StackTraits<T*> {
    using Object = std::remove_const_t<T>;
    static std::string Name() { return Internal::NativeTypeName(typeid(Object)); }
    static T* Read(lua_State* L, int i) { return static_cast<T*>(Internal::ReadNative(L, i, typeid(Object))); }
    static void Push(lua_State* L, T* v)
    {
        if (!v) {
            lua_pushnil(L);
            return;
        }
        auto* object = const_cast<Object*>(v);
        if constexpr (std::is_polymorphic_v<T>) {
            if (auto* adaptor = dynamic_cast<AdaptorObject*>(object)) {
                Internal::PushScriptObject(L, adaptor->Instance());
                return;
            }
            if (typeid(*object) != typeid(Object) && Internal::IsNativeType(typeid(*object))) {
                Internal::PushNative(L, dynamic_cast<void*>(object), typeid(*object), nullptr);
                return;
            }
        }
        Internal::PushNative(L, object, typeid(Object), nullptr);
    }
};

// The frame of a call from script code into a redirected method.
class Interpreter {
public:
    Interpreter(Domain& domain, lua_State* L) : domain_(domain), L_(L) {}
    Domain& domain() const { return domain_; }
    lua_State* State() const { return L_; }
    // The script frames of the call chain, innermost first, one per line
    // ("Game/Main.lua:12: in function 'Start'"). Compiled frames (the redirected call itself,
    // the dispatch into it) are left out.
    std::string StackTrace() const;

private:
    Domain& domain_;
    lua_State* L_;
};

// The Lua stack as a redirection sees it: slots numbered from 1, a top one past the last.
class EvaluationStack {
public:
    explicit EvaluationStack(lua_State* L) : L_(L) {}
    static StackPtr Minus(StackPtr esp, int count) { return esp - count; }
    template <class T>
    T Read(StackPtr slot) const
    {
        return StackTraits<T>::Read(L_, slot);
    }
    // A text argument: none for nil, numbers in their text form; anything else is an
    // invalid cast.
    std::optional<std::string> ReadText(StackPtr slot) const { return StackTraits<std::optional<std::string>>::Read(L_, slot); }
    // Frees the slot and those above it.
    void Free(StackPtr slot) { lua_settop(L_, slot - 1); }
    // Puts the value into the slot (freeing it and those above first); the new top.
    template <class T>
    StackPtr Push(StackPtr slot, const T& value)
    {
        lua_settop(L_, slot - 1);
        StackTraits<T>::Push(L_, value);
        return slot + 1;
    }
    lua_State* State() const { return L_; }

private:
    lua_State* L_;
};

} // namespace Engine::Interpreter
