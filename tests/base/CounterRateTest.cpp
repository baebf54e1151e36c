/*
 * Feeds CounterRate pairs of seconds and running total and checks the rate it reports after the
 * last one. The rate is the growth over the window that ends at the last sample, divided by the
 * full window length even when fewer seconds have passed.
 */
#include "base/CounterRate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

TEST(CounterRateTest, GrowthDuringTheLastWindowDividedByTheWindow)
{
    const struct {
        const char* name;
        std::vector<std::pair<double, std::uint64_t>> samples;  // seconds, total
        double perSecond;
    } cases[] = {
        {"no sample", {}, 0},
        {"one sample", {{0, 7}}, 0},
        {"the first seconds count against the whole window", {{0, 0}, {1, 5}}, 0.5},
        {"exactly one window", {{0, 0}, {5, 10}, {10, 30}}, 3},
        {"older growth leaves the window", {{0, 0}, {1, 100}, {11, 100}, {12, 120}}, 2},
        {"a sample on the window's start is its base", {{0, 0}, {2, 40}, {12, 50}}, 1},
        {"a quiet window", {{0, 0}, {1, 9}, {30, 9}}, 0},
        {"samples once a second",
         {{0, 0},
          {1, 1},
          {2, 2},
          {3, 3},
          {4, 4},
          {5, 5},
          {6, 6},
          {7, 7},
          {8, 8},
          {9, 9},
          {10, 10},
          {11, 21}},
         2},
        {"a time that falls is taken as the last one", {{0, 0}, {10, 10}, {4, 20}}, 2},
    };
    // In the once-a-second case the window at 11 starts at 1, so the rate is (21 - 1) / 10 = 2;
    // the falling time 4 counts as 10, giving (20 - 0) / 10 = 2.
    for (const auto& c : cases) {
        CounterRate rate;
        for (const auto& [seconds, total] : c.samples)
            rate.sample(seconds, total);
        EXPECT_DOUBLE_EQ(rate.perSecond(), c.perSecond) << c.name;
    }
}

TEST(CounterRateTest, AnotherWindowLength)
{
    CounterRate rate(2);
    rate.sample(0, 0);
    rate.sample(1, 4);
    rate.sample(3, 10);
    // From 1 to 3 the total grew by 10 - 4 = 6, over a window of 2 seconds.
    EXPECT_DOUBLE_EQ(rate.perSecond(), 3);
}
