#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TypedPool.h"

namespace Zarn::Tasks::Internal {

std::vector<const void*>& Graveyard()
{
    static auto* graveyard = new std::vector<const void*>;
    return *graveyard;
}

} // namespace Zarn::Tasks::Internal
