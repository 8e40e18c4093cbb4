/*
 * Gives the out-of-line parts of Value: kind names, the text form, access to a compiled value and
 * the error for a wrong kind, each chosen by the kind now held.
 */
#include "Engine/Modules/Value.h"

#include "Engine/Modules/TypeInfo.h"
#include "Engine/Text/NumberFormat.h"

namespace Engine::Modules {

std::string_view KindName(Kind kind)
{
    switch (kind) {
    case Kind::None: return "None";
    case Kind::Bool: return "Boolean";
    case Kind::Int32: return "Int32";
    case Kind::Int64: return "Int64";
    case Kind::Single: return "Single";
    case Kind::Double: return "Double";
    case Kind::String: return "String";
    case Kind::Object: return "Object";
    case Kind::Native: return "Native";
    }
    // Reached only by a number outside the enumerators, such as one cast to Kind.
    return "?";
}

const std::any& Value::native() const
{
    // One shared empty value lets the function return a reference even when another kind is held.
    static const std::any none;
    const std::any* held = std::get_if<std::any>(&v_);
    return held ? *held : none;
}

std::string Value::ToString() const
{
    switch (kind()) {
    case Kind::None: return "null";
    case Kind::Bool: return get<bool>() ? "True" : "False";
    case Kind::Int32: return Text::FormatInteger(get<int32_t>());
    case Kind::Int64: return Text::FormatInteger(get<int64_t>());
    case Kind::Single: return Text::FormatFloat(get<float>());
    case Kind::Double: return Text::FormatDouble(get<double>());
    case Kind::String: return get<std::string>();
    case Kind::Object: {
        const Instance& i = get<Instance>();
        // An instance without an object reads as none, whatever its type.
        if (!i.object)
            return "null";
        return i.type ? i.type->fullName : "Object";
    }
    case Kind::Native: return native().has_value() ? "Native" : "null";
    }
    return {};
}

void Value::ThrowKind(Kind wanted) const
{
    // Asking an Int32 for its text gives "A value of kind Int32 is not a String".
    throw ModuleError("A value of kind " + std::string(KindName(kind())) + " is not a " + std::string(KindName(wanted)));
}

} // namespace Engine::Modules
