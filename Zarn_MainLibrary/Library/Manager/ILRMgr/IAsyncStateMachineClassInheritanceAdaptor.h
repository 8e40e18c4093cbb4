#pragma once
// Lets script classes implement the asynchronous state-machine interface: compiled code steps
// a script state machine through an IAsyncStateMachineAdaptor, which calls the instance's
// script MoveNext and SetStateMachine.
#include <memory>
#include <string>

#include "Engine/Core/IAsyncStateMachine.h"
#include "Engine/Interpreter/CrossBindingAdaptor.h"
#include "Engine/Interpreter/Domain.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILAdapterAttribute.h"

namespace Zarn {

class IAsyncStateMachineClassInheritanceAdaptor final : public Engine::Interpreter::CrossBindingAdaptor,
                                                        public ILAdapterAttribute {
public:
    class IAsyncStateMachineAdaptor final : public Engine::IAsyncStateMachine,
                                            public Engine::Interpreter::AdaptorObject {
    public:
        IAsyncStateMachineAdaptor(Engine::Interpreter::Domain& appdomain, Engine::Interpreter::ScriptObject instance);

        // Each finds its script method on first use and keeps it: MoveNext by name and no
        // parameters, SetStateMachine by name alone.
        void MoveNext() override;
        void SetStateMachine(Engine::IAsyncStateMachine& stateMachine) override;
        const Engine::Interpreter::ScriptObject& Instance() const override { return instance; }
        std::string ToString() const;

    private:
        Engine::Interpreter::ScriptObject instance;
        std::weak_ptr<Engine::Interpreter::Domain> appDomain;
        std::shared_ptr<const Engine::Interpreter::Method> moveNextMethod_;
        std::shared_ptr<const Engine::Interpreter::Method> setStateMachineMethod_;
    };

    const Engine::Interpreter::NativeType& BaseType() const override;
    const std::type_info& AdaptorType() const override { return typeid(IAsyncStateMachineAdaptor); }
    std::shared_ptr<Engine::Interpreter::AdaptorObject> CreateAdaptor(
        Engine::Interpreter::Domain& appdomain, const Engine::Interpreter::ScriptObject& instance) const override;
};

} // namespace Zarn
