#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRHelper.h"

#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRRegister.h"

namespace Zarn {

std::any ILRHelper::CreateInterpreterInstance(const Engine::Interpreter::Type* type)
{
    return ILRRegister::CreateInterpreterInstance(type);
}

} // namespace Zarn
