// The version server's reply: any body is a record, no record, or a refusal with its reason,
// never an escaped exception; a record always names a content address, and written out it
// reads back to the same record.
#include "Engine/Json/JsonMapper.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionInfo.h"
#include "fuzz/FuzzInput.h"

using Zarn::VersionInfo;

FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto reply = VersionInfo::FromReply(Fuzz::Text(data, size));
    if (!reply) {
        FUZZ_CHECK(!reply.error().empty());
        return 0;
    }
    if (!reply.value())
        return 0;
    const VersionInfo& info = *reply.value();
    FUZZ_CHECK(info.ResURL && !info.ResURL->empty());
    auto again = VersionInfo::FromReply(Engine::Json::ToJson(info));
    FUZZ_CHECK(again && again.value());
    FUZZ_CHECK(Engine::Json::ToJson(*again.value()) == Engine::Json::ToJson(info));
    return 0;
}
