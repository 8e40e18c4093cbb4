#pragma once
// The framework's registrations for an interpreter domain, offered to whoever creates one
// (the hot-fix code, or a class derived from this one): the engine value-type binders, the
// delegate shapes script code may hand to compiled code, the converters from those shapes to
// the engine's and the libraries' delegate kinds, the log's stack-trace redirections, the
// cross-binding adaptors and the JSON mapper's redirections. Nothing in the framework
// creates a domain or calls it.
#include <any>

#include "Engine/Interpreter/Domain.h"

namespace Zarn {

class ILRRegister {
public:
    ILRRegister() = default;
    virtual ~ILRRegister() = default;

    // Every registration, in a fixed order; run once per domain, before script code runs in
    // it. The converters are made on the first call and shared by every later one. What a
    // registration raises reaches the caller; the registrations made before it stay.
    virtual void InitInterpreter(Engine::Interpreter::Domain& appdomain);

    // A new object of the type made by its parameterless constructor: a new script instance
    // for a script class's type object, the compiled object for a compiled type (through the
    // domain's wrapper, if given that). Throws InterpreterError for no type, or a type without
    // a parameterless constructor.
    static std::any CreateInterpreterInstance(const Engine::Interpreter::Type* type);
};

} // namespace Zarn
