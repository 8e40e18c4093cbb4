// AppHot: the app-wide part of the sample game's hot-fix code. The host loads it before
// ZarnHot and does not keep it; ZarnHot reaches what it offers through the framework.
#include <string>

#include "Engine/Modules/TypeRegistry.h"

namespace AppHot {

struct AppInfo {
    static std::string Name() { return "AppHot"; }
};

} // namespace AppHot

ZARN_MODULE(types)
{
    types.Type("AppHot.AppInfo").Method("Name", &AppHot::AppInfo::Name);
}
