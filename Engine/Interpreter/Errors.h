#pragma once
// What the interpreter domain raises. Every error names what it was doing in its text.
#include <stdexcept>
#include <string>

namespace Engine::Interpreter {

class InterpreterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value that is not of the type asked for: a script value of another kind, a delegate of
// another shape, a result that is not the number a caller needs.
class InvalidCastError : public InterpreterError {
public:
    using InterpreterError::InterpreterError;
};

// An error raised by script code (or by the Lua runtime on its behalf), with the script's
// stack trace in its text.
class ScriptError : public InterpreterError {
public:
    using InterpreterError::InterpreterError;
};

} // namespace Engine::Interpreter
