#pragma once
// The types a module registers, by full name, and the builder its registration function
// writes them with. A module's registration reads like this:
//
//   ZARN_MODULE(types)
//   {
//       types.Type("ZarnHot.Main")
//           .Method("Start", &Main::Start)
//           .Method("Update", &Main::Update);
//       types.Type<Lang>("ZarnHot.Lang").Constructor<>().Constructor<std::string>();
//       types.Record<HeroRow>("ZarnHot.HeroRow");   // the fields its ZARN_RECORD lists
//   }
//
// Methods are static functions, found later by name alone, so one name stands for one method.
// Parameter kinds, field type names and constructors come from the C++ signatures; everything
// is checked as it is registered, and a mistake throws RegistrationError naming it.
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <cstring>

#include <nlohmann/json.hpp>

#include "Engine/Modules/TypeInfo.h"
#include "Engine/Text/TextValue.h"

namespace Engine::Modules {

class RegistrationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <class T>
class TypeBuilder;

namespace Internal {

// How a C++ parameter type takes its argument out of a Value.
template <class A>
struct Param;
template <class A>
struct ScalarParam {
    static constexpr Kind kind = Value::KindOf<A>();
    static A Get(const Value& v) { return v.get<A>(); }
};
template <>
struct Param<bool> : ScalarParam<bool> {};
template <>
struct Param<int32_t> : ScalarParam<int32_t> {};
template <>
struct Param<int64_t> : ScalarParam<int64_t> {};
template <>
struct Param<float> : ScalarParam<float> {};
template <>
struct Param<double> : ScalarParam<double> {};
// Texts and instances bind to the argument array's own copy; a by-value parameter copies it.
template <>
struct Param<std::string> {
    static constexpr Kind kind = Kind::String;
    static const std::string& Get(const Value& v) { return v.get<std::string>(); }
};
template <>
struct Param<const std::string&> : Param<std::string> {};
template <>
struct Param<std::string_view> : Param<std::string> {};
template <>
struct Param<Instance> {
    static constexpr Kind kind = Kind::Object;
    static const Instance& Get(const Value& v) { return v.get<Instance>(); }
};
template <>
struct Param<const Instance&> : Param<Instance> {};

template <class R>
constexpr Kind ResultKind()
{
    if constexpr (std::is_void_v<R> || std::is_same_v<R, Value>)
        return Kind::None;
    else if constexpr (std::is_same_v<R, const char*> || std::is_same_v<R, std::string_view>)
        return Kind::String;
    else
        return Value::KindOf<std::decay_t<R>>();
}

template <class R, class... A, size_t... I>
Value CallWith(ErasedFunction f, std::span<const Value> args, std::index_sequence<I...>)
{
    auto fn = reinterpret_cast<R (*)(A...)>(f);
    (void)args;   // unused when there are no parameters
    if constexpr (std::is_void_v<R>) {
        fn(Param<A>::Get(args[I])...);
        return {};
    } else {
        return Value(fn(Param<A>::Get(args[I])...));
    }
}

template <class R, class... A>
Value Call(ErasedFunction f, std::span<const Value> args)
{
    return CallWith<R, A...>(f, args, std::index_sequence_for<A...>{});
}

template <class T, class... A, size_t... I>
Instance ConstructWith(const TypeInfo& type, std::span<const Value> args, std::index_sequence<I...>)
{
    (void)args;
    return Instance{std::make_shared<T>(Param<A>::Get(args[I])...), &type};
}

template <class T, class... A>
Instance Construct(const TypeInfo& type, std::span<const Value> args)
{
    return ConstructWith<T, A...>(type, args, std::index_sequence_for<A...>{});
}

template <class M>
struct IsSharedPtr : std::false_type {};
template <class U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};

template <class M, class V>
struct IsAlternative;
template <class M, class... V>
struct IsAlternative<M, std::variant<V...>> : std::bool_constant<(std::is_same_v<M, V> || ...)> {};

// The type name of a field of a type the row mapper's table names; empty for any other.
template <class M>
constexpr std::string_view BuiltinTypeName()
{
    using std::vector;
    if constexpr (std::is_same_v<M, uint8_t>) return "Byte";
    else if constexpr (std::is_same_v<M, int16_t>) return "Int16";
    else if constexpr (std::is_same_v<M, int32_t>) return "Int32";
    else if constexpr (std::is_same_v<M, int64_t>) return "Int64";
    else if constexpr (std::is_same_v<M, float>) return "Single";
    else if constexpr (std::is_same_v<M, double>) return "Double";
    else if constexpr (std::is_same_v<M, bool>) return "Boolean";
    else if constexpr (std::is_same_v<M, std::string>) return "String";
    else if constexpr (std::is_same_v<M, Text::DateTime>) return "DateTime";
    else if constexpr (std::is_same_v<M, vector<uint8_t>>) return "Byte[]";
    else if constexpr (std::is_same_v<M, vector<int16_t>>) return "Int16[]";
    else if constexpr (std::is_same_v<M, vector<int32_t>>) return "Int32[]";
    else if constexpr (std::is_same_v<M, vector<int64_t>>) return "Int64[]";
    else if constexpr (std::is_same_v<M, vector<float>>) return "Single[]";
    else if constexpr (std::is_same_v<M, vector<double>>) return "Double[]";
    else if constexpr (std::is_same_v<M, vector<bool>>) return "Boolean[]";
    else if constexpr (std::is_same_v<M, vector<std::string>>) return "String[]";
    else if constexpr (std::is_same_v<M, vector<vector<int32_t>>>) return "List<Int32[]>";
    else if constexpr (std::is_same_v<M, vector<vector<vector<int32_t>>>>) return "List<List<Int32[]>>";
    else return {};
}

// Whether the name is one the row mapper's table gives a reader to.
bool IsBuiltinTypeName(std::string_view name);

[[noreturn]] void ThrowFieldValue(const FieldInfo& field);

template <class M>
void Assign(M& member, FieldValue&& value, const FieldInfo& field)
{
    if (value.index() == 0) {
        member = M{};
        return;
    }
    if constexpr (IsSharedPtr<M>::value) {
        if (auto* i = std::get_if<Instance>(&value)) {
            auto typed = i->template As<typename M::element_type>();
            if (typed || !i->object) {
                member = std::move(typed);
                return;
            }
        }
    } else if constexpr (IsAlternative<M, FieldValue>::value) {
        if (auto* v = std::get_if<M>(&value)) {
            member = std::move(*v);
            return;
        }
    }
    ThrowFieldValue(field);
}

template <class T, class M>
void SetMember(const FieldInfo& field, void* object, FieldValue&& value)
{
    M T::*member;
    std::memcpy(&member, field.where, sizeof member);
    Assign(static_cast<T*>(object)->*member, std::move(value), field);
}

template <class M>
void SetStatic(const FieldInfo& field, void*, FieldValue&& value)
{
    M* target;
    std::memcpy(&target, field.where, sizeof target);
    Assign(*target, std::move(value), field);
}

} // namespace Internal

