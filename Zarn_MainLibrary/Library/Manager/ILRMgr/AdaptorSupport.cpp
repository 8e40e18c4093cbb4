#include "Zarn_MainLibrary/Library/Manager/ILRMgr/AdaptorSupport.h"

namespace Zarn {

std::shared_ptr<Engine::Interpreter::Domain> LiveDomain(const std::weak_ptr<Engine::Interpreter::Domain>& appDomain)
{
    auto domain = appDomain.lock();
    if (!domain)
        throw Engine::Interpreter::InterpreterError("The interpreter domain of this adaptor is gone");
    return domain;
}

std::string AdaptorText(const Engine::Interpreter::ScriptObject& instance)
{
    using Engine::Interpreter::NativeTypes;
    const auto* objectToString = NativeTypes::Object().GetMethod("ToString", 0);
    auto method = objectToString ? instance->Type().GetVirtualMethod(*objectToString) : nullptr;
    if (!method || method->IsInterpreted())
        return instance->ToString();
    return instance->Type().FullName();
}

} // namespace Zarn
