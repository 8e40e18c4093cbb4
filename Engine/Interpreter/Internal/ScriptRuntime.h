#pragma once
// What the domain's C++ side shares: the userdata it puts in a Lua state, the guard that
// turns C++ exceptions into Lua errors, and the door into the domain's private maps.
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Interpreter/Domain.h"

namespace Engine::Interpreter::Internal {

inline constexpr const char* kNativeObject = "Engine.Interpreter.NativeObject";
inline constexpr const char* kDelegate = "Engine.Interpreter.Delegate";
inline constexpr const char* kNativeError = "Engine.Interpreter.NativeError";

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

void PushNativeError(lua_State* L, std::exception_ptr error);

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

// The domain of the state; throws InterpreterError once it is gone.
Domain& DomainOf(lua_State* L);

inline std::string_view ToView(lua_State* L, int index)
{
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return text ? std::string_view(text, size) : std::string_view();
}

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

// Sets a new state up for script code: the metatables of the userdata above, the globals
// import, Delegate and class. Answers the registry reference of the class constructor.
int InstallScriptFunctions(lua_State* L);

} // namespace Engine::Interpreter::Internal
