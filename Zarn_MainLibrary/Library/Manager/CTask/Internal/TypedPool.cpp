#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TypedPool.h"

namespace Zarn::Tasks::Internal {

std::vector<const void*>& KeptObjects()
{
    static auto* kept = new std::vector<const void*>;
    return *kept;
}

uint64_t NextPoolSerial()
{
    static uint64_t next = 0;
    return ++next;
}

} // namespace Zarn::Tasks::Internal
