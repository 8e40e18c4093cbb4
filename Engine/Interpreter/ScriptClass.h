#pragma once
// Interpreted types: classes written in Lua. A script defines one with
//
//     local Res = class("Game.Res", IDisposable)      -- full name, then bases
//     function Res:ctor() self.open = true end         -- parameterless constructor
//     function Res:Dispose() self.open = false end
//
// A base is another script class (at most one) or a compiled type from import(); compiled
// interfaces are what the class implements for compiled code (through a cross-binding
// adaptor). Methods are the functions of the class table, looked up along the script bases;
// a method's parameter count is its Lua function's, less `self`. Record classes list their
// fields in order, with type names, as `Row.fields = { "id:Int32", "name:String" }`.
#include <any>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Interpreter/LuaRef.h"
#include "Engine/Interpreter/Type.h"

namespace Engine::Interpreter {

class ScriptClass;
class ScriptInstance;
using ScriptObject = std::shared_ptr<ScriptInstance>;

class ScriptMethod final : public Method {
public:
    ScriptMethod(std::shared_ptr<const ScriptClass> declaringType, std::string name, int parameterCount,
                 LuaRef function);

    const std::string& Name() const override { return name_; }
    int ParameterCount() const override { return parameterCount_; }
    bool IsInterpreted() const override { return true; }
    std::string FullName() const override;
    const ScriptClass& DeclaringType() const { return *declaringType_; }
    void Push(lua_State* L) const { function_.Push(L); }

private:
    std::shared_ptr<const ScriptClass> declaringType_;
    std::string name_;
    int parameterCount_;
    LuaRef function_;
};

// The type object of a script class, as reflection hands it out.
class ScriptTypeObject final : public Type {
public:
    explicit ScriptTypeObject(const ScriptClass& scriptClass) : class_(scriptClass) {}
    const std::string& FullName() const override;
    std::any CreateInstance() const override;
    const ScriptClass& Class() const { return class_; }

private:
    const ScriptClass& class_;
};

// The domain's wrapper around a compiled type.
class NativeTypeWrapper final : public Type {
public:
    explicit NativeTypeWrapper(const NativeType& type) : type_(type) {}
    const std::string& FullName() const override { return type_.FullName(); }
    std::any CreateInstance() const override { return type_.CreateInstance(); }
    const NativeType& RealType() const { return type_; }

private:
    const NativeType& type_;
};

// One declared field of a record class.
struct ScriptField {
    std::string name;
    std::string typeName;
};

class ScriptClass : public std::enable_shared_from_this<ScriptClass> {
public:
    ScriptClass(std::string fullName, std::shared_ptr<const ScriptClass> base,
                std::vector<const NativeType*> nativeBases, LuaRef table, LuaRef instanceMetatable);

    const std::string& FullName() const { return fullName_; }
    const ScriptClass* BaseClass() const { return base_.get(); }
    // The first compiled base class of the class or its script bases, else none.
    const NativeType* FirstNativeBaseType() const;
    // The first compiled interface of the class or its script bases, else none.
    const NativeType* FirstNativeInterface() const;
    // The compiled type among its bases (own or inherited) that `type` is or derives from.
    const NativeType* NativeBaseAssignableTo(const NativeType& type) const;
    // Every compiled base (own, then inherited).
    std::vector<const NativeType*> NativeBases() const;

    // The method of that name (and parameter count, unless negative) as the class table or
    // its script bases hold it now; none when there is none.
    std::shared_ptr<const ScriptMethod> GetMethod(std::string_view name, int parameterCount = -1) const;
    // The method a call of `method` runs on an instance of the class: a script method of the
    // same name and parameter count, else `method` itself when it is a compiled method of a
    // type the class derives from (every class derives from the root Object); else none.
    std::shared_ptr<const Method> GetVirtualMethod(const Method& method) const;

    // A new instance made by the script constructor `ctor` (run with the arguments, when the
    // class has one). What the constructor raises goes to the caller.
    ScriptObject Instantiate(std::span<const std::any> args = {}) const;
    const Type& TypeObject() const { return typeObject_; }

    // The declared fields, in order (empty unless the class lists them).
    std::vector<ScriptField> Fields() const;

    void PushTable(lua_State* L) const { table_.Push(L); }
    void PushInstanceMetatable(lua_State* L) const { instanceMetatable_.Push(L); }
    const void* InstanceMetatablePointer() const { return instanceMetatable_.Pointer(); }
    const void* TablePointer() const { return table_.Pointer(); }
    std::shared_ptr<Runtime> runtime() const { return table_.runtime(); }

private:
    std::string fullName_;
    std::shared_ptr<const ScriptClass> base_;
    std::vector<const NativeType*> nativeBases_;
    LuaRef table_;
    LuaRef instanceMetatable_;
    ScriptTypeObject typeObject_;
};

// An instance of a script class, held from C++. One object per script table: handing the
// same table to C++ twice gives the same ScriptInstance while one is alive.
class ScriptInstance {
public:
    ScriptInstance(std::shared_ptr<const ScriptClass> type, LuaRef table);

    const ScriptClass& Type() const { return *type_; }
    void Push(lua_State* L) const { table_.Push(L); }
    bool BelongsTo(lua_State* L) const { return table_.runtime().get() == &Runtime::Of(L); }
    // The class's script ToString when it has one, else the class's full name.
    std::string ToString() const;

    // The adaptor object compiled code sees this instance through (kept while compiled code
    // holds it, so one instance keeps one adaptor object).
    std::weak_ptr<AdaptorObject> adaptor;

private:
    std::shared_ptr<const ScriptClass> type_;
    LuaRef table_;
};

} // namespace Engine::Interpreter
