/*
 * Computes the wait before a retry and reads the server's own request for one. ParseRetryAfter's
 * result feeds DelayBefore, where a negative value never exceeds the computed delay and so changes
 * nothing.
 */
#include "Engine/Net/RetryPolicy.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace Engine::Net {

double RetryPolicy::DelayBefore(int retry, double retryAfterSeconds, double unitRandom) const
{
    double bound = std::max(0.0, maxDelaySeconds);
    double grown = std::max(0.0, firstDelaySeconds) * std::ldexp(1.0, std::clamp(retry, 1, 62) - 1);
    // With a first delay of 1, a bound of 30, retry 3 and a random 0.5: 4 s * 0.75 = 3 s. A
    // Retry-After of 10 makes it 10, one of 60 only 30.
    double delay = std::min(grown, bound) * (0.5 + 0.5 * std::clamp(unitRandom, 0.0, 1.0));
    if (retryAfterSeconds > delay)
        delay = retryAfterSeconds;
    return std::min(delay, bound);
}

double RetryPolicy::ParseRetryAfter(std::string_view value, double nowEpochSeconds)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r' || value.back() == '\n'))
        value.remove_suffix(1);
    if (value.empty())
        return -1;
    if (value.find_first_not_of("0123456789") == std::string_view::npos) {
        unsigned long long seconds = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        // Too many digits still mean a very long wait, which DelayBefore cuts to its bound.
        if (error == std::errc::result_out_of_range)
            return 1e18;
        return error == std::errc() && end == value.data() + value.size() ? static_cast<double>(seconds) : -1;
    }
    time_t when = curl_getdate(std::string(value).c_str(), nullptr);
    if (when < 0)
        return -1;
    return std::max(0.0, static_cast<double>(when) - nowEpochSeconds);
}

} // namespace Engine::Net
