#include "Engine/Interpreter/LuaRef.h"

#include <new>

#include "Engine/Interpreter/Errors.h"

namespace Engine::Interpreter {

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

} // namespace Engine::Interpreter
