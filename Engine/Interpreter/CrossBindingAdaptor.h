#pragma once
// How script classes implement compiled interfaces. For each such interface the domain is
// given one cross-binding adaptor; when compiled code needs a script instance as that
// interface, the adaptor makes an adaptor object for it: a C++ object that implements the
// interface by calling the instance's script methods.
#include <memory>
#include <typeinfo>

#include "Engine/Interpreter/ScriptClass.h"

namespace Engine::Interpreter {

// What every adaptor object answers besides its interface: the script instance behind it.
class AdaptorObject {
public:
    virtual ~AdaptorObject() = default;
    virtual const ScriptObject& Instance() const = 0;
};

class CrossBindingAdaptor {
public:
    virtual ~CrossBindingAdaptor() = default;
    // The compiled interface it stands for.
    virtual const NativeType& BaseType() const = 0;
    // The class of its adaptor objects.
    virtual const std::type_info& AdaptorType() const = 0;
    // A new adaptor object for the instance.
    virtual std::shared_ptr<AdaptorObject> CreateAdaptor(Domain& domain, const ScriptObject& instance) const = 0;
};

} // namespace Engine::Interpreter
