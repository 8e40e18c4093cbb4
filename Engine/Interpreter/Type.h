#pragma once
// What the domain knows of types and methods. A type is interpreted (a script class, see
// ScriptClass.h) or compiled (a NativeType: a C++ class offered to script code under a full
// name, with the methods script code may call). A compiled type is script code's view of the
// type's one description (Modules::TypeInfo, built with NativeTypeBuilder): its methods and
// fields call through the description, their values crossing the stack by their kinds.
// Compiled types register once per process in NativeTypes, the domain's view of what the
// compiled side has; a domain sees all of them.
#include <any>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

struct lua_State;

namespace Engine::Modules {
struct TypeInfo;
}

namespace Engine::Interpreter {

class AdaptorObject;
class Domain;
class NativeType;

class Method {
public:
    virtual ~Method() = default;
    virtual const std::string& Name() const = 0;
    // Parameters besides the instance.
    virtual int ParameterCount() const = 0;
    virtual bool IsInterpreted() const = 0;
    // "Zarn.CLog.LogStackTrace".
    virtual std::string FullName() const = 0;
};

// A type as reflection hands it out: a type object that can make a new object of its type.
class Type {
public:
    virtual ~Type() = default;
    virtual const std::string& FullName() const = 0;
    // A new object made by the type's parameterless constructor: a script object for a script
    // class, a shared_ptr<T> for a compiled type. Throws InterpreterError when the type has
    // no parameterless constructor.
    virtual std::any CreateInstance() const = 0;
};

class NativeMethod;

// One call of a compiled method from script code: its arguments are on the stack of L from
// slot `first` up (slot 1 holds the instance of an instance method), and the invoker pushes
// its results and returns their number.
struct NativeCall {
    lua_State* L;
    Domain& domain;
    const NativeMethod& method;
    int first;
};

class NativeMethod final : public Method {
public:
    using Invoker = std::function<int(NativeCall&)>;

    NativeMethod(const NativeType& owner, std::string name, int parameterCount, bool isStatic,
                 bool isGenericDefinition, Invoker invoke);
    // The instantiation of a generic method definition for the type arguments.
    NativeMethod(const NativeMethod& definition, std::vector<const Type*> typeArguments);

    const std::string& Name() const override { return name_; }
    int ParameterCount() const override { return parameterCount_; }
    bool IsInterpreted() const override { return false; }
    std::string FullName() const override;
    const NativeType& DeclaringType() const { return owner_; }
    bool IsStatic() const { return isStatic_; }
    bool IsGenericMethodDefinition() const { return isGenericDefinition_; }
    // A field read as object.name rather than called.
    bool IsProperty() const { return isProperty_; }
    // Of an instantiation: its definition and type arguments (none and empty otherwise).
    const NativeMethod* GenericDefinition() const { return definition_; }
    std::span<const Type* const> GenericArguments() const { return typeArguments_; }

    int Invoke(NativeCall& call) const { return invoke_(call); }

private:
    friend class NativeType;
    friend class NativeTypes;

    const NativeType& owner_;
    std::string name_;
    int parameterCount_;
    bool isStatic_;
    bool isGenericDefinition_;
    bool isProperty_ = false;
    Invoker invoke_;
    const NativeMethod* definition_ = nullptr;
    std::vector<const Type*> typeArguments_;
};

class NativeType final : public Type {
public:
    // What only the C++ class itself can tell: the forms of a pointer to it, how it makes an
    // object of itself, and whether an object is an adaptor.
    struct Compiled {
        const std::type_info* pointerType = nullptr;
        void* (*pointerFromAny)(const std::any&) = nullptr;
        std::any (*pointerToAny)(void*) = nullptr;
        AdaptorObject* (*asAdaptor)(void*) = nullptr;
        std::function<std::any()> construct;
    };
    // Script code's view of the description; its base types are registered already.
    NativeType(const Modules::TypeInfo& description, Compiled compiled);
    // A type without a description (the root).
    NativeType(std::string fullName, const std::type_info& cppType);

    const std::string& FullName() const override { return fullName_; }
    std::any CreateInstance() const override;

    const std::type_info& CppType() const { return cppType_; }
    bool IsInterface() const { return isInterface_; }
    // The compiled base class, if any; interfaces are listed apart.
    const NativeType* BaseType() const { return base_; }
    std::span<const NativeType* const> Interfaces() const { return interfaces_; }
    const std::vector<std::unique_ptr<NativeMethod>>& Methods() const { return methods_; }
    // The first method of that name (and parameter count, unless negative), base types
    // included; none when there is none.
    const NativeMethod* GetMethod(std::string_view name, int parameterCount = -1) const;
    // The type is `other`, or derives from it or implements it.
    bool IsAssignableTo(const NativeType& other) const;
    // An object of this type as a pointer of the base class `target`; none when there is no
    // way from one to the other.
    void* CastTo(void* object, const NativeType& target) const;
    // The object behind a pointer of this type as an adaptor object, when it is one.
    AdaptorObject* AsAdaptor(void* object) const { return asAdaptor_ ? asAdaptor_(object) : nullptr; }
    // A pointer of this type (T*) in and out of an any.
    const std::type_info& PointerType() const { return *pointerType_; }
    void* PointerFromAny(const std::any& value) const { return pointerFromAny_(value); }
    std::any PointerToAny(void* object) const { return pointerToAny_(object); }

private:
    friend class NativeTypes;

    std::string fullName_;
    const std::type_info& cppType_;
    bool isInterface_ = false;
    const NativeType* base_ = nullptr;
    std::vector<const NativeType*> interfaces_;
    std::vector<std::unique_ptr<NativeMethod>> methods_;
    std::vector<std::pair<const NativeType*, void* (*)(void*)>> upcasts_;
    std::function<std::any()> construct_;
    AdaptorObject* (*asAdaptor_)(void*) = nullptr;
    const std::type_info* pointerType_ = nullptr;
    void* (*pointerFromAny_)(const std::any&) = nullptr;
    std::any (*pointerToAny_)(void*) = nullptr;
};

// The compiled types script code can reach. Types are added once, when the library that
// defines them loads, and stay for the process.
class NativeTypes {
public:
    // Throws InterpreterError when a type of that name or C++ type is there already.
    static const NativeType& Add(std::unique_ptr<NativeType> type);
    static const NativeType* Find(std::string_view fullName);
    static const NativeType* Find(const std::type_info& cppType);
    // The type whose pointer type (T*) this is.
    static const NativeType* FindPointer(const std::type_info& pointerType);
    // The root of every type: "Object", whose compiled "ToString" answers the type's name.
    static const NativeType& Object();
};

} // namespace Engine::Interpreter
