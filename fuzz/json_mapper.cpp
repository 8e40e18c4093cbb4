// The JSON object mapper on records of every field kind it maps, and on the build profile that
// ships as a configuration asset: anything is a record or a JsonError, and a record written out
// reads back to the same text.
#include <optional>
#include <string>
#include <vector>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Json/MathJson.h"
#include "Zarn_MainLibrary/Zarn.Editor/Manager/GameSettingManager.h"
#include "fuzz/FuzzInput.h"

namespace {

struct Inner {
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    ZARN_JSON_FIELDS(Inner, i8, u8, i16, u16)
};

struct AllKinds {
    bool flag = false;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    std::string text;
    std::optional<int32_t> maybe;
    std::vector<std::vector<std::string>> lists;
    std::vector<Inner> inners;
    Engine::Vector3 position;
    Engine::Color color;
    ZARN_JSON_FIELDS(AllKinds, flag, i32, u32, i64, u64, f, d, text, maybe, lists, inners, position, color)
};

template <class T>
void RoundTrip(std::string_view text)
{
    try {
        std::string written = Engine::Json::ToJson(Engine::Json::ToObject<T>(text));
        FUZZ_CHECK(Engine::Json::ToJson(Engine::Json::ToObject<T>(written)) == written);
    } catch (const Engine::Json::JsonError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto text = Fuzz::Text(data, size);
    RoundTrip<AllKinds>(text);
    RoundTrip<GameSettingManager>(text);
    RoundTrip<std::vector<int64_t>>(text);
    return 0;
}
