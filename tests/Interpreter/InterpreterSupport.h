#pragma once
// A Lua domain for tests, with or without the framework's registrations, and helpers that
// run script text and read what it gives back through the domain's own stack traits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "Engine/Interpreter/Domain.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRRegister.h"

namespace InterpreterTests {

using namespace Engine::Interpreter;

inline std::shared_ptr<Domain> RegisteredDomain()
{
    auto domain = std::make_shared<Domain>();
    Zarn::ILRRegister().InitInterpreter(*domain);
    return domain;
}

inline void RunScript(Domain& domain, std::string_view source, std::string_view chunk = "test")
{
    auto status = domain.Run(source, chunk);
    ASSERT_TRUE(status.ok()) << status.error();
}

// The value of a script expression, read as T (as a compiled method's parameter would be).
template <class T>
T Evaluate(Domain& domain, std::string_view expression)
{
    lua_State* L = domain.State();
    StackGuard guard(L);
    std::string chunk = "return " + std::string(expression);
    if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=expression", "t") != LUA_OK ||
        lua_pcall(L, 0, 1, 0) != LUA_OK)
        throw ScriptError(lua_tostring(L, -1));
    return StackTraits<T>::Read(L, -1);
}

} // namespace InterpreterTests
