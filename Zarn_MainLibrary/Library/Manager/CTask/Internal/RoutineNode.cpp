#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/RoutineNode.h"

#include <stdexcept>

namespace Zarn::Tasks::Internal {

// Process-wide state lives on the heap and is never destroyed: routines may still be
// released while static objects are torn down at exit.
RoutineNode::SharedState* RoutineNode::sharedState = nullptr;

RoutineNode::SharedState& RoutineNode::MakeShared()
{
    static SharedState* state = new SharedState;
    sharedState = state;
    return *state;
}

void RoutineNode::ThrowDead() { throw std::runtime_error("Routine is dead!"); }

RoutineBase* RoutineNode::Current()
{
    auto& stack = Shared().steppingStack;
    return stack.empty() ? nullptr : stack.back().routine;
}

void RoutineNode::OnException(std::exception_ptr error)
{
    RoutineBase* root = this;
    while (root->parent)
        root = root->parent;
    Of(root)->Stop(error);
}

} // namespace Zarn::Tasks::Internal
