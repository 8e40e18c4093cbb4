/*
 * Registers SpriteAtlasList by name, so that object templates can create it.
 */
#include "Zarn_MainLibrary/Library/UIExtend/SpriteAtlasList.h"

#include "Engine/Scene/ComponentRegistry.h"

ZARN_REGISTER_COMPONENT(SpriteAtlasList, "SpriteAtlasList");
