/*
 * Turns Unix seconds into calendar fields and calendar fields into text. Now drops the fraction of
 * a second from the system clock and passes the device's UTC offset to FromUnixSeconds, which does
 * the range check and the calendar arithmetic. The two formatters print the fields as given,
 * without checking them.
 */
#include "Engine/Text/DateFormat.h"

#include <chrono>
#include <fmt/format.h>
#include <stdexcept>

#include "Engine/Device.h"

namespace Engine::Text {

DateTime DateTime::Now()
{
    auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return FromUnixSeconds(now.time_since_epoch().count(), Device::Profile().utcOffsetMinutes);
}

DateTime DateTime::FromUnixSeconds(int64_t seconds, int offsetMinutes)
{
    using namespace std::chrono;
    // 0001-01-01 00:00:00 and 9999-12-31 23:59:59 in Unix seconds. The shift is at most a few
    // hundred billion seconds either way, so neither bound moved by it can overflow.
    constexpr int64_t first = -62135596800;
    constexpr int64_t last = 253402300799;
    const int64_t shift = int64_t{offsetMinutes} * 60;
    // The bounds are moved instead of the input, because adding the shift to an extreme `seconds`
    // could overflow. Past this check the sum lies within the supported years.
    if (seconds < first - shift || seconds > last - shift)
        throw std::out_of_range(fmt::format("DateTime: {} Unix seconds shifted by {} minutes lie outside the years "
                                            "1 to 9999", seconds, offsetMinutes));
    sys_seconds at{std::chrono::seconds(seconds + shift)};
    // floor rounds toward the past, so the time of day is never negative: -1 second falls on
    // 1969-12-31 with 86399 seconds left over, which is 23:59:59.
    auto day = floor<days>(at);
    year_month_day ymd{day};
    hh_mm_ss hms{at - day};
    DateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(hms.hours().count());
    t.minute = static_cast<int>(hms.minutes().count());
    t.second = static_cast<int>(hms.seconds().count());
    return t;
}

std::string FormatGeneral(const DateTime& t)
{
    // Hour 0 prints as 12 AM, hour 12 as 12 PM and hour 13 as 1 PM.
    int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    return fmt::format("{}/{}/{:04} {}:{:02}:{:02} {}", t.month, t.day, t.year, hour12, t.minute, t.second,
                       t.hour < 12 ? "AM" : "PM");
}

std::string FormatUniversalSortable(const DateTime& t)
{
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}Z", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

} // namespace Engine::Text
