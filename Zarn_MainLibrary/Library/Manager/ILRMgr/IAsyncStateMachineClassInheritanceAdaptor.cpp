#include "Zarn_MainLibrary/Library/Manager/ILRMgr/IAsyncStateMachineClassInheritanceAdaptor.h"

#include <array>

#include "Engine/Interpreter/BuiltinTypes.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/AdaptorSupport.h"

namespace Zarn {

using namespace Engine::Interpreter;
using Adaptor = IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor;

namespace {
const bool registered = [] {
    NativeTypeBuilder<Adaptor>("Zarn.IAsyncStateMachineClassInheritanceAdaptor.IAsyncStateMachineAdaptor")
        .Base<Engine::IAsyncStateMachine>()
        .Register();
    return true;
}();
} // namespace

Adaptor::IAsyncStateMachineAdaptor(Domain& appdomain, ScriptObject instance)
    : instance(std::move(instance)), appDomain(appdomain.weak_from_this())
{
}

void Adaptor::MoveNext()
{
    if (!moveNextMethod_)
        moveNextMethod_ = instance->Type().GetMethod("MoveNext", 0);
    LiveDomain(appDomain)->Invoke(moveNextMethod_.get(), instance, {});
}

void Adaptor::SetStateMachine(Engine::IAsyncStateMachine& stateMachine)
{
    if (!setStateMachineMethod_)
        setStateMachineMethod_ = instance->Type().GetMethod("SetStateMachine");
    std::array<std::any, 1> param{std::any(&stateMachine)};
    LiveDomain(appDomain)->Invoke(setStateMachineMethod_.get(), instance, param);
}

std::string Adaptor::ToString() const { return AdaptorText(instance); }

const NativeType& IAsyncStateMachineClassInheritanceAdaptor::BaseType() const
{
    return NativeTypeOf<Engine::IAsyncStateMachine>();
}

std::shared_ptr<AdaptorObject> IAsyncStateMachineClassInheritanceAdaptor::CreateAdaptor(Domain& appdomain,
                                                                                         const ScriptObject& instance) const
{
    return std::make_shared<Adaptor>(appdomain, instance);
}

} // namespace Zarn
