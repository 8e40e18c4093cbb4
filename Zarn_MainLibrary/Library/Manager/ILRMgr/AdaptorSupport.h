#pragma once
// What the cross-binding adaptors' objects share.
#include <memory>
#include <string>

#include "Engine/Interpreter/Domain.h"

namespace Zarn {

// The domain an adaptor object calls into; throws InterpreterError once it is gone.
std::shared_ptr<Engine::Interpreter::Domain> LiveDomain(const std::weak_ptr<Engine::Interpreter::Domain>& appDomain);

// The text form of an adaptor object: the script instance's own text form, unless the
// instance's class leaves ToString to compiled code, which answers the class's full name.
std::string AdaptorText(const Engine::Interpreter::ScriptObject& instance);

} // namespace Zarn
