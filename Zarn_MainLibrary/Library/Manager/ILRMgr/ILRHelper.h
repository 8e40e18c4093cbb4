#pragma once
// A second door to ILRRegister::CreateInterpreterInstance.
#include <any>

#include "Engine/Interpreter/Type.h"

namespace Zarn {

class ILRHelper {
public:
    ILRHelper() = delete;
    static std::any CreateInterpreterInstance(const Engine::Interpreter::Type* type);
};

} // namespace Zarn
