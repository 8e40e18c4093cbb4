#pragma once
// Delegates of the domain. A script function that goes to compiled code is first wrapped in
// a delegate shape (an action returning nothing, or a function returning its last type) by
// the delegate adapter registered for that shape; the result is a Delegate, which holds a
// std::function of the shape. Compiled code that needs one of its own delegate kinds gets it
// from the converter registered for the kind, which turns the Delegate into the kind.
//
// Script code names a shape itself with Delegate("Action<Int32>", f); a bare function takes
// the shape of the kind it is handed to.
#include <any>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>

#include "Engine/Interpreter/Stack.h"

namespace Engine::Interpreter {

class Delegate {
public:
    Delegate() = default;
    Delegate(std::any function, std::string shape) : function_(std::move(function)), shape_(std::move(shape)) {}

    explicit operator bool() const { return function_.has_value(); }
    const std::string& Shape() const { return shape_; }
    // The delegate as the std::function of shape F. A delegate of another shape raises
    // InvalidCastError, a missing one InterpreterError.
    template <class F>
    const F& As() const
    {
        if (!function_.has_value())
            throw InterpreterError("The delegate to call is missing (wanted " + ShapeOf<F>::Name() + ")");
        if (const F* f = std::any_cast<F>(&function_))
            return *f;
        throw InvalidCastError("Unable to cast a delegate of shape " + shape_ + " to " +
                               ShapeOf<F>::Name());
    }

private:
    std::any function_;
    std::string shape_;
};

// Turns a Delegate into a delegate kind (held in the any).
using DelegateConvertor = std::function<std::any(const Delegate&)>;

class DelegateAdapter {
public:
    virtual ~DelegateAdapter() = default;
    // typeid of the shape's std::function.
    virtual const std::type_info& Signature() const = 0;
    virtual const std::string& Shape() const = 0;
    virtual bool IsFunction() const = 0;
    // The script function at `index` in this shape.
    virtual Delegate Wrap(lua_State* L, int index) const = 0;
};

namespace Internal {
// Defined with the domain.
void PushMessageHandler(lua_State* L);
bool HasConvertor(lua_State* L, const std::type_info& target);
// Calls what sits below the arguments; raises the script's error as an exception.
void ProtectedCall(lua_State* L, int arguments, int results, int handler);

// Lends compiled objects pushed by pointer for the duration of one call into script code.
class LendingScope {
public:
    explicit LendingScope(lua_State* L);
    ~LendingScope();
    LendingScope(const LendingScope&) = delete;
    LendingScope& operator=(const LendingScope&) = delete;

private:
    lua_State* L_;
    std::vector<LuaRef>* previous_;
    std::vector<LuaRef> lent_;
};

// Calls into script code from C++ with an argument array: `push` puts the function and the
// arguments that lead (an instance, a class) on the stack and answers how many it led with;
// the array follows. The first result.
template <class Push>
std::any CallScriptWith(lua_State* L, Push&& push, std::span<const std::any> args)
{
    StackGuard guard(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 4))
        throw InterpreterError("The script stack is full");
    LendingScope lending(L);
    PushMessageHandler(L);
    int handler = lua_gettop(L);
    int leading = push();
    for (const std::any& arg : args)
        PushAny(L, arg);
    ProtectedCall(L, leading + static_cast<int>(args.size()), 1, handler);
    return ReadAny(L, -1);
}

// One argument of a delegate call: a value through its stack traits, a compiled object
// taken by reference lent for the call.
template <class A, class V>
void PushArgument(lua_State* L, V& value)
{
    if constexpr (HasStackTraits<Bare<A>>)
        StackTraits<Bare<A>>::Push(L, value);
    else
        StackTraits<std::remove_reference_t<A>*>::Push(L, &value);
}

template <class R, class... A, class... V>
R CallScript(const LuaRef& function, V&... args)
{
    auto rt = function.runtime();
    if (!rt)
        throw InterpreterError("The interpreter domain of this delegate is gone");
    lua_State* L = rt->L;
    StackGuard guard(L);
    if (!lua_checkstack(L, static_cast<int>(sizeof...(A)) + 4))
        throw InterpreterError("The script stack is full");
    LendingScope lending(L);
    PushMessageHandler(L);
    int handler = lua_gettop(L);
    function.Push(L);
    (PushArgument<A>(L, args), ...);
    ProtectedCall(L, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1, handler);
    if constexpr (!std::is_void_v<R>)
        return StackTraits<Bare<R>>::Read(L, -1);
}
} // namespace Internal

template <class R, class... A>
class DelegateAdapterOf final : public DelegateAdapter {
public:
    using Function = std::function<R(A...)>;

    const std::type_info& Signature() const override { return typeid(Function); }
    const std::string& Shape() const override { return shape_; }
    bool IsFunction() const override { return !std::is_void_v<R>; }
    Delegate Wrap(lua_State* L, int index) const override
    {
        if (lua_type(L, index) != LUA_TFUNCTION)
            Internal::ThrowCast(L, index, "a function for " + shape_);
        // Weak: the delegate may end up inside the state it calls into.
        auto function = std::make_shared<LuaRef>(LuaRef::Weak(L, index));
        Function call = [function](A... args) -> R { return Internal::CallScript<R, A...>(*function, args...); };
        return Delegate(std::any(std::move(call)), shape_);
    }

private:
    std::string shape_ = ShapeName<R, A...>();
};

// A bare shape as a compiled delegate type comes the same way; without a converter for it,
// the adapter's delegate is one already.
template <class R, class... A>
struct StackTraits<std::function<R(A...)>> {
    using Function = std::function<R(A...)>;
    static std::string Name() { return ShapeName<R, A...>(); }
    static Function Read(lua_State* L, int i)
    {
        if (lua_isnil(L, i))
            return {};
        Delegate function = Internal::ReadDelegate(L, i, typeid(Function), Name());
        if (!Internal::HasConvertor(L, typeid(Function)))
            return function.As<Function>();
        std::any converted = Internal::ConvertDelegate(L, function, typeid(Function), Name());
        if (Function* result = std::any_cast<Function>(&converted))
            return std::move(*result);
        throw InvalidCastError("The converter for " + Name() + " made something else");
    }
};

// Delegate kinds come from script functions (or Delegate values) through the domain: an
// adapter wraps the function in the kind's shape, and the converter registered for the kind
// makes the kind from that. nil is none.
template <NamedDelegateType T>
struct StackTraits<T> {
    static std::string Name() { return std::string(T::Kind::name) + " (" + ShapeOf<typename T::Function>::Name() + ")"; }
    static T Read(lua_State* L, int i)
    {
        if (lua_isnil(L, i))
            return T{};
        using Function = typename T::Function;
        Delegate function = Internal::ReadDelegate(L, i, typeid(Function), ShapeOf<Function>::Name());
        std::any converted = Internal::ConvertDelegate(L, function, typeid(T), Name());
        if (T* result = std::any_cast<T>(&converted))
            return std::move(*result);
        throw InvalidCastError("The converter for " + Name() + " made something else");
    }
};

} // namespace Engine::Interpreter
