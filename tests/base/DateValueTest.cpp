/*
 * Checks the conversion between CivilTime and a day count whose zero is midnight of 30 December
 * 1899, with the time of day as the fraction. Known pairs are tried in both directions, then
 * rounding to the second, round trips over long ranges, and the limits at which values are
 * clamped.
 */
#include "base/DateValue.h"

#include "support/FixedClock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct DateCase {
    CivilTime time;
    double value;
};

TEST(DateValueTest, KnownDaysAndTimes)
{
    // Values before day zero stay linear: 18:00 on 29 December is six hours short of zero, so
    // -0.25.
    const DateCase cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0},
        {{1899, 12, 31, 0, 0, 0}, 1},
        {{1900, 1, 1, 0, 0, 0}, 2},
        {{1900, 3, 1, 0, 0, 0}, 61},  // 1900 is not a leap year
        {{1970, 1, 1, 0, 0, 0}, 25569},
        {{2000, 2, 29, 12, 0, 0}, 36585.5},
        {{2003, 12, 14, 13, 42, 7}, 37969 + (13 * 3600 + 42 * 60 + 7) / 86400.0},
        {{9999, 12, 31, 0, 0, 0}, 2958465},
        {{1899, 12, 29, 18, 0, 0}, -0.25},
        {{100, 1, 1, 0, 0, 0}, -657434},
    };
    for (const DateCase& c : cases) {
        EXPECT_DOUBLE_EQ(dateValueFromCivil(c.time), c.value) << testing::PrintToString(c.time);
        EXPECT_EQ(civilFromDateValue(c.value), c.time);
    }
}

TEST(DateValueTest, RoundsToTheNearestSecond)
{
    const double second = 1.0 / 86400;
    const double base = dateValueFromCivil({2003, 12, 14, 23, 59, 59});
    EXPECT_EQ(civilFromDateValue(base + 0.4 * second), (CivilTime{2003, 12, 14, 23, 59, 59}));
    // Rounding up has to carry through minute, hour and day.
    EXPECT_EQ(civilFromDateValue(base + 0.6 * second), (CivilTime{2003, 12, 15, 0, 0, 0}));
    // The ten decimals fall a few millionths of a second short of 13:42:07, so cutting off instead
    // of rounding would give 13:42:06.
    EXPECT_EQ(civilFromDateValue(37969.5709143518), (CivilTime{2003, 12, 14, 13, 42, 7}));
}

TEST(DateValueTest, EverySecondOfADayAndEveryDayOfFourCenturiesRoundTrip)
{
    // A step of 7 shares no factor with 60, so all second and minute values still occur.
    for (int s = 0; s < 86400; s += 7) {
        const CivilTime t{2024, 2, 29, s / 3600, s / 60 % 60, s % 60};
        ASSERT_EQ(civilFromDateValue(dateValueFromCivil(t)), t);
    }
    for (double day = -200000; day < 200000; day += 1) {
        const CivilTime t = civilFromDateValue(day);
        ASSERT_EQ(dateValueFromCivil(t), day) << testing::PrintToString(t);
        ASSERT_EQ(t.hour + t.minute + t.second, 0);
    }
}

TEST(DateValueTest, ValuesOutsideTheCalendarAreClamped)
{
    const CivilTime earliest{100, 1, 1, 0, 0, 0};
    const CivilTime latest{9999, 12, 31, 23, 59, 59};
    EXPECT_EQ(civilFromDateValue(-1e9), earliest);
    EXPECT_EQ(civilFromDateValue(1e9), latest);
    EXPECT_EQ(civilFromDateValue(std::numeric_limits<double>::infinity()), latest);
    EXPECT_EQ(civilFromDateValue(-std::numeric_limits<double>::infinity()), earliest);
    // NaN compares false with both limits, so it is a case of its own and gives a default
    // CivilTime.
    EXPECT_EQ(civilFromDateValue(std::numeric_limits<double>::quiet_NaN()), CivilTime{});
}

}  // namespace
