#include "base/DateValue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::int64_t secondsPerDay = 86400;

}  // namespace

std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    // Division truncates toward zero, so negative days are lowered first: -1 falls in era -1, not
    // 0.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Leap days come out before dividing by 365: the era's last day, 146096, gives 145999 / 365 =
    // 399, not 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

namespace {
// daysFromCivil(1899, 12, 30), a constant: other files' static values are made from it.
constexpr std::int64_t epochDays = -25569;
}  // namespace

double dateValueFromCivil(const CivilTime& time)
{
    const std::int64_t days = daysFromCivil(time.year, time.month, time.day) - epochDays;
    const std::int64_t seconds =
        static_cast<std::int64_t>(time.hour) * 3600 + time.minute * 60 + time.second;
    return static_cast<double>(days) + static_cast<double>(seconds) / secondsPerDay;
}

CivilTime civilFromDateValue(double dateValue)
{
    static const double earliest = dateValueFromCivil({100, 1, 1, 0, 0, 0});
    static const double latest = dateValueFromCivil({9999, 12, 31, 23, 59, 59});
    if (std::isnan(dateValue))
        dateValue = 0;
    // NaN has to be replaced before this, as clamp would let it through; infinities end at the
    // limits and fit llround.
    dateValue = std::clamp(dateValue, earliest, latest);

    // Rounding the total, not the time of day, lets 23:59:59.6 carry into the next day.
    const std::int64_t totalSeconds = std::llround(dateValue * secondsPerDay);
    // Floor division, so that a negative value counts back from 1899-12-30 00:00.
    std::int64_t days = totalSeconds / secondsPerDay;
    std::int64_t secondOfDay = totalSeconds % secondsPerDay;
    // For -0.25 the remainder is -21600, which becomes second 64800 (18:00) of day -1.
    if (secondOfDay < 0) {
        secondOfDay += secondsPerDay;
        --days;
    }
    CivilTime time;
    civilFromDays(days + epochDays, time.year, time.month, time.day);
    time.hour = static_cast<int>(secondOfDay / 3600);
    time.minute = static_cast<int>(secondOfDay / 60 % 60);
    time.second = static_cast<int>(secondOfDay % 60);
    return time;
}
