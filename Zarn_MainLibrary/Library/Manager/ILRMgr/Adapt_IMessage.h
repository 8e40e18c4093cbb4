#pragma once
// Lets script classes implement the Protocol Buffers message interface: compiled code merges,
// writes and sizes a script message through an Adaptor, which forwards libprotobuf's coded
// streams to the instance's script MergeFrom, WriteTo and CalculateSize. It sits in the
// Protocol Buffers runtime's namespace, beside the streams it forwards.
#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "Engine/Interpreter/CrossBindingAdaptor.h"
#include "Engine/Interpreter/Domain.h"
#include "Engine/Protobuf/IMessage.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILAdapterAttribute.h"

namespace google::protobuf {

class Adapt_IMessage final : public Engine::Interpreter::CrossBindingAdaptor, public Zarn::ILAdapterAttribute {
public:
    class Adaptor final : public Engine::Protobuf::IMessage, public Engine::Interpreter::AdaptorObject {
    public:
        Adaptor(Engine::Interpreter::Domain& appdomain, Engine::Interpreter::ScriptObject instance);

        // Each finds its script method on first use, by name and parameter count, and keeps
        // it; a class without it raises "can't find the method: ..." at that first use.
        void MergeFrom(io::CodedInputStream& input) override;
        void WriteTo(io::CodedOutputStream& output) override;
        int32_t CalculateSize() override;
        const Engine::Interpreter::ScriptObject& Instance() const override { return instance; }

    private:
        struct MethodEntry {
            const char* name;
            int parameterCount;
            std::shared_ptr<const Engine::Interpreter::Method> method;
        };

        std::any Call(size_t index, std::span<const std::any> args);

        Engine::Interpreter::ScriptObject instance;
        std::weak_ptr<Engine::Interpreter::Domain> appDomain;
        std::optional<std::array<MethodEntry, 3>> methods;
    };

    const Engine::Interpreter::NativeType& BaseType() const override;
    const std::type_info& AdaptorType() const override { return typeid(Adaptor); }
    std::shared_ptr<Engine::Interpreter::AdaptorObject> CreateAdaptor(
        Engine::Interpreter::Domain& appdomain, const Engine::Interpreter::ScriptObject& instance) const override;
};

} // namespace google::protobuf
