/*
 * Checks that waits double from 1000 ms, that the seventh, which would be 64000, is cut to 60000,
 * and that reset() restarts both waits and count.
 */
#include "links/ReconnectBackoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ReconnectBackoffTest, WaitsDoubleFromOneSecondUpToAMinute)
{
    ReconnectBackoff backoff;
    std::vector<int> waits;
    for (int i = 0; i < 9; ++i)
        waits.push_back(backoff.nextDelayMs());
    EXPECT_EQ(waits, (std::vector<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
    EXPECT_EQ(backoff.retries(), 9);
    backoff.reset();
    EXPECT_EQ(backoff.retries(), 0);
    EXPECT_EQ(backoff.nextDelayMs(), 1000);
}

}  // namespace
