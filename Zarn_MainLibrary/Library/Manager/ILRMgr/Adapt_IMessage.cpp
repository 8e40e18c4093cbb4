#include "Zarn_MainLibrary/Library/Manager/ILRMgr/Adapt_IMessage.h"

#include <fmt/format.h>

#include "Engine/Interpreter/BuiltinTypes.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "Engine/Text/TextValue.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/AdaptorSupport.h"

namespace google::protobuf {

using namespace Engine::Interpreter;
using Adaptor = Adapt_IMessage::Adaptor;

namespace {
const bool registered = [] {
    NativeTypeBuilder<Adaptor>("google.protobuf.Adapt_IMessage.Adaptor")
        .Base<Engine::Protobuf::IMessage>()
        .Register();
    return true;
}();
} // namespace

Adaptor::Adaptor(Domain& appdomain, ScriptObject instance)
    : instance(std::move(instance)), appDomain(appdomain.weak_from_this())
{
}

std::any Adaptor::Call(size_t index, std::span<const std::any> args)
{
    if (!methods)
        methods.emplace(std::array<MethodEntry, 3>{
            MethodEntry{"MergeFrom", 1, nullptr}, MethodEntry{"WriteTo", 1, nullptr}, MethodEntry{"CalculateSize", 0, nullptr}});
    MethodEntry& entry = (*methods)[index];
    if (!entry.method) {
        const ScriptClass& type = instance->Type();
        entry.method = type.GetMethod(entry.name, entry.parameterCount);
        if (!entry.method) {
            const NativeType* base = type.FirstNativeBaseType();
            if (!base)
                base = type.FirstNativeInterface();
            throw InterpreterError(fmt::format("can't find the method: {0}.{1}:{2}, paramCount={3}", type.FullName(),
                                               entry.name, base ? base->FullName() : "", entry.parameterCount));
        }
    }
    return Zarn::LiveDomain(appDomain)->Invoke(entry.method.get(), instance, args);
}

void Adaptor::MergeFrom(io::CodedInputStream& input)
{
    std::array<std::any, 1> param{std::any(&input)};
    Call(0, param);
}

void Adaptor::WriteTo(io::CodedOutputStream& output)
{
    std::array<std::any, 1> param{std::any(&output)};
    Call(1, param);
}

int32_t Adaptor::CalculateSize()
{
    std::any size = Call(2, {});
    if (!size.has_value())
        throw InterpreterError(instance->Type().FullName() + ".CalculateSize returned nothing");
    if (const int32_t* value = std::any_cast<int32_t>(&size))
        return *value;
    throw InvalidCastError(instance->Type().FullName() + ".CalculateSize returned a " +
                           Engine::Text::TypeName(size.type()) + ", not a 32-bit integer");
}

const NativeType& Adapt_IMessage::BaseType() const { return NativeTypeOf<Engine::Protobuf::IMessage>(); }

std::shared_ptr<AdaptorObject> Adapt_IMessage::CreateAdaptor(Domain& appdomain, const ScriptObject& instance) const
{
    return std::make_shared<Adaptor>(appdomain, instance);
}

} // namespace google::protobuf
