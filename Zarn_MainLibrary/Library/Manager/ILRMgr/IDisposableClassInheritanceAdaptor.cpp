#include "Zarn_MainLibrary/Library/Manager/ILRMgr/IDisposableClassInheritanceAdaptor.h"

#include "Engine/Interpreter/BuiltinTypes.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/AdaptorSupport.h"

namespace Zarn {

using namespace Engine::Interpreter;
using Adaptor = IDisposableClassInheritanceAdaptor::IDisposableAdaptor;

namespace {
const bool registered = [] {
    NativeTypeBuilder<Adaptor>("Zarn.IDisposableClassInheritanceAdaptor.IDisposableAdaptor")
        .Base<Engine::IDisposable>()
        .Register();
    return true;
}();
} // namespace

Adaptor::IDisposableAdaptor(Domain& appdomain, ScriptObject instance)
    : instance(std::move(instance)), appDomain(appdomain.weak_from_this())
{
}

void Adaptor::Dispose()
{
    if (!disposeMethod_)
        disposeMethod_ = instance->Type().GetMethod("Dispose");
    LiveDomain(appDomain)->Invoke(disposeMethod_.get(), instance, param0);
}

std::string Adaptor::ToString() const { return AdaptorText(instance); }

const NativeType& IDisposableClassInheritanceAdaptor::BaseType() const { return NativeTypeOf<Engine::IDisposable>(); }

std::shared_ptr<AdaptorObject> IDisposableClassInheritanceAdaptor::CreateAdaptor(Domain& appdomain,
                                                                                  const ScriptObject& instance) const
{
    return std::make_shared<Adaptor>(appdomain, instance);
}

} // namespace Zarn
