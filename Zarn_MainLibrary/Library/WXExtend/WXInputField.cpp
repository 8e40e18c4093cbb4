#include "Zarn_MainLibrary/Library/WXExtend/WXInputField.h"

#include "Engine/Scene/ComponentRegistry.h"

ZARN_REGISTER_COMPONENT(WXInputField, "WXInputField");
