#include "Engine/Modules/TypeInfo.h"

#include <fmt/format.h>

namespace Engine::Modules {

namespace {

std::string KindList(std::span<const Kind> kinds)
{
    std::string out;
    for (Kind k : kinds) {
        if (!out.empty())
            out += ", ";
        out += KindName(k);
    }
    return out;
}

template <class Args>
bool Matches(std::span<const Kind> parameters, const Args& args)
{
    if (parameters.size() != args.size())
        return false;
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].kind() != parameters[i])
            return false;
    return true;
}

} // namespace

std::string MethodInfo::Signature() const
{
    return fmt::format("{}.{}({})", owner ? owner->fullName : std::string("?"), name, KindList(parameters));
}

void MethodInfo::CheckArguments(std::span<const Value> args) const
{
    if (args.size() != parameters.size())
        throw ModuleError(fmt::format("Method {} takes {} argument(s), not {}", Signature(), parameters.size(), args.size()));
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].kind() != parameters[i])
            throw ModuleError(fmt::format("Method {}: argument {} is a {}, not a {}", Signature(), i,
                KindName(args[i].kind()), KindName(parameters[i])));
        // A Native argument must hold what the parameter takes (any value, for an any).
        if (parameters[i] == Kind::Native && *parameterTypes[i] != typeid(std::any) &&
            args[i].native().type() != *parameterTypes[i])
            throw ModuleError(fmt::format("Method {}: argument {} does not hold the compiled type it takes", Signature(), i));
    }
}

Value MethodInfo::Invoke(std::span<const Value> args) const
{
    if (!isStatic)
        throw ModuleError("Method " + Signature() + " is called on an object");
    CheckArguments(args);
    return call(*this, nullptr, args);
}

Value MethodInfo::InvokeOn(void* self, std::span<const Value> args) const
{
    if (!isStatic && !self)
        throw ModuleError("Method " + Signature() + " is called on no object");
    CheckArguments(args);
    return call(*this, self, args);
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const
{
    for (const MethodInfo& m : methods)
        if (m.name == methodName && !m.isGeneric)
            return &m;
    return nullptr;
}

Instance TypeInfo::CreateInstance(std::span<const Value> args) const
{
    for (const ConstructorInfo& c : constructors)
        if (Matches(c.parameters, args))
            return c.call(*this, args);
    std::vector<Kind> kinds;
    for (const Value& v : args)
        kinds.push_back(v.kind());
    throw ModuleError(fmt::format("Type {} has no constructor taking ({})", fullName, KindList(kinds)));
}

} // namespace Engine::Modules
