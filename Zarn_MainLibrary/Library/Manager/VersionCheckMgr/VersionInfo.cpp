#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionInfo.h"

#include "Engine/Json/JsonParse.h"

namespace Zarn {

Engine::Result<std::optional<VersionInfo>> VersionInfo::FromReply(std::string_view body)
{
    try {
        Engine::Json::json tree = Engine::Json::Parse(body);
        if (tree.is_null())
            return std::optional<VersionInfo>();
        if (!tree.is_object())
            return Engine::Fail(std::string("the version reply is not a JSON object but ") + tree.type_name());
        VersionInfo info;
        Engine::Json::ReadValue(tree, info, std::string("VersionInfo"));
        if (!info.ResURL || info.ResURL->empty())
            return Engine::Fail("the version reply names no content address (ResURL)");
        return std::optional<VersionInfo>(std::move(info));
    } catch (const Engine::Json::JsonError& e) {
        return Engine::Fail(std::string("the version reply cannot be read: ") + e.what());
    }
}

} // namespace Zarn
