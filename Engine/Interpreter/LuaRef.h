#pragma once
// The Lua state of a domain and the references that keep script values alive from C++.
// The state belongs to a Runtime shared by the domain and by every reference into it, so a
// script object that C++ code keeps past its domain still points into a live state; the
// domain pointer is cleared when the domain goes, and what needs the domain then fails.
#include <lua.hpp>
#include <memory>
#include <vector>

namespace Engine::Interpreter {

class Domain;
class LuaRef;

struct Runtime {
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    lua_State* L = nullptr;
    Domain* domain = nullptr;
    // The registry reference of the script function that makes an instance of a class:
    // construct(class, ...).
    int construct = LUA_NOREF;
    // The compiled objects lent to the call into script code in progress, if any.
    std::vector<LuaRef>* lending = nullptr;

    // The runtime of a state (any of its threads).
    static Runtime& Of(lua_State* L) { return **static_cast<Runtime**>(lua_getextraspace(L)); }
    std::shared_ptr<Runtime> Shared();

    std::weak_ptr<Runtime> self;
};

// A script value held from C++ (a registry reference). Move-only. A strong reference keeps
// the state alive; a weak one does not (what the state itself holds, such as a delegate
// stored in a script table, must not keep the state alive, or the two would never go).
class LuaRef {
public:
    LuaRef() = default;
    // Takes the value at `index` (it stays on the stack).
    LuaRef(lua_State* L, int index);
    static LuaRef Weak(lua_State* L, int index);
    LuaRef(LuaRef&& other) noexcept
        : rt_(std::move(other.rt_)), weak_(std::move(other.weak_)), ref_(other.ref_)
    {
        other.ref_ = LUA_NOREF;
    }
    LuaRef& operator=(LuaRef&& other) noexcept;
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;
    ~LuaRef() { Release(); }

    explicit operator bool() const { return ref_ != LUA_NOREF && ref_ != LUA_REFNIL; }
    void Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }
    // The table or function it names, as Lua identifies it.
    const void* Pointer() const;
    // None once the state is gone (only a weak reference outlives it).
    std::shared_ptr<Runtime> runtime() const { return rt_ ? rt_ : weak_.lock(); }

private:
    void Release();

    std::shared_ptr<Runtime> rt_;
    std::weak_ptr<Runtime> weak_;
    int ref_ = LUA_NOREF;
};

// Puts the stack back to its height at construction, whatever happens in between.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(L_, top_); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    int top() const { return top_; }

private:
    lua_State* L_;
    int top_;
};

} // namespace Engine::Interpreter
