#pragma once

#include <cstdint>

// Date-time values: a double counting days since 1899-12-30, the time of day as the fraction.
// Before that day the count runs on linearly: -0.25 is 1899-12-29 18:00.

struct CivilTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CivilTime&) const = default;
};

double dateValueFromCivil(const CivilTime& time);
// Rounded to the nearest second. Values outside years 100..9999 are clamped to them.
CivilTime civilFromDateValue(double dateValue);

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil calendar
// algorithms).
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
void civilFromDays(std::int64_t days, int& year, int& month, int& day);
