#pragma once
// The body of an asynchronous method as a state machine: MoveNext runs it from its last
// suspension point to its next one or to its end; SetStateMachine hands it the boxed form of
// itself that its builder keeps.
namespace Engine {

class IAsyncStateMachine {
public:
    virtual ~IAsyncStateMachine() = default;
    virtual void MoveNext() = 0;
    virtual void SetStateMachine(IAsyncStateMachine& stateMachine) = 0;
};

} // namespace Engine
