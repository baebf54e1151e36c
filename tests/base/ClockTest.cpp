/*
 * Reads the system clock under a chosen TZ and compares its local and UTC values, which count
 * days, so differences are scaled by 86400 into seconds. A scope object switches the zone before
 * the readings and puts it back afterwards.
 */
#include "base/Clock.h"

#include "base/DateValue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Sets TZ for one test and puts the previous value back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        // Copied before TZ is set, because the text getenv points to may change with the
        // environment.
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        setEnvironment("TZ", zone);
        readTimeZone();
    }
    ~ZoneScope()
    {
        // A TZ that was absent is removed again, which is not the same as setting it empty.
        if (previous_)
            setEnvironment("TZ", *previous_);
        else
            unsetEnvironment("TZ");
        readTimeZone();
    }

private:
    std::optional<std::string> previous_;
};

double secondsBetween(double from, double to)
{
    return (to - from) * 86400;
}

TEST(ClockTest, SystemClockGivesWholeSecondsInTheLocalZoneAndUtc)
{
    const SystemClock clock;
    {
        const ZoneScope zone("EST5");  // five hours west, no daylight saving
        const double local = clock.nowLocal();
        const double utc = clock.nowUtc();
        EXPECT_NEAR(secondsBetween(local, utc), 5 * 3600, 2);
        // A fraction of a day rarely holds a whole second exactly in a double, hence the
        // millisecond of tolerance.
        EXPECT_NEAR(local * 86400, std::round(local * 86400), 1e-3);
        EXPECT_NEAR(utc * 86400, std::round(utc * 86400), 1e-3);
        const int year = civilFromDateValue(utc).year;
        EXPECT_GE(year, 2024);
        EXPECT_LT(year, 2100);
    }
    {
        const ZoneScope zone("UTC0");
        EXPECT_NEAR(secondsBetween(clock.nowLocal(), clock.nowUtc()), 0, 2);
    }
}

}  // namespace
