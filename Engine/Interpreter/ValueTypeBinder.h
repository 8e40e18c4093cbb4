#pragma once
// Value-type binders. A bound engine value type lives in script code as a userdata holding a
// copy of the value, with the type's metatable: its fields, operators and member functions
// run in C++ on the copy. The binder copies values to and from the stack and sets the type
// up in a Lua state; the domain is given one binder per type before script code uses it.
#include <any>
#include <lua.hpp>
#include <new>
#include <typeinfo>

#include "Engine/Interpreter/Stack.h"

namespace Engine::Interpreter {

class ValueTypeBinderBase {
public:
    virtual ~ValueTypeBinderBase() = default;
    virtual const std::type_info& Type() const = 0;
    virtual const char* TypeName() const = 0;
    // Pushes a copy of the value.
    virtual void CopyValueTypeToStack(lua_State* L, const void* value) const = 0;
    // Copies the value at `index` out; false when it is not a value of this type.
    virtual bool AssignFromStack(lua_State* L, int index, void* out) const = 0;
    // The same for values held in an any: empty (or false) when it is not of this type.
    virtual std::any ReadAny(lua_State* L, int index) const = 0;
    virtual void CopyAnyToStack(lua_State* L, const std::any& value) const = 0;
    // Sets the type up in the state: its metatable (registered under the type's name) and
    // its type table (constructor and static functions), which it leaves on the stack.
    virtual void Register(lua_State* L) const = 0;
};

template <BoundValueType T>
class ValueTypeBinder : public ValueTypeBinderBase {
public:
    const std::type_info& Type() const override { return typeid(T); }
    const char* TypeName() const override { return ValueTypeName<T>::name; }
    void CopyValueTypeToStack(lua_State* L, const void* value) const override { Push(L, *static_cast<const T*>(value)); }
    bool AssignFromStack(lua_State* L, int index, void* out) const override
    {
        const T* value = Test(L, index);
        if (!value)
            return false;
        *static_cast<T*>(out) = *value;
        return true;
    }
    std::any ReadAny(lua_State* L, int index) const override
    {
        const T* value = Test(L, index);
        return value ? std::any(*value) : std::any();
    }
    void CopyAnyToStack(lua_State* L, const std::any& value) const override { Push(L, std::any_cast<const T&>(value)); }

    static void Push(lua_State* L, const T& value)
    {
        new (lua_newuserdatauv(L, sizeof(T), 0)) T(value);
        luaL_setmetatable(L, ValueTypeName<T>::name);
    }
    static T* Test(lua_State* L, int index) { return static_cast<T*>(luaL_testudata(L, index, ValueTypeName<T>::name)); }
};

// The binders of the engine's vector and rotation types: constructors (missing components
// are 0; a quaternion without arguments is the identity), the read-only fields x, y, z, w, the
// operators + - * / unary minus and ==, the text form, and Dot and Distance (Euler for the
// quaternion), both as Type.F(a, b) and a:F(b); vectors also answer `magnitude`.
class Vector2Binder final : public ValueTypeBinder<Vector2> {
public:
    void Register(lua_State* L) const override;
};
class Vector3Binder final : public ValueTypeBinder<Vector3> {
public:
    void Register(lua_State* L) const override;
};
class Vector4Binder final : public ValueTypeBinder<Vector4> {
public:
    void Register(lua_State* L) const override;
};
class QuaternionBinder final : public ValueTypeBinder<Quaternion> {
public:
    void Register(lua_State* L) const override;
};

} // namespace Engine::Interpreter
