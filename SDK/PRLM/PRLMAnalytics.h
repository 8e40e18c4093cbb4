#pragma once
// An analytics bridge whose operations do nothing in this build; only its platform and
// channel queries answer.
#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace SDK::PRLM {

class PRLMAnalytics {
public:
    using Properties = std::map<std::string, std::any>;

    void Login(const std::string& account) {}
    void Logout() {}
    void SetSuperProperties(const Properties& properties) {}
    void SetSuperProperties() {}
    void AddSuperProperties(const Properties& properties) {}
    void Track(const std::string& eventName, const Properties& properties) {}
    void UserSet(const Properties& properties) {}
    void TrackGameStep(int32_t step) {}
    void TrackFirst() {}
    std::optional<Properties> GetProperties() { return std::nullopt; }
    std::string GetDistinctId() { return {}; }

    // "iOS", "Android", or "PC" for every other platform.
    std::string GetPlatform();
    // "Google" on Android, "Apple" on iOS, the empty text elsewhere.
    std::string GetChannel();

private:
    std::optional<Properties> _superProperties;
};

} // namespace SDK::PRLM
