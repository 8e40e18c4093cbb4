#pragma once
// The one description of a compiled type, whoever offers it: a module's type that the host
// calls by name, a record the row mapper fills, a type script code sees. It holds the type's
// full name, its base type and interfaces, its methods by name with their parameter and result
// kinds, its constructors, and its public fields in declaration order with their type names,
// value kinds, getters and setters. Looking a member up by name is a search of these lists;
// nothing is cached between calls.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "Engine/Modules/Value.h"
#include "Engine/Text/DateFormat.h"

namespace Engine::Modules {

// A plain function of any signature; the method that holds it knows the real one.
using ErasedFunction = void (*)();

struct MethodInfo {
    std::string name;
    std::vector<Kind> parameters;
    // The C++ type each parameter's Value holds (for a Native value, the type it must hold).
    std::vector<const std::type_info*> parameterTypes;
    Kind result = Kind::None;       // None also for a method that returns nothing
    const std::type_info* resultType = nullptr;
    bool returnsValue = false;      // false: the method returns nothing
    bool isStatic = true;           // false: called on an object of its type
    // A generic method definition: script code calls its instantiations, through a redirection.
    bool isGeneric = false;
    ErasedFunction function = nullptr;              // a static method's, or one taking the object first
    const std::type_info* functionType = nullptr;   // the real signature of `function`
    // Calls the method on `self` (ignored when static) with arguments that match its parameters.
    Value (*call)(const MethodInfo&, void* self, std::span<const Value>) = nullptr;
    // A member function, as `call` reads it back.
    alignas(std::max_align_t) unsigned char member[16] = {};
    const TypeInfo* owner = nullptr;

    // Calls the static method with the arguments, which must match its parameters in number and
    // kind; throws ModuleError naming the method otherwise. What the method throws goes through.
    Value Invoke(std::span<const Value> args) const;
    // As Invoke, on an object of the method's type (for a static method, the object is ignored).
    Value InvokeOn(void* self, std::span<const Value> args) const;
    // The method as a plain function of exactly the given C++ signature; throws ModuleError
    // otherwise.
    template <class R, class... A>
    R (*Bind() const)(A...);

    std::string Signature() const;   // "ZarnHot.Main.Update(Single)"
    void CheckArguments(std::span<const Value> args) const;
};

struct ConstructorInfo {
    std::vector<Kind> parameters;
    Instance (*call)(const TypeInfo&, std::span<const Value>) = nullptr;
};

// A field value as a row mapper or a caller computes it: one alternative per type name the
// mapper knows, an instance for fields of registered types, none for the zero value.
using FieldValue = std::variant<std::monostate, uint8_t, int16_t, int32_t, int64_t, float, double, bool, std::string,
    Text::DateTime, std::vector<uint8_t>, std::vector<int16_t>, std::vector<int32_t>, std::vector<int64_t>,
    std::vector<float>, std::vector<double>, std::vector<bool>, std::vector<std::string>,
    std::vector<std::vector<int32_t>>, std::vector<std::vector<std::vector<int32_t>>>, Instance>;

struct FieldInfo {
    std::string name;
    // What the getter gives: its kind and the C++ type it holds.
    Kind kind = Kind::None;
    const std::type_info* cppType = nullptr;
    // The simple type name for the types of the mapper's table ("Int32", "Int32[]", "String",
    // "List<Int32[]>", "List<List<Int32[]>>", ...); the full name for a registered type
    // ("ZarnHot.Lang"); the name the module gave for any other type ("UInt32", an enum's).
    std::string typeName;
    bool isStatic = false;
    // Sets the field of the object (ignored for a static field). None sets the zero value; a
    // value of another type throws ModuleError.
    void Set(void* object, FieldValue&& value) const { set(*this, object, std::move(value)); }
    // The field's value on the object (ignored for a static field).
    Value Get(const void* object) const { return get(*this, object); }
    // The field itself, of C++ type `cppType`, in the object (a static field's own place), for
    // a reader that writes the value there instead of handing it to Set.
    void* Address(void* object) const { return address(*this, object); }

    void (*set)(const FieldInfo&, void*, FieldValue&&) = nullptr;
    Value (*get)(const FieldInfo&, const void*) = nullptr;
    void* (*address)(const FieldInfo&, void*) = nullptr;
    // The member pointer (or the address of a static field), as the setter reads it back.
    alignas(std::max_align_t) unsigned char where[16] = {};
};

// A base class or an interface of a type, and how an object of the type becomes one of it.
struct BaseInfo {
    const TypeInfo* type = nullptr;
    void* (*upcast)(void*) = nullptr;
};

struct TypeInfo {
    std::string fullName;                    // "ZarnHot.Main"
    std::string name;                        // "Main": the part after the last '.'
    const std::type_info* cppType = nullptr; // the C++ class, for types that make instances
    bool isInterface = false;
    std::vector<BaseInfo> bases;             // the base class and the interfaces, as given
    std::vector<MethodInfo> methods;
    std::vector<ConstructorInfo> constructors;
    std::vector<FieldInfo> fields;           // declaration order

    // None when the type has no method of that name.
    const MethodInfo* FindMethod(std::string_view methodName) const;
    // Makes an instance with the constructor whose parameters match the arguments' kinds;
    // throws ModuleError when there is none.
    Instance CreateInstance(std::span<const Value> args = {}) const;
};

template <class T>
std::shared_ptr<T> Instance::As() const
{
    if (!object || !type || !type->cppType || *type->cppType != typeid(T))
        return nullptr;
    return std::static_pointer_cast<T>(object);
}

template <class R, class... A>
R (*MethodInfo::Bind() const)(A...)
{
    if (!functionType || *functionType != typeid(R (*)(A...)))
        throw ModuleError("Method " + Signature() + " does not have the signature asked for");
    return reinterpret_cast<R (*)(A...)>(function);
}

} // namespace Engine::Modules
