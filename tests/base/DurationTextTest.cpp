/*
 * Checks that durationText cuts fractions of a second, lets the hours grow past 24, and shows zero
 * for negative and non-finite input. The huge 1e300 comes out as 1e15 seconds: 277777777777 * 3600
 * + 46 * 60 + 40.
 */
#include "base/DurationText.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DurationTextTest, WholeSecondsAsHoursMinutesSeconds)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},
        {5.999, "0:00:05"},
        {59.5, "0:00:59"},
        {60, "0:01:00"},
        {3599, "0:59:59"},
        {3600, "1:00:00"},
        {3723.25, "1:02:03"},
        {90000, "25:00:00"},
        {-3, "0:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00:00"},
        {std::numeric_limits<double>::infinity(), "0:00:00"},
        {1e300, "277777777777:46:40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(durationText(c.seconds), c.text) << c.seconds;
}
