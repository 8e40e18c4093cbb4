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
#include <functional>

#include <nlohmann/json.hpp>

#include "Engine/Modules/TypeInfo.h"
#include "Engine/Text/TextValue.h"

namespace Engine::Modules {

class RegistrationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <class T, class Extension = void>
class TypeBuilder;

class TypeRegistry;
// The types of the framework and the engine themselves (C++ classes that no module registers):
// the records of the framework and the app, each registered on first use under its C++ name,
// and the types script code sees.
TypeRegistry& NativeRecords();
std::mutex& NativeRecordsMutex();

namespace Internal {

// A parameter that takes a compiled object by reference: its Value holds a reference wrapper.
template <class A>
constexpr bool IsObjectRef = std::is_lvalue_reference_v<A> && std::is_class_v<std::remove_reference_t<A>> &&
                             !std::is_const_v<std::remove_reference_t<A>>;

// How a C++ value of type A crosses into and out of a Value: the kinds of Value as themselves,
// any other type as a Native value holding `Held`.
template <class A>
struct NativeParam {
    using Held = std::conditional_t<IsObjectRef<A>, std::reference_wrapper<std::remove_reference_t<A>>,
                                    std::remove_cvref_t<A>>;
    static constexpr Kind kind = Kind::Native;
    static const std::type_info& Type() { return typeid(Held); }
    static decltype(auto) Get(const Value& v)
    {
        if constexpr (IsObjectRef<A>)
            return std::any_cast<Held>(v.native()).get();
        else if constexpr (std::is_same_v<Held, std::any>)
            return (v.native());
        else
            return std::any_cast<const Held&>(v.native());
    }
};
template <class A>
struct Param : NativeParam<A> {};
// A const or reference form of a type crosses as the type itself.
template <class A>
    requires(!IsObjectRef<A> && !std::is_same_v<A, std::remove_cvref_t<A>>)
struct Param<A> : Param<std::remove_cvref_t<A>> {};
template <class A>
struct ScalarParam {
    using Held = A;
    static constexpr Kind kind = Value::KindOf<A>();
    static const std::type_info& Type() { return typeid(A); }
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
    using Held = std::string;
    static constexpr Kind kind = Kind::String;
    static const std::type_info& Type() { return typeid(std::string); }
    static const std::string& Get(const Value& v) { return v.get<std::string>(); }
};
template <>
struct Param<const std::string&> : Param<std::string> {};
template <>
struct Param<std::string_view> : Param<std::string> {};
template <>
struct Param<Instance> {
    using Held = Instance;
    static constexpr Kind kind = Kind::Object;
    static const std::type_info& Type() { return typeid(Instance); }
    static const Instance& Get(const Value& v) { return v.get<Instance>(); }
};
template <>
struct Param<const Instance&> : Param<Instance> {};

// What a function returning R gives back: its kind, the C++ type its Value holds, the Value.
template <class R>
struct Result : Param<R> {};
template <>
struct Result<void> {
    using Held = void;
    static constexpr Kind kind = Kind::None;
    static const std::type_info& Type() { return typeid(void); }
};
template <>
struct Result<Value> : Result<void> {};
template <>
struct Result<const char*> : Param<std::string> {};
template <>
struct Result<std::string_view> : Param<std::string> {};

template <class R, class V>
Value ToValue(V&& result)
{
    using B = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<B, Value>)
        return std::forward<V>(result);
    else if constexpr (Result<R>::kind != Kind::Native)
        return Value(std::forward<V>(result));
    else if constexpr (IsObjectRef<R>)
        return Value::Native(std::any(std::ref(result)));
    else
        return Value::Native(std::any(B(std::forward<V>(result))));
}

template <class R, class F, class... Args>
Value CallReturning(F&& f, Args&&... args)
{
    if constexpr (std::is_void_v<R>) {
        std::forward<F>(f)(std::forward<Args>(args)...);
        return {};
    } else {
        return ToValue<R>(std::forward<F>(f)(std::forward<Args>(args)...));
    }
}

template <class R, class... A, size_t... I>
Value CallStatic(const MethodInfo& m, std::span<const Value> args, std::index_sequence<I...>)
{
    (void)args;   // unused when there are no parameters
    return CallReturning<R>(reinterpret_cast<R (*)(A...)>(m.function), Param<A>::Get(args[I])...);
}

template <class R, class... A>
Value Call(const MethodInfo& m, void*, std::span<const Value> args)
{
    return CallStatic<R, A...>(m, args, std::index_sequence_for<A...>{});
}

// A function taking the object first.
template <class T, class R, class... A, size_t... I>
Value CallOnWith(const MethodInfo& m, T& self, std::span<const Value> args, std::index_sequence<I...>)
{
    (void)args;
    return CallReturning<R>(reinterpret_cast<R (*)(T&, A...)>(m.function), self, Param<A>::Get(args[I])...);
}

template <class T, class R, class... A>
Value CallOn(const MethodInfo& m, void* self, std::span<const Value> args)
{
    return CallOnWith<T, R, A...>(m, *static_cast<T*>(self), args, std::index_sequence_for<A...>{});
}

// A member function of type F.
template <class T, class F, class R, class... A, size_t... I>
Value CallMemberWith(const MethodInfo& m, T& self, std::span<const Value> args, std::index_sequence<I...>)
{
    (void)args;
    F member;
    std::memcpy(&member, m.member, sizeof member);
    return CallReturning<R>([&](auto&&... a) -> decltype(auto) { return (self.*member)(std::forward<decltype(a)>(a)...); },
                            Param<A>::Get(args[I])...);
}

template <class T, class F, class R, class... A>
Value CallMember(const MethodInfo& m, void* self, std::span<const Value> args)
{
    return CallMemberWith<T, F, R, A...>(m, *static_cast<T*>(self), args, std::index_sequence_for<A...>{});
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
void* MemberAddress(const FieldInfo& field, void* object)
{
    M T::*member;
    std::memcpy(&member, field.where, sizeof member);
    return &(static_cast<T*>(object)->*member);
}

template <class M>
void* StaticAddress(const FieldInfo& field, void*)
{
    M* target;
    std::memcpy(&target, field.where, sizeof target);
    return target;
}

template <class T, class M>
void SetMember(const FieldInfo& field, void* object, FieldValue&& value)
{
    Assign(*static_cast<M*>(MemberAddress<T, M>(field, object)), std::move(value), field);
}

template <class M>
void SetStatic(const FieldInfo& field, void* object, FieldValue&& value)
{
    Assign(*static_cast<M*>(StaticAddress<M>(field, object)), std::move(value), field);
}

// The getters read through the same places, without writing.
template <class T, class M>
Value GetMember(const FieldInfo& field, const void* object)
{
    return ToValue<const M&>(*static_cast<const M*>(MemberAddress<T, M>(field, const_cast<void*>(object))));
}

template <class M>
Value GetStatic(const FieldInfo& field, const void*)
{
    return ToValue<const M&>(*static_cast<const M*>(StaticAddress<M>(field, nullptr)));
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
    friend class TypeBuilderBase;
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

    // Adds the type to NativeRecords().
    static TypeInfo& AddNative(std::string fullName, const std::type_info* cppType);
    void AddMethod(MethodInfo method);
    void AddConstructor(ConstructorInfo constructor);
    void AddField(FieldInfo field);
    [[noreturn]] void Fail(const std::string& what) const;

    TypeRegistry& registry_;
    TypeInfo& type_;
};

// Builds the description of T (void: a type of static methods only). `Extension`, when given,
// is told of every C++ type a Native value of the type's members holds (Note<H>()) and makes
// the finished description known to its consumer (Register<T>(info)); see NativeTypeBuilder.
template <class T, class Extension>
class TypeBuilder : public TypeBuilderBase {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& type) : TypeBuilderBase(registry, type) {}
    // A type of the framework or the engine itself, described once for the process in
    // NativeRecords().
    explicit TypeBuilder(std::string fullName) : TypeBuilderBase(NativeRecords(), AddNative(std::move(fullName), CppType())) {}

    // A static method, or (taking a T& first, or a member function) a method called on a T.
    template <class R, class... A>
    TypeBuilder& Method(std::string name, R (*function)(A...))
    {
        return Static(std::move(name), function, false);
    }
    template <class R, class C, class... A>
        requires std::is_same_v<C, T>
    TypeBuilder& Method(std::string name, R (*function)(C&, A...))
    {
        MethodInfo m = Describe<R, A...>(std::move(name));
        m.isStatic = false;
        m.function = reinterpret_cast<ErasedFunction>(function);
        m.functionType = &typeid(R (*)(C&, A...));
        m.call = &Internal::CallOn<T, R, A...>;
        AddMethod(std::move(m));
        return *this;
    }
    template <class R, class C, class... A>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Method(std::string name, R (C::*function)(A...))
    {
        return Member<R, A...>(std::move(name), function);
    }
    template <class R, class C, class... A>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Method(std::string name, R (C::*function)(A...) const)
    {
        return Member<R, A...>(std::move(name), function);
    }
    // A generic method definition: script code calls its instantiations, which a redirection
    // takes over; the function runs for an instantiation without one.
    template <class R, class... A>
    TypeBuilder& Generic(std::string name, R (*function)(A...))
    {
        return Static(std::move(name), function, true);
    }

    template <class... A>
    TypeBuilder& Constructor()
    {
        static_assert(!std::is_void_v<T>, "constructors belong to a type registered with its C++ class");
        static_assert(std::is_constructible_v<T, std::remove_cvref_t<A>...>, "the class has no such constructor");
        (Note<A>(), ...);
        AddConstructor({{Internal::Param<A>::kind...}, &Internal::Construct<T, A...>});
        return *this;
    }

    // An interface: a type of methods that other types implement.
    TypeBuilder& Interface()
    {
        type_.isInterface = true;
        return *this;
    }
    // The base class or an interface B of T, described already.
    template <class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Base()
    {
        const TypeInfo* base = registry_.Find(typeid(B));
        if (!base)
            Fail("its base type is not registered (register it first)");
        type_.bases.push_back({base, [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); }});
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
        f.get = &Internal::GetMember<C, M>;
        f.address = &Internal::MemberAddress<C, M>;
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
        f.get = &Internal::GetStatic<M>;
        f.address = &Internal::StaticAddress<M>;
        f.isStatic = true;
        std::memcpy(f.where, &staticField, sizeof staticField);
        AddField(std::move(f));
        return *this;
    }

