#pragma once
// What a module tells about one of its types: its full name, its public static methods by name
// with their parameter kinds, its constructors, and (for records) its public fields in
// declaration order with their type names. Looking a member up by name is a search of these
// lists; nothing is cached between calls.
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
    Kind result = Kind::None;       // None also for a method that returns nothing
    bool returnsValue = false;      // false: the method returns nothing
    ErasedFunction function = nullptr;
    const std::type_info* functionType = nullptr;   // the real signature of `function`
    Value (*call)(ErasedFunction, std::span<const Value>) = nullptr;
    const TypeInfo* owner = nullptr;

    // Calls the method with the arguments, which must match its parameters in number and kind;
    // throws ModuleError naming the method otherwise. What the method throws goes through.
    Value Invoke(std::span<const Value> args) const;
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
    // The simple type name for the types of the mapper's table ("Int32", "Int32[]", "String",
    // "List<Int32[]>", "List<List<Int32[]>>", ...); the full name for a registered type
    // ("ZarnHot.Lang"); the name the module gave for any other type ("UInt32", an enum's).
    std::string typeName;
    bool isStatic = false;
    // Sets the field of the object (ignored for a static field). None sets the zero value; a
    // value of another type throws ModuleError.
    void Set(void* object, FieldValue&& value) const { set(*this, object, std::move(value)); }

    void (*set)(const FieldInfo&, void*, FieldValue&&) = nullptr;
    // The member pointer (or the address of a static field), as the setter reads it back.
    alignas(std::max_align_t) unsigned char where[16] = {};
};

struct TypeInfo {
    std::string fullName;                    // "ZarnHot.Main"
    std::string name;                        // "Main": the part after the last '.'
    const std::type_info* cppType = nullptr; // the C++ class, for types that make instances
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