class TypeRegistry {
public:
    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // A type of static methods only (T = void), or a C++ class whose instances its
    // constructors make.
    template <class T = void>
    TypeBuilder<T> Type(std::string fullName);
    // A record type: a class with a constructor without arguments and its fields, as its
    // ZARN_RECORD (or ZARN_RECORD_OF) lists them; more fields may follow with Field.
    template <class T>
    TypeBuilder<T> Record(std::string fullName);

    // None when no type has the name.
    const TypeInfo* Find(std::string_view fullName) const;
    // None when the C++ class is not registered here.
    const TypeInfo* Find(const std::type_info& cppType) const;
    // In registration order.
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

private:
    TypeInfo& Add(std::string fullName, const std::type_info* cppType);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
};

// The checks every builder makes, whatever its class.
class TypeBuilderBase {
public:
    const TypeInfo& info() const { return type_; }

protected:
    TypeBuilderBase(TypeRegistry& registry, TypeInfo& type) : registry_(registry), type_(type) {}

    void AddMethod(MethodInfo method);
    void AddConstructor(ConstructorInfo constructor);
    void AddField(FieldInfo field);
    [[noreturn]] void Fail(const std::string& what) const;

    TypeRegistry& registry_;
    TypeInfo& type_;
};

template <class T>
class TypeBuilder : public TypeBuilderBase {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& type) : TypeBuilderBase(registry, type) {}

    template <class R, class... A>
    TypeBuilder& Method(std::string name, R (*function)(A...))
    {
        MethodInfo m;
        m.name = std::move(name);
        m.parameters = {Internal::Param<A>::kind...};
        m.result = Internal::ResultKind<R>();
        m.returnsValue = !std::is_void_v<R>;
        m.function = reinterpret_cast<ErasedFunction>(function);
        m.functionType = &typeid(R (*)(A...));
        m.call = &Internal::Call<R, A...>;
        m.owner = &type_;
        AddMethod(std::move(m));
        return *this;
    }

    template <class... A>
    TypeBuilder& Constructor()
    {
        static_assert(!std::is_void_v<T>, "constructors belong to a type registered with its C++ class");
        static_assert(std::is_constructible_v<T, std::remove_cvref_t<A>...>, "the class has no such constructor");
        AddConstructor({{Internal::Param<A>::kind...}, &Internal::Construct<T, A...>});
        return *this;
    }

    // A field of the class. Its type name comes from the member's type; a type the row
    // mapper's table does not name needs the name given (an enum's, "UInt32"), and a field
    // holding an instance of a registered type is a std::shared_ptr of its class.
    template <class M, class C = T>
        requires(!std::is_void_v<C>)
    TypeBuilder& Field(std::string name, M C::*member, std::string typeName = {})
    {
        FieldInfo f = MakeField<M>(std::move(name), std::move(typeName), &Internal::SetMember<C, M>);
        static_assert(sizeof member <= sizeof f.where);
        std::memcpy(f.where, &member, sizeof member);
        AddField(std::move(f));
        return *this;
    }
    // A static field: set through its address.
    template <class M>
    TypeBuilder& Field(std::string name, M* staticField, std::string typeName = {})
    {
        FieldInfo f = MakeField<M>(std::move(name), std::move(typeName), &Internal::SetStatic<M>);
        f.isStatic = true;
        std::memcpy(f.where, &staticField, sizeof staticField);
        AddField(std::move(f));
        return *this;
    }

