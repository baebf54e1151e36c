#include "base/Clock.h"

#include "base/DateValue.h"
#include "base/SystemCalls.h"

#include <ctime>

namespace {

// 1970-01-01 as a date value.
constexpr double unixEpochDateValue = 25569;

}  // namespace

double SystemClock::nowLocal() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localCivilTime(now, local))
        return nowUtc();
    return dateValueFromCivil({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec});
}

double SystemClock::nowUtc() const
{
    const std::time_t now = std::time(nullptr);
    // Whole days and the second of the day separately, so the value is exact to the second.
    const long long seconds = static_cast<long long>(now);
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    return unixEpochDateValue + static_cast<double>(days) +
           static_cast<double>(secondOfDay) / 86400;
}
