#include "Zarn_MainLibrary/Library/Utils/HorseModelComplate.h"

#include "Engine/Scene/ComponentRegistry.h"

ZARN_REGISTER_COMPONENT(HorseModelComplate, "HorseModelComplate");
