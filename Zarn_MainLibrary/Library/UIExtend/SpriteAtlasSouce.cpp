/*
 * Registers SpriteAtlasSouce by name, so that object templates can create it.
 */
#include "Zarn_MainLibrary/Library/UIExtend/SpriteAtlasSouce.h"

#include "Engine/Scene/ComponentRegistry.h"

ZARN_REGISTER_COMPONENT(SpriteAtlasSouce, "SpriteAtlasSouce");
