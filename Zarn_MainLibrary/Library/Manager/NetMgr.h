#pragma once
// An empty manager offered to the hot-fix code.
#include "Zarn_MainLibrary/Library/Manager/BaseMgr.h"

namespace Zarn {

class NetMgr : public BaseMgr<NetMgr> {};

} // namespace Zarn
