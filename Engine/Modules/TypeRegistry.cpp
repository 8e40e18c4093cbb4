#include "Engine/Modules/TypeRegistry.h"

#include <algorithm>

#include <fmt/format.h>

namespace Engine::Modules {

namespace {

// A full name is dot-separated parts of letters, digits, '_' and '`' (nested and generic
// names keep theirs); nothing else, so that lookups never depend on spacing.
bool ValidFullName(std::string_view name)
{
    if (name.empty() || name.front() == '.' || name.back() == '.')
        return false;
    char previous = 0;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '`' || c == '.' || c == '+';
        if (!ok || (c == '.' && previous == '.'))
            return false;
        previous = c;
    }
    return true;
}

} // namespace

namespace Internal {

bool IsBuiltinTypeName(std::string_view name)
{
    static constexpr std::string_view names[] = {"Byte", "Int16", "Int32", "Int64", "Single", "Double", "Boolean",
        "String", "DateTime", "Byte[]", "Int16[]", "Int32[]", "Int64[]", "Single[]", "Double[]", "Boolean[]",
        "String[]", "List<Int32[]>", "List<List<Int32[]>>"};
    for (std::string_view n : names)
        if (n == name)
            return true;
    return false;
}

void ThrowFieldValue(const FieldInfo& field)
{
    throw ModuleError(fmt::format("Field {} ({}) cannot take a value of another type", field.name, field.typeName));
}

} // namespace Internal

TypeInfo& TypeRegistry::Add(std::string fullName, const std::type_info* cppType)
{
    if (!ValidFullName(fullName))
        throw RegistrationError(fmt::format("\"{}\" is not a type name", fullName));
    if (byName_.count(fullName))
        throw RegistrationError(fmt::format("Type {} is registered twice", fullName));
    if (cppType && Find(*cppType))
        throw RegistrationError(fmt::format("Type {}: its C++ class is registered already as {}", fullName,
            Find(*cppType)->fullName));
    auto type = std::make_unique<TypeInfo>();
    type->fullName = std::move(fullName);
    auto dot = type->fullName.rfind('.');
    type->name = dot == std::string::npos ? type->fullName : type->fullName.substr(dot + 1);
    type->cppType = cppType;
    TypeInfo& added = *type;
    byName_.emplace(added.fullName, &added);
    types_.push_back(std::move(type));
    return added;
}

const TypeInfo* TypeRegistry::Find(std::string_view fullName) const
{
    auto it = byName_.find(fullName);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& cppType) const
{
    for (const auto& t : types_)
        if (t->cppType && *t->cppType == cppType)
            return t.get();
    return nullptr;
}

void TypeBuilderBase::Fail(const std::string& what) const
{
    throw RegistrationError("Type " + type_.fullName + ": " + what);
}

TypeInfo& TypeBuilderBase::AddNative(std::string fullName, const std::type_info* cppType)
{
    std::lock_guard lock(NativeRecordsMutex());
    return NativeRecords().Add(std::move(fullName), cppType);
}

void TypeBuilderBase::AddMethod(MethodInfo method)
{
    if (!ValidFullName(method.name) || method.name.find('.') != std::string::npos)
        Fail(fmt::format("\"{}\" is not a method name", method.name));
    // Calls find methods by name alone, so a second one of the same name could never be reached;
    // a generic definition is reached through its instantiations only.
    for (const MethodInfo& m : type_.methods)
        if (m.name == method.name && m.isGeneric == method.isGeneric)
            Fail("method " + method.name + " is registered twice");
    type_.methods.push_back(std::move(method));
}

void TypeBuilderBase::AddConstructor(ConstructorInfo constructor)
{
    for (const auto& c : type_.constructors)
        if (c.parameters == constructor.parameters)
            Fail("a constructor with these parameters is registered twice");
    type_.constructors.push_back(std::move(constructor));
}

void TypeBuilderBase::AddField(FieldInfo field)
{
    if (!ValidFullName(field.name) || field.name.find('.') != std::string::npos)
        Fail(fmt::format("\"{}\" is not a field name", field.name));
    if (std::any_of(type_.fields.begin(), type_.fields.end(), [&](const FieldInfo& f) { return f.name == field.name; }))
        Fail("field " + field.name + " is registered twice");
    type_.fields.push_back(std::move(field));
}

std::string NativeRecordName(const std::type_info& type)
{
    std::string cpp = Text::TypeName(type), name;
    for (size_t i = 0; i < cpp.size(); ++i) {
        if (cpp.compare(i, 2, "::") == 0) {
            name += '.';
            ++i;
        } else {
            char c = cpp[i];
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            name += ok ? c : '_';
        }
    }
    return name;
}

// Process-wide, not one of the owner's services: a registry of what code exists, filled as the
// libraries load and their records are first described (and the descriptions kept by those who
// asked), so it outlives every restart of the engine, as the code does.
TypeRegistry& NativeRecords()
{
    static TypeRegistry registry;
    return registry;
}

std::mutex& NativeRecordsMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace Engine::Modules