private:
    template <class M>
    FieldInfo MakeField(std::string name, std::string typeName, void (*set)(const FieldInfo&, void*, FieldValue&&))
    {
        FieldInfo f;
        f.name = std::move(name);
        f.set = set;
        constexpr std::string_view builtin = Internal::BuiltinTypeName<M>();
        if constexpr (!builtin.empty()) {
            if (!typeName.empty() && typeName != builtin)
                Fail("field " + f.name + " is a " + std::string(builtin) + ", not a " + typeName);
            f.typeName = builtin;
        } else if constexpr (Internal::IsSharedPtr<M>::value) {
            const TypeInfo* held = registry_.Find(typeid(typename M::element_type));
            if (!held)
                Fail("field " + f.name + " holds a class that is not registered (register it first)");
            if (!typeName.empty() && typeName != held->fullName)
                Fail("field " + f.name + " holds a " + held->fullName + ", not a " + typeName);
            f.typeName = held->fullName;
        } else {
            static_assert(std::is_default_constructible_v<M>, "a field the mapper can zero needs a default value");
            if (typeName.empty())
                Fail("field " + f.name + " has a type the row mapper does not name: give its type name");
            if (Internal::IsBuiltinTypeName(typeName))
                Fail("field " + f.name + " is not a " + typeName);
            f.typeName = std::move(typeName);
        }
        return f;
    }
};

// Each record lists its fields once, and TypeRegistry::Record (or RecordType) reads them.
template <class T>
concept DescribedRecord = requires(TypeBuilder<T>& b) { DescribeRecord(b); };

template <class T>
TypeBuilder<T> TypeRegistry::Type(std::string fullName)
{
    const std::type_info* cpp = nullptr;
    if constexpr (!std::is_void_v<T>)
        cpp = &typeid(T);
    return TypeBuilder<T>(*this, Add(std::move(fullName), cpp));
}

template <class T>
TypeBuilder<T> TypeRegistry::Record(std::string fullName)
{
    static_assert(std::is_default_constructible_v<T>, "a record needs a constructor without arguments");
    auto builder = Type<T>(std::move(fullName));
    builder.template Constructor<>();
    if constexpr (DescribedRecord<T>)
        DescribeRecord(builder);
    return builder;
}

// The records of the framework and the app (C++ classes that no module registers), each
// registered on first use under its C++ name.
TypeRegistry& NativeRecords();
// The C++ name as a full name: "Game::HeroRow" gives "Game.HeroRow".
std::string NativeRecordName(const std::type_info& type);
std::mutex& NativeRecordsMutex();

template <class T>
const TypeInfo& RecordType()
{
    static const TypeInfo* const type = [] {
        std::lock_guard lock(NativeRecordsMutex());
        if (const TypeInfo* known = NativeRecords().Find(typeid(T)))
            return known;
        return &NativeRecords().Record<T>(NativeRecordName(typeid(T))).info();
    }();
    return *type;
}

} // namespace Engine::Modules

#define ZARN_RECORD_ONE(field) b.Field(#field, &RecordType_::field);
#define ZARN_RECORD_DESCRIBER(decl, Type, ...)                                                          \
    decl void DescribeRecord(::Engine::Modules::TypeBuilder<Type>& b)                                  \
    {                                                                                                  \
        using RecordType_ = Type;                                                                      \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ZARN_RECORD_ONE, __VA_ARGS__))                         \
    }

// Inside a record's body: its public fields, in declaration order, by their own names.
#define ZARN_RECORD(Type, ...) ZARN_RECORD_DESCRIBER(friend, Type, __VA_ARGS__)
// As ZARN_RECORD, at namespace scope beside a record that cannot list its own fields.
#define ZARN_RECORD_OF(Type, ...) ZARN_RECORD_DESCRIBER(inline, Type, __VA_ARGS__)

// The registration function of a module: defined once in the module, called once when the
// module runtime loads it.
#define ZARN_MODULE(registry)                                                                           \
    extern "C" __attribute__((visibility("default"))) void ZarnRegisterModule(                          \
        ::Engine::Modules::TypeRegistry& registry)
