#pragma once
// The form of a method redirection: a C++ function the domain calls in place of a compiled
// method when script code calls that method. It gets the call's frame, the top of the
// evaluation stack (the Lua stack: one past the last argument), the stack itself, the method
// called and whether the call makes a new object; it takes its arguments off the stack,
// pushes its result, and returns the new top. Declared apart so that code offering
// redirections needs nothing else of the domain in its header.
namespace Engine::Interpreter {

class Domain;
class EvaluationStack;
class Interpreter;
class NativeMethod;

using StackPtr = int;
using Redirection = StackPtr (*)(Interpreter& interpreter, StackPtr esp, EvaluationStack& stack,
                                 const NativeMethod& method, bool isNewObj);

} // namespace Engine::Interpreter
