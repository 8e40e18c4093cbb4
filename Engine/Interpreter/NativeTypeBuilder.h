#pragma once
// Describes a compiled type to script code and registers it:
//
//     const NativeType& type = NativeTypeBuilder<CLog>("Zarn.CLog")
//         .Static("LogStackTrace", &CLog::LogStackTrace)
//         .Register();
//
// A method's parameters and result cross the stack through StackTraits; a parameter of
// type T& takes a compiled object of type T. Script code must pass exactly the method's
// number of arguments.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Engine/Interpreter/Delegate.h"
#include "Engine/Interpreter/Type.h"

namespace Engine::Interpreter {

namespace Internal {

void CheckArgumentCount(const NativeCall& call, int expected);

// How one parameter is read and handed to the method.
template <class A>
struct Param {
    using Holder = Bare<A>;
    static Holder Read(lua_State* L, int i) { return StackTraits<Holder>::Read(L, i); }
    static A Get(Holder& held)
    {
        if constexpr (std::is_lvalue_reference_v<A>)
            return held;
        else
            return std::move(held);
    }
};
template <class T>
    requires(std::is_class_v<T> && !std::is_const_v<T> && !HasStackTraits<T>)
struct Param<T&> {
    using Holder = T*;
    static Holder Read(lua_State* L, int i)
    {
        T* object = StackTraits<T*>::Read(L, i);
        if (!object)
            ThrowCast(L, i, StackTraits<T*>::Name());
        return object;
    }
    static T& Get(Holder held) { return *held; }
};

template <class R, class F, class... A, size_t... I>
int CallWith(NativeCall& call, F& function, std::index_sequence<I...>)
{
    std::tuple<typename Param<A>::Holder...> held{Param<A>::Read(call.L, call.first + static_cast<int>(I))...};
    if constexpr (std::is_void_v<R>) {
        std::invoke(function, Param<A>::Get(std::get<I>(held))...);
        return 0;
    } else {
        R result = std::invoke(function, Param<A>::Get(std::get<I>(held))...);
        StackTraits<Bare<R>>::Push(call.L, result);
        return 1;
    }
}

// An invoker for a function of the parameters A... (after the instance, for an instance
// method) returning R.
template <class R, class... A, class F>
NativeMethod::Invoker MakeInvoker(F function)
{
    return [function](NativeCall& call) mutable -> int {
        CheckArgumentCount(call, static_cast<int>(sizeof...(A)));
        return CallWith<R, F, A...>(call, function, std::index_sequence_for<A...>{});
    };
}

} // namespace Internal

template <class T>
class NativeTypeBuilder {
public:
    explicit NativeTypeBuilder(std::string fullName) : type_(std::make_unique<NativeType>(std::move(fullName), typeid(T)))
    {
        type_->pointerType_ = &typeid(T*);
        type_->pointerFromAny_ = [](const std::any& value) -> void* {
            auto* p = std::any_cast<T*>(&value);
            return p ? const_cast<std::remove_const_t<T>*>(*p) : nullptr;
        };
        type_->pointerToAny_ = [](void* object) { return std::any(static_cast<T*>(object)); };
        if constexpr (std::is_polymorphic_v<T>)
            type_->asAdaptor_ = [](void* object) { return dynamic_cast<AdaptorObject*>(static_cast<T*>(object)); };
    }

    NativeTypeBuilder& Interface()
    {
        type_->isInterface_ = true;
        return *this;
    }
    // A compiled base class, or an interface the type implements.
    NativeTypeBuilder& Base(const NativeType& base)
    {
        if (base.IsInterface())
            type_->interfaces_.push_back(&base);
        else
            type_->base_ = &base;
        return *this;
    }
    // The compiled base class B (registered already): script code may hand a T where a B is
    // wanted.
    template <class B>
        requires std::is_base_of_v<B, T>
    NativeTypeBuilder& Base()
    {
        const NativeType* base = NativeTypes::Find(typeid(B));
        if (!base)
            throw InterpreterError("The base type of " + type_->FullName() + " is not registered");
        type_->upcasts_.push_back({base, [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); }});
        return Base(*base);
    }
    NativeTypeBuilder& DefaultConstructor()
        requires std::is_default_constructible_v<T>
    {
        type_->construct_ = [] { return std::any(std::make_shared<T>()); };
        return *this;
    }

    template <class R, class... A>
    NativeTypeBuilder& Static(std::string name, R (*function)(A...))
    {
        return Add(std::move(name), sizeof...(A), true, Internal::MakeInvoker<R, A...>(function));
    }
    // An instance method: a member function, or a function taking the object first.
    template <class R, class... A>
    NativeTypeBuilder& Method(std::string name, R (T::*function)(A...))
    {
        return Add(std::move(name), sizeof...(A), false, Instance<R, A...>([function](T& self, A... args) -> R {
                       return (self.*function)(std::forward<A>(args)...);
                   }));
    }
    template <class R, class... A>
    NativeTypeBuilder& Method(std::string name, R (*function)(T&, A...))
    {
        return Add(std::move(name), sizeof...(A), false, Instance<R, A...>(function));
    }
    // A read-only field: script code reads object.name.
    template <class M>
    NativeTypeBuilder& Field(std::string name, M T::*member)
    {
        Add(std::move(name), 0, false, Instance<M>([member](T& self) -> M { return self.*member; }));
        type_->methods_.back()->isProperty_ = true;
        return *this;
    }
    // A method whose invoker reads the stack itself.
    NativeTypeBuilder& Custom(std::string name, int parameterCount, bool isStatic, NativeMethod::Invoker invoke)
    {
        return Add(std::move(name), parameterCount, isStatic, std::move(invoke));
    }
    // A generic method definition: its invoker reads the instantiation's type arguments.
    NativeTypeBuilder& Generic(std::string name, int parameterCount, NativeMethod::Invoker invoke)
    {
        type_->methods_.push_back(std::make_unique<NativeMethod>(*type_, std::move(name), parameterCount, true, true,
                                                                 std::move(invoke)));
        return *this;
    }

    const NativeType& Register() { return NativeTypes::Add(std::move(type_)); }

private:
    NativeTypeBuilder& Add(std::string name, int parameterCount, bool isStatic, NativeMethod::Invoker invoke)
    {
        type_->methods_.push_back(std::make_unique<NativeMethod>(*type_, std::move(name), parameterCount, isStatic,
                                                                 false, std::move(invoke)));
        return *this;
    }

    template <class R, class... A, class F>
    static NativeMethod::Invoker Instance(F function)
    {
        return [function](NativeCall& call) mutable -> int {
            Internal::CheckArgumentCount(call, static_cast<int>(sizeof...(A)));
            T& self = Internal::Param<T&>::Get(Internal::Param<T&>::Read(call.L, 1));
            auto bound = [&function, &self](A... args) -> R { return function(self, std::forward<A>(args)...); };
            return Internal::CallWith<R, decltype(bound), A...>(call, bound, std::index_sequence_for<A...>{});
        };
    }

    std::unique_ptr<NativeType> type_;
};

} // namespace Engine::Interpreter
