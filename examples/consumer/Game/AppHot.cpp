// The game's second hot-fix module. The host loads it before the main module and calls nothing
// in it; code the main module shares with other games of the team can live here.
#include "Engine/Modules/TypeRegistry.h"

ZARN_MODULE(types) {}
