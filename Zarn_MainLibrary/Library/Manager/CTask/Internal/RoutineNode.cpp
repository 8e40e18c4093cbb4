#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/RoutineNode.h"

#include <stdexcept>

namespace Zarn::Tasks::Internal {

constinit RoutineNode::SharedHolder RoutineNode::shared;

void RoutineNode::ThrowDead() { throw std::runtime_error("Routine is dead!"); }

RoutineBase* RoutineNode::Current()
{
    const Frame* top = Shared().steppingTop;
    return top ? top->routine : nullptr;
}

void RoutineNode::OnException(std::exception_ptr error)
{
    RoutineBase* root = this;
    while (root->parent)
        root = root->parent;
    Of(root)->Stop(error);
}

} // namespace Zarn::Tasks::Internal
