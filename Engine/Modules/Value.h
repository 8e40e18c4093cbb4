#pragma once
// The values that cross into and out of module code called by name: an argument array is a
// span of Values and a call gives one back. A Value is none, a boolean, a 32- or 64-bit
// integer, a 32- or 64-bit float, a text, an instance of a registered type, or a compiled value
// of any other C++ type (an engine vector, a delegate, a compiled object by pointer), held as
// it is for a caller that knows its type.
#include <any>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Engine::Modules {

struct TypeInfo;

// What went wrong in a lookup or call by name (a missing type or method, arguments that do
// not fit); the text names the type and member.
class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Kind : uint8_t { None, Bool, Int32, Int64, Single, Double, String, Object, Native };

// "Int32", "String", ... as the calls' error texts print them.
std::string_view KindName(Kind kind);

// An object made by a registered constructor, with the type that made it.
struct Instance {
    std::shared_ptr<void> object;
    const TypeInfo* type = nullptr;

    explicit operator bool() const { return object != nullptr; }
    // The object as T, when its type was registered for T; none otherwise.
    template <class T>
    std::shared_ptr<T> As() const;
};

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : v_(v) {}
    Value(int32_t v) : v_(v) {}
    Value(int64_t v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(Instance v) : v_(std::move(v)) {}
    // Other integer types would pick a width by accident.
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int32_t> &&
                 !std::is_same_v<T, int64_t>)
    Value(T) = delete;
    // A compiled value of another C++ type (a reference as a pointer).
    static Value Native(std::any value)
    {
        Value v;
        v.v_.template emplace<std::any>(std::move(value));
        return v;
    }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNone() const { return v_.index() == 0; }

    // The value as T, which must be the kind it holds; throws ModuleError otherwise.
    template <class T>
    const T& as() const
    {
        if (const T* p = std::get_if<T>(&v_))
            return *p;
        ThrowKind(KindOf<T>());
    }
    // As `as`, for callers that checked the kind already.
    template <class T>
    const T& get() const { return *std::get_if<T>(&v_); }
    // The compiled value of a Native value; empty for any other kind.
    const std::any& native() const;

    // The text form: "True"/"False", numbers in the "en-US" form, the text itself, "null" for
    // none, and an instance's full type name.
    std::string ToString() const;

    template <class T>
    static constexpr Kind KindOf()
    {
        if constexpr (std::is_same_v<T, bool>)
            return Kind::Bool;
        else if constexpr (std::is_same_v<T, int32_t>)
            return Kind::Int32;
        else if constexpr (std::is_same_v<T, int64_t>)
            return Kind::Int64;
        else if constexpr (std::is_same_v<T, float>)
            return Kind::Single;
        else if constexpr (std::is_same_v<T, double>)
            return Kind::Double;
        else if constexpr (std::is_same_v<T, std::string>)
            return Kind::String;
        else if constexpr (std::is_same_v<T, Instance>)
            return Kind::Object;
        else if constexpr (std::is_same_v<T, std::any>)
            return Kind::Native;
        else
            static_assert(sizeof(T) == 0, "not a kind of Value");
    }

private:
    [[noreturn]] void ThrowKind(Kind wanted) const;

    // In the order of Kind.
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, Instance, std::any> v_;
};

} // namespace Engine::Modules
