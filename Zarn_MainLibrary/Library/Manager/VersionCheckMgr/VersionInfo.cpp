#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionInfo.h"

#include "Engine/Json/JsonMapper.h"

namespace Zarn {

Engine::Result<std::optional<VersionInfo>> VersionInfo::FromReply(std::string_view body)
{
    auto tree = Engine::Json::Parse(body);
    if (!tree)
        return Engine::Fail("the version reply cannot be read: " + tree.error());
    if (tree->is_null())
        return std::optional<VersionInfo>();
    if (!tree->is_object())
        return Engine::Fail(std::string("the version reply is not a JSON object but ") + tree->type_name());
    return Engine::Json::ReadOrFail("the version reply cannot be read: ", [&]() -> Engine::Result<std::optional<VersionInfo>> {
        VersionInfo info;
        Engine::Json::ReadValue(*tree, info, std::string("VersionInfo"));
        if (!info.ResURL || info.ResURL->empty())
            return Engine::Fail("the version reply names no content address (ResURL)");
        return std::optional<VersionInfo>(std::move(info));
    });
}

} // namespace Zarn
