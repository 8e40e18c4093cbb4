#include "Engine/Interpreter/Type.h"

#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "Engine/Interpreter/Errors.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "Engine/Text/TextValue.h"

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

namespace {

using Modules::Kind;
using Modules::Value;
using Internal::StackCodec;

struct Codecs {
    std::mutex mutex; // types are described while libraries load, possibly from more than one thread
    std::unordered_map<std::type_index, StackCodec> byType;
};

// Process-wide, not one of the owner's services: the codecs of the C++ types there are,
// described as the libraries load, so they outlive every restart of the engine.
Codecs& TheCodecs()
{
    static Codecs codecs;
    return codecs;
}

// The codec of a Native value of the C++ type; none for the kinds a Value has of its own.
const StackCodec* CodecFor(Kind kind, const std::type_info* held)
{
    if (kind != Kind::Native || !held)
        return nullptr;
    Codecs& c = TheCodecs();
    std::lock_guard lock(c.mutex);
    auto it = c.byType.find(*held);
    if (it == c.byType.end())
        throw InterpreterError(Text::TypeName(*held) + " has no form on the script stack");
    return &it->second;
}

Value ReadValue(lua_State* L, int i, Kind kind, const StackCodec* codec)
{
    switch (kind) {
    case Kind::None: return {};
    case Kind::Bool: return StackTraits<bool>::Read(L, i);
    case Kind::Int32: return StackTraits<int32_t>::Read(L, i);
    case Kind::Int64: return StackTraits<int64_t>::Read(L, i);
    case Kind::Single: return StackTraits<float>::Read(L, i);
    case Kind::Double: return StackTraits<double>::Read(L, i);
    case Kind::String: return StackTraits<std::string>::Read(L, i);
    case Kind::Object: break;
    case Kind::Native: return Value::Native(codec->read(L, i));
    }
    throw InterpreterError("A compiled hot-fix object has no script form");
}

void PushValue(lua_State* L, const Value& value, const StackCodec* codec)
{
    switch (value.kind()) {
    case Kind::None: lua_pushnil(L); return;
    case Kind::Bool: StackTraits<bool>::Push(L, value.get<bool>()); return;
    case Kind::Int32: StackTraits<int32_t>::Push(L, value.get<int32_t>()); return;
    case Kind::Int64: StackTraits<int64_t>::Push(L, value.get<int64_t>()); return;
    case Kind::Single: StackTraits<float>::Push(L, value.get<float>()); return;
    case Kind::Double: StackTraits<double>::Push(L, value.get<double>()); return;
    case Kind::String: StackTraits<std::string>::Push(L, value.get<std::string>()); return;
    case Kind::Object: break;
    case Kind::Native:
        (codec ? codec : CodecFor(Kind::Native, &value.native().type()))->push(L, value.native());
        return;
    }
    throw InterpreterError("A compiled hot-fix object has no script form");
}

// The object a method or field of `type` is called on, in slot 1.
void* Self(lua_State* L, const Modules::TypeInfo& type)
{
    void* self = Internal::ReadNative(L, 1, *type.cppType);
    if (!self)
        Internal::ThrowCast(L, 1, Internal::NativeTypeName(*type.cppType));
    return self;
}

// Calls a described method for script code: its arguments read by their kinds, its result
// pushed by its kind.
NativeMethod::Invoker MethodInvoker(const Modules::MethodInfo& method)
{
    std::vector<const StackCodec*> codecs;
    for (size_t i = 0; i < method.parameters.size(); ++i)
        codecs.push_back(CodecFor(method.parameters[i], method.parameterTypes[i]));
    const StackCodec* result = CodecFor(method.result, method.resultType);
    return [&method, codecs = std::move(codecs), result](NativeCall& call) -> int {
        const int count = static_cast<int>(codecs.size());
        Internal::CheckArgumentCount(call, count);
        void* self = method.isStatic ? nullptr : Self(call.L, *method.owner);
        std::vector<Value> args;
        args.reserve(codecs.size());
        for (int i = 0; i < count; ++i)
            args.push_back(ReadValue(call.L, call.first + i, method.parameters[i], codecs[i]));
        Value value;
        try {
            value = method.call(method, self, args);
        } catch (const Modules::ModuleError& e) {
            // What an instantiation refuses, it refuses as itself.
            if (!call.method.GenericDefinition())
                throw;
            throw InterpreterError(call.method.FullName() + ": " + e.what());
        }
        if (!method.returnsValue)
            return 0;
        PushValue(call.L, value, result);
        return 1;
    };
}

NativeMethod::Invoker FieldInvoker(const Modules::FieldInfo& field, const Modules::TypeInfo& owner)
{
    const StackCodec* codec = CodecFor(field.kind, field.cppType);
    return [&field, &owner, codec](NativeCall& call) -> int {
        Internal::CheckArgumentCount(call, 0);
        PushValue(call.L, field.Get(field.isStatic ? nullptr : Self(call.L, owner)), codec);
        return 1;
    };
}

} // namespace

namespace Internal {

void AddStackCodec(const std::type_info& held, StackCodec codec)
{
    Codecs& c = TheCodecs();
    std::lock_guard lock(c.mutex);
    c.byType.emplace(held, codec);
}

} // namespace Internal

NativeType::NativeType(const Modules::TypeInfo& description, Compiled compiled)
    : fullName_(description.fullName), cppType_(*description.cppType), isInterface_(description.isInterface),
      construct_(std::move(compiled.construct)), asAdaptor_(compiled.asAdaptor), pointerType_(compiled.pointerType),
      pointerFromAny_(compiled.pointerFromAny), pointerToAny_(compiled.pointerToAny)
{
    for (const Modules::BaseInfo& base : description.bases) {
        const NativeType* native = NativeTypes::Find(*base.type->cppType);
        if (!native)
            throw InterpreterError("The base type of " + fullName_ + " is not registered");
        if (native->IsInterface())
            interfaces_.push_back(native);
        else
            base_ = native;
        upcasts_.push_back({native, base.upcast});
    }
    for (const Modules::MethodInfo& m : description.methods)
        methods_.push_back(std::make_unique<NativeMethod>(*this, m.name, static_cast<int>(m.parameters.size()),
                                                          m.isStatic, m.isGeneric, MethodInvoker(m)));
    for (const Modules::FieldInfo& f : description.fields) {
        methods_.push_back(std::make_unique<NativeMethod>(*this, f.name, 0, f.isStatic, false, FieldInvoker(f, description)));
        methods_.back()->isProperty_ = true;
    }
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

// Process-wide, not one of the owner's services: a registry of what code exists, filled as the
// libraries load (and its types kept by those who described them), so it outlives every restart
// of the engine.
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
    static const NativeType& root = [] () -> const NativeType& {
        auto type = std::make_unique<NativeType>("Object", typeid(RootObject));
        type->pointerType_ = &typeid(RootObject*);
        type->methods_.push_back(std::make_unique<NativeMethod>(*type, "ToString", 0, false, false, [](NativeCall& call) {
            Internal::CheckArgumentCount(call, 0);
            StackTraits<std::string>::Push(call.L, Internal::TypeNameAt(call.L, 1));
            return 1;
        }));
        return Add(std::move(type));
    }();
    return root;
}

} // namespace Engine::Interpreter
