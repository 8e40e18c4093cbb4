#pragma once
// Describes a compiled type to script code and registers it:
//
//     const NativeType& type = NativeTypeBuilder<CLog>("Zarn.CLog")
//         .Method("LogStackTrace", &CLog::LogStackTrace)
//         .Register();
//
// This is the type builder of Modules (TypeRegistry.h), describing the type once for the
// process; Register makes the description a NativeType. Script code calls a method with
// exactly its number of arguments; each value crosses the stack by its kind, and a Native
// value (any other C++ type) by the stack traits of the C++ type it holds, noted as the type
// is described. A parameter of type T& takes a compiled object of type T.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "Engine/Interpreter/Delegate.h"
#include "Engine/Interpreter/Type.h"
#include "Engine/Modules/TypeRegistry.h"

namespace Engine::Interpreter {

namespace Internal {

void CheckArgumentCount(const NativeCall& call, int expected);

// How a Native value holding one C++ type crosses the stack.
struct StackCodec {
    std::any (*read)(lua_State*, int) = nullptr;
    void (*push)(lua_State*, const std::any&) = nullptr;
};
void AddStackCodec(const std::type_info& held, StackCodec codec);

template <class H>
struct CodecOf {
    static std::any Read(lua_State* L, int i) { return std::any(StackTraits<H>::Read(L, i)); }
    static void Push(lua_State* L, const std::any& v)
    {
        if constexpr (requires { &StackTraits<H>::Push; })
            StackTraits<H>::Push(L, std::any_cast<const H&>(v));
        else
            throw InterpreterError("A " + StackTraits<H>::Name() + " does not go to script code");
    }
};
// A compiled object taken by reference: none is an invalid cast.
template <class T>
struct CodecOf<std::reference_wrapper<T>> {
    static std::any Read(lua_State* L, int i)
    {
        T* object = StackTraits<T*>::Read(L, i);
        if (!object)
            ThrowCast(L, i, StackTraits<T*>::Name());
        return std::any(std::ref(*object));
    }
    static void Push(lua_State* L, const std::any& v) { StackTraits<T*>::Push(L, &std::any_cast<std::reference_wrapper<T>>(v).get()); }
};
// An any holds the value itself.
template <>
struct CodecOf<std::any> {
    static std::any Read(lua_State* L, int i) { return ReadAny(L, i); }
    static void Push(lua_State* L, const std::any& v) { PushAny(L, v); }
};

} // namespace Internal

// What the type builder tells script code.
struct ScriptTypes {
    template <class H>
    static void Note()
    {
        Internal::AddStackCodec(typeid(H), {&Internal::CodecOf<H>::Read, &Internal::CodecOf<H>::Push});
    }

    template <class T>
    static const NativeType& Register(const Modules::TypeInfo& description)
    {
        NativeType::Compiled compiled;
        compiled.pointerType = &typeid(T*);
        compiled.pointerFromAny = [](const std::any& value) -> void* {
            auto* p = std::any_cast<T*>(&value);
            return p ? const_cast<std::remove_const_t<T>*>(*p) : nullptr;
        };
        compiled.pointerToAny = [](void* object) { return std::any(static_cast<T*>(object)); };
        if constexpr (std::is_polymorphic_v<T>)
            compiled.asAdaptor = [](void* object) { return dynamic_cast<AdaptorObject*>(static_cast<T*>(object)); };
        if constexpr (std::is_default_constructible_v<T>)
            for (const auto& c : description.constructors)
                if (c.parameters.empty())
                    compiled.construct = [] { return std::any(std::make_shared<T>()); };
        return NativeTypes::Add(std::make_unique<NativeType>(description, std::move(compiled)));
    }
};

template <class T>
using NativeTypeBuilder = Modules::TypeBuilder<T, ScriptTypes>;

} // namespace Engine::Interpreter
