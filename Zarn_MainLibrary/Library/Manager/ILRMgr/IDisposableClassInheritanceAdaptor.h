#pragma once
// Lets script classes implement the disposable interface: compiled code disposes a script
// instance through an IDisposableAdaptor, which calls the instance's script Dispose.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/IDisposable.h"
#include "Engine/Interpreter/CrossBindingAdaptor.h"
#include "Engine/Interpreter/Domain.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILAdapterAttribute.h"

namespace Zarn {

class IDisposableClassInheritanceAdaptor final : public Engine::Interpreter::CrossBindingAdaptor,
                                                 public ILAdapterAttribute {
public:
    class IDisposableAdaptor final : public Engine::IDisposable, public Engine::Interpreter::AdaptorObject {
    public:
        IDisposableAdaptor(Engine::Interpreter::Domain& appdomain, Engine::Interpreter::ScriptObject instance);

        // Finds the script Dispose on first use and keeps it.
        void Dispose() override;
        const Engine::Interpreter::ScriptObject& Instance() const override { return instance; }
        std::string ToString() const;

    private:
        Engine::Interpreter::ScriptObject instance;
        std::weak_ptr<Engine::Interpreter::Domain> appDomain;
        std::shared_ptr<const Engine::Interpreter::Method> disposeMethod_;
        const std::vector<std::any> param0;
    };

    const Engine::Interpreter::NativeType& BaseType() const override;
    const std::type_info& AdaptorType() const override { return typeid(IDisposableAdaptor); }
    std::shared_ptr<Engine::Interpreter::AdaptorObject> CreateAdaptor(
        Engine::Interpreter::Domain& appdomain, const Engine::Interpreter::ScriptObject& instance) const override;
};

} // namespace Zarn
