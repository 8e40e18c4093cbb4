#pragma once
// The retry rule of the HTTP client: how many attempts, and how long between them.
#include <string_view>

namespace Engine::Net {

// How often and how late a failed transfer is tried again. The delay before retry n is
// firstDelaySeconds * 2^(n-1), scaled by a random factor between 0.5 and 1 so that transfers
// that failed together do not come back together, and never more than maxDelaySeconds. A
// server's Retry-After asks for a longer wait, and gets it within the same bound.
struct RetryPolicy {
    int retries = 0;                 // attempts after the first
    double firstDelaySeconds = 1;
    double maxDelaySeconds = 30;

    // The delay before retry `retry` (1 for the first); `retryAfterSeconds` is the server's
    // request (negative for none); `unitRandom` lies in [0, 1).
    double DelayBefore(int retry, double retryAfterSeconds, double unitRandom) const;
    // The seconds a Retry-After header value asks for, seen at `nowEpochSeconds`: a number of
    // seconds or an HTTP date; negative when the value is neither.
    static double ParseRetryAfter(std::string_view value, double nowEpochSeconds);
};

} // namespace Engine::Net
