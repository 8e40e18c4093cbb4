/*
 * Builds the Lua side of the vectors and the quaternion from one set of templates. RegisterType
 * fills a metatable with C functions and a type table with the constructor and static functions;
 * from then on Lua calls those functions directly, without a binder object. An operator reads its
 * operands from their userdata, computes on the C++ values and pushes the result as a new
 * userdata. The Fields lists drive member access, the text form and the constructor alike. The
 * metatables in the Lua registry are the shared state: a type must be registered in a state before
 * a function here can push it.
 */
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Engine/Interpreter/ValueTypeBinder.h"

// The functions below run inside Lua calls and raise Lua errors directly: they hold nothing
// that needs a destructor.
namespace Engine::Interpreter {
namespace {

// The order of a list is the order of the constructor's arguments and of the printed components.
// The primary template has no body, so a type without a list does not compile.
template <class T>
struct Fields;
template <>
struct Fields<Vector2> {
    static constexpr std::array<std::pair<const char*, float Vector2::*>, 2> list{{{"x", &Vector2::x}, {"y", &Vector2::y}}};
};
template <>
struct Fields<Vector3> {
    static constexpr std::array<std::pair<const char*, float Vector3::*>, 3> list{
        {{"x", &Vector3::x}, {"y", &Vector3::y}, {"z", &Vector3::z}}};
};
template <>
struct Fields<Vector4> {
    static constexpr std::array<std::pair<const char*, float Vector4::*>, 4> list{
        {{"x", &Vector4::x}, {"y", &Vector4::y}, {"z", &Vector4::z}, {"w", &Vector4::w}}};
};
template <>
struct Fields<Quaternion> {
    static constexpr std::array<std::pair<const char*, float Quaternion::*>, 4> list{
        {{"x", &Quaternion::x}, {"y", &Quaternion::y}, {"z", &Quaternion::z}, {"w", &Quaternion::w}}};
};

template <class T>
constexpr bool isVector = !std::is_same_v<T, Quaternion>;

template <class T>
T& Check(lua_State* L, int i)
{
    return *static_cast<T*>(luaL_checkudata(L, i, ValueTypeName<T>::name));
}

// Looks the metatable up first: without one, luaL_setmetatable would attach nil and script code
// would get a userdata with no type.
template <class T>
void Push(lua_State* L, const T& value)
{
    if (luaL_getmetatable(L, ValueTypeName<T>::name) != LUA_TTABLE)
        luaL_error(L, "%s has no value-type binder in this domain", ValueTypeName<T>::name);
    lua_pop(L, 1);
    ValueTypeBinder<T>::Push(L, value);
}

template <class T>
const float* FieldOf(const T& value, const char* key)
{
    if (!key)
        return nullptr;
    for (const auto& [name, member] : Fields<T>::list)
        if (std::strcmp(name, key) == 0)
            return &(value.*member);
    return nullptr;
}

template <class T>
int Index(lua_State* L)
{
    T& self = Check<T>(L, 1);
    // Only a real string is read as a name: lua_tostring would turn a number key into a string in
    // its stack slot and so change the key looked up below.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    if (const float* field = FieldOf(self, key)) {
        lua_pushnumber(L, *field);
        return 1;
    }
    if constexpr (isVector<T>) {
        if (key && std::strcmp(key, "magnitude") == 0) {
            lua_pushnumber(L, self.magnitude());
            return 1;
        }
    }
    // Neither a field nor magnitude: the key is looked up in the methods table, the closure's
    // upvalue. An unknown key gives nil, not an error.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    return 1;
}

// Script variables hold a value by reference, so a value that could change in place would
// change for every variable that holds it: values are read-only, and a change is a new value.
template <class T>
int NewIndex(lua_State* L)
{
    return luaL_error(L, "%s values are read-only in script code; make a new one", ValueTypeName<T>::name);
}

// Test rather than Check, so that comparing with a userdata of another type gives false instead of
// an error. Components are compared exactly, with no tolerance.
template <class T>
int Equal(lua_State* L)
{
    const T* a = ValueTypeBinder<T>::Test(L, 1);
    const T* b = ValueTypeBinder<T>::Test(L, 2);
    lua_pushboolean(L, a && b && *a == *b);
    return 1;
}

template <class T>
int ToString(lua_State* L)
{
    T& self = Check<T>(L, 1);
    lua_pushliteral(L, "(");
    // Counts the stack pieces before the closing bracket. For Vector2(1, 2) they are "(", 1.0, ",
    // " and 2.0, so parts ends at 4 and five pieces are joined to "(1.0, 2.0)".
    int parts = 1;
    for (const auto& [name, member] : Fields<T>::list) {
        if (parts > 1) {
            lua_pushliteral(L, ", ");
            ++parts;
        }
        lua_pushnumber(L, self.*member);
        lua_tostring(L, -1);
        ++parts;
    }
    lua_pushliteral(L, ")");
    lua_concat(L, parts + 1);
    return 1;
}

template <class T>
int Add(lua_State* L)
    requires isVector<T>
{
    Push(L, Check<T>(L, 1) + Check<T>(L, 2));
    return 1;
}

template <class T>
int Subtract(lua_State* L)
    requires isVector<T>
{
    Push(L, Check<T>(L, 1) - Check<T>(L, 2));
    return 1;
}

template <class T>
int Negate(lua_State* L)
    requires isVector<T>
{
    Push(L, Check<T>(L, 1) * -1.0f);
    return 1;
}

// A vector takes a number on either side; a quaternion must stand on the left, and either rotates
// a Vector3 or combines with another quaternion.
template <class T>
int Multiply(lua_State* L)
{
    if constexpr (isVector<T>) {
        if (lua_type(L, 1) == LUA_TNUMBER)
            Push(L, Check<T>(L, 2) * static_cast<float>(lua_tonumber(L, 1)));
        else
            Push(L, Check<T>(L, 1) * static_cast<float>(luaL_checknumber(L, 2)));
    } else {
        const Quaternion& q = Check<Quaternion>(L, 1);
        if (const Vector3* v = ValueTypeBinder<Vector3>::Test(L, 2))
            Push(L, q * *v);
        else
            Push(L, q * Check<Quaternion>(L, 2));
    }
    return 1;
}

template <class T>
int Divide(lua_State* L)
    requires isVector<T>
{
    // A zero divisor raises no error: Vector2(1, 0) / 0 multiplies by infinity and gives (inf,
    // nan).
    Push(L, Check<T>(L, 1) * (1.0f / static_cast<float>(luaL_checknumber(L, 2))));
    return 1;
}

template <class T>
int Dot(lua_State* L)
{
    lua_pushnumber(L, T::Dot(Check<T>(L, 1), Check<T>(L, 2)));
    return 1;
}

template <class T>
int Distance(lua_State* L)
{
    lua_pushnumber(L, T::Distance(Check<T>(L, 1), Check<T>(L, 2)));
    return 1;
}

int Euler(lua_State* L)
{
    Push(L, Quaternion::Euler(static_cast<float>(luaL_checknumber(L, 1)), static_cast<float>(luaL_checknumber(L, 2)),
                              static_cast<float>(luaL_checknumber(L, 3))));
    return 1;
}

// Type(x, y, ...): slot 1 is the type table.
template <class T>
int Construct(lua_State* L)
{
    // A missing or nil argument keeps the component's C++ default: Vector3(1) is (1, 0, 0), and
    // Quaternion(0, 1) is (0, 1, 0, 1) because w starts at 1.
    T value{};
    int i = 2;
    for (const auto& [name, member] : Fields<T>::list)
        value.*member = static_cast<float>(luaL_optnumber(L, i++, value.*member));
    Push(L, value);
    return 1;
}

template <class T>
void RegisterType(lua_State* L)
{
    // A second registration in the same state gets the existing metatable back and fills it again.
    luaL_newmetatable(L, ValueTypeName<T>::name);
    int metatable = lua_gettop(L);

    lua_newtable(L);
    int methods = lua_gettop(L);
    lua_pushcfunction(L, Dot<T>);
    lua_setfield(L, methods, "Dot");
    if constexpr (isVector<T>) {
        lua_pushcfunction(L, Distance<T>);
        lua_setfield(L, methods, "Distance");
    }

    // The closure keeps the methods table alive after it leaves the stack.
    lua_pushvalue(L, methods);
    lua_pushcclosure(L, Index<T>, 1);
    lua_setfield(L, metatable, "__index");
    const std::pair<const char*, lua_CFunction> operators[] = {
        {"__newindex", NewIndex<T>}, {"__eq", Equal<T>}, {"__tostring", ToString<T>}, {"__mul", Multiply<T>}};
    for (const auto& [name, function] : operators) {
        lua_pushcfunction(L, function);
        lua_setfield(L, metatable, name);
    }
    if constexpr (isVector<T>) {
        const std::pair<const char*, lua_CFunction> arithmetic[] = {
            {"__add", Add<T>}, {"__sub", Subtract<T>}, {"__unm", Negate<T>}, {"__div", Divide<T>}};
        for (const auto& [name, function] : arithmetic) {
            lua_pushcfunction(L, function);
            lua_setfield(L, metatable, name);
        }
    }

    // The type table: the static functions, and the constructor as its call.
    lua_newtable(L);
    int type = lua_gettop(L);
    // Each pass copies the key below the value, so rawset consumes one key and the other stays for
    // lua_next.
    lua_pushnil(L);
    while (lua_next(L, methods)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, type);
    }
    if constexpr (!isVector<T>) {
        // Added after the copy, so Euler is found on the type table but not through a quaternion
        // value.
        lua_pushcfunction(L, Euler);
        lua_setfield(L, type, "Euler");
    }
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, Construct<T>);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, type);

    // The type table takes the metatable's slot and settop drops the methods table, so the stack
    // grows by exactly one value. The metatable stays reachable through the registry.
    lua_replace(L, metatable);
    lua_settop(L, metatable);
}

} // namespace

void Vector2Binder::Register(lua_State* L) const { RegisterType<Vector2>(L); }
void Vector3Binder::Register(lua_State* L) const { RegisterType<Vector3>(L); }
void Vector4Binder::Register(lua_State* L) const { RegisterType<Vector4>(L); }
void QuaternionBinder::Register(lua_State* L) const { RegisterType<Quaternion>(L); }

} // namespace Engine::Interpreter
