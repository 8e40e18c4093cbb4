#pragma once
// Local date and time of the device, and its "en-US" texts made by our own code so that the
// host locale never matters.
#include <cstdint>
#include <string>

namespace Engine::Text {

struct DateTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    // The device's local clock: the system time moved by the device profile's UTC offset.
    static DateTime Now();
    // Seconds since 1970-01-01 00:00:00 UTC, shifted by an offset in minutes. A time outside
    // the years 1 to 9999 throws std::out_of_range.
    static DateTime FromUnixSeconds(int64_t seconds, int offsetMinutes = 0);
    bool operator==(const DateTime&) const = default;
};

// The general pattern of "en-US": "M/d/yyyy h:mm:ss AM" (12-hour clock, no leading zeros on
// month, day and hour).
std::string FormatGeneral(const DateTime& t);
// The universal sortable pattern "yyyy-MM-dd HH:mm:ssZ". The time is written as given; the
// "Z" is a literal and nothing is converted to UTC.
std::string FormatUniversalSortable(const DateTime& t);

} // namespace Engine::Text
