#include "Engine/Interpreter/Type.h"

#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "Engine/Interpreter/Errors.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"

namespace Engine::Interpreter {

NativeMethod::NativeMethod(const NativeType& owner, std::string name, int parameterCount, bool isStatic,
                           bool isGenericDefinition, Invoker invoke)
    : owner_(owner), name_(std::move(name)), parameterCount_(parameterCount), isStatic_(isStatic),
      isGenericDefinition_(isGenericDefinition), invoke_(std::move(invoke))
{
}

NativeMethod::NativeMethod(const NativeMethod& definition, std::vector<const Type*> typeArguments)
    : owner_(definition.owner_), name_(definition.name_), parameterCount_(definition.parameterCount_),
      isStatic_(definition.isStatic_), isGenericDefinition_(false), invoke_(definition.invoke_),
      definition_(&definition), typeArguments_(std::move(typeArguments))
{
}

std::string NativeMethod::FullName() const
{
    std::string name = owner_.FullName() + "." + name_;
    if (!typeArguments_.empty()) {
        name += '<';
        for (size_t i = 0; i < typeArguments_.size(); ++i)
            name += (i ? ", " : "") + typeArguments_[i]->FullName();
        name += '>';
    }
    return name;
}

NativeType::NativeType(std::string fullName, const std::type_info& cppType)
    : fullName_(std::move(fullName)), cppType_(cppType)
{
}

std::any NativeType::CreateInstance() const
{
    if (!construct_)
        throw InterpreterError(fullName_ + " has no parameterless constructor");
    return construct_();
}

const NativeMethod* NativeType::GetMethod(std::string_view name, int parameterCount) const
{
    for (const NativeType* type = this; type; type = type->base_) {
        for (const auto& method : type->methods_)
            if (method->Name() == name && (parameterCount < 0 || method->ParameterCount() == parameterCount))
                return method.get();
    }
    // Every type derives from the root.
    if (this != &NativeTypes::Object())
        return NativeTypes::Object().GetMethod(name, parameterCount);
    return nullptr;
}

bool NativeType::IsAssignableTo(const NativeType& other) const
{
    if (&other == &NativeTypes::Object())
        return true;
    for (const NativeType* type = this; type; type = type->base_) {
        if (type == &other)
            return true;
        for (const NativeType* i : type->interfaces_)
            if (i->IsAssignableTo(other))
                return true;
    }
    return false;
}

void* NativeType::CastTo(void* object, const NativeType& target) const
{
    if (this == &target)
        return object;
    for (const auto& [base, upcast] : upcasts_)
        if (void* cast = base->CastTo(upcast(object), target))
            return cast;
    return nullptr;
}

namespace {

struct Registry {
    std::mutex mutex; // types register while libraries load, possibly from more than one thread
    std::vector<std::unique_ptr<NativeType>> types;
    std::map<std::string, const NativeType*, std::less<>> byName;
    std::unordered_map<std::type_index, const NativeType*> byType;
    std::unordered_map<std::type_index, const NativeType*> byPointer;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// The root type: no instances of its own; its ToString answers the name of what it is called on.
struct RootObject {};

} // namespace

const NativeType& NativeTypes::Add(std::unique_ptr<NativeType> type)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (r.byName.count(type->FullName()) || r.byType.count(type->CppType()))
        throw InterpreterError("The compiled type " + type->FullName() + " is registered twice");
    const NativeType& added = *type;
    r.byName.emplace(added.FullName(), &added);
    r.byType.emplace(added.CppType(), &added);
    r.byPointer.emplace(added.PointerType(), &added);
    r.types.push_back(std::move(type));
    return added;
}

const NativeType* NativeTypes::Find(std::string_view fullName)
{
    Object();
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(fullName);
    return it == r.byName.end() ? nullptr : it->second;
}

const NativeType* NativeTypes::Find(const std::type_info& cppType)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(cppType);
    return it == r.byType.end() ? nullptr : it->second;
}

const NativeType* NativeTypes::FindPointer(const std::type_info& pointerType)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.byPointer.find(pointerType);
    return it == r.byPointer.end() ? nullptr : it->second;
}

const NativeType& NativeTypes::Object()
{
    static const NativeType& root = NativeTypeBuilder<RootObject>("Object")
                                        .Custom("ToString", 0, false,
                                                 [](NativeCall& call) {
                                                     Internal::CheckArgumentCount(call, 0);
                                                     StackTraits<std::string>::Push(call.L, Internal::TypeNameAt(call.L, 1));
                                                     return 1;
                                                 })
                                        .Register();
    return root;
}

} // namespace Engine::Interpreter