    // The finished description, made known to the extension's consumer.
    decltype(auto) Register()
        requires(!std::is_void_v<Extension>)
    {
        return Extension::template Register<T>(info());
    }

private:
    static const std::type_info* CppType()
    {
        if constexpr (std::is_void_v<T>)
            return nullptr;
        else
            return &typeid(T);
    }

    template <class A>
    static void Note()
    {
        if constexpr (!std::is_void_v<Extension> && Internal::Param<A>::kind == Kind::Native)
            Extension::template Note<typename Internal::Param<A>::Held>();
    }

    template <class R, class... A>
    MethodInfo Describe(std::string name)
    {
        (Note<A>(), ...);
        if constexpr (!std::is_void_v<R>)
            Note<R>();
        MethodInfo m;
        m.name = std::move(name);
        m.parameters = {Internal::Param<A>::kind...};
        m.parameterTypes = {&Internal::Param<A>::Type()...};
        m.result = Internal::Result<R>::kind;
        m.resultType = &Internal::Result<R>::Type();
        m.returnsValue = !std::is_void_v<R>;
        m.owner = &type_;
        return m;
    }

    template <class R, class... A>
    TypeBuilder& Static(std::string name, R (*function)(A...), bool isGeneric)
    {
        MethodInfo m = Describe<R, A...>(std::move(name));
        m.isGeneric = isGeneric;
        m.function = reinterpret_cast<ErasedFunction>(function);
        m.functionType = &typeid(R (*)(A...));
        m.call = &Internal::Call<R, A...>;
        AddMethod(std::move(m));
        return *this;
    }

    template <class R, class... A, class F>
    TypeBuilder& Member(std::string name, F function)
    {
        MethodInfo m = Describe<R, A...>(std::move(name));
        m.isStatic = false;
        static_assert(sizeof function <= sizeof m.member);
        std::memcpy(m.member, &function, sizeof function);
        m.call = &Internal::CallMember<T, F, R, A...>;
        AddMethod(std::move(m));
        return *this;
    }

    template <class M>
    FieldInfo MakeField(std::string name, std::string typeName, void (*set)(const FieldInfo&, void*, FieldValue&&))
    {
        Note<M>();
        FieldInfo f;
        f.name = std::move(name);
        f.set = set;
        f.kind = Internal::Param<M>::kind;
        f.cppType = &Internal::Param<M>::Type();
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

// The C++ name as a full name: "Game::HeroRow" gives "Game.HeroRow".
std::string NativeRecordName(const std::type_info& type);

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
