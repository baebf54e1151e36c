/*
 * Checks that labels are accepted first come, first served: place() takes a box if it overlaps
 * none taken before, and refuses it otherwise. One test uses a few exact boxes, the other a crowd
 * of random ones.
 */
#include "map/LabelPlacement.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(LabelPlacement, TakesALabelOnlyWhereItOverlapsNoneTaken)
{
    LabelPlacer placer(32);
    EXPECT_TRUE(placer.place({10, 10, 60, 24}));
    EXPECT_FALSE(placer.place({50, 20, 100, 34}));  // overlaps the first
    // Its left edge lies on the first box's right edge at 60; a shared edge is no overlap.
    EXPECT_TRUE(placer.place({60, 10, 110, 24}));   // touches it only
    EXPECT_TRUE(placer.place({10, 24, 60, 38}));
    EXPECT_FALSE(placer.place({0, 0, 200, 200}));  // covers them all
    EXPECT_FALSE(placer.place({5, 5, 5, 9}));      // empty
    EXPECT_EQ(placer.placed().size(), 3u);
    placer.clear();
    EXPECT_TRUE(placer.place({50, 20, 100, 34}));
}

// Thousands of crowded offers: what is taken never overlaps, and nothing left out was free.
TEST(LabelPlacement, CrowdedLabelsNeverOverlap)
{
    // The fixed seed repeats the same boxes on every run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> where(-20, 300);
    LabelPlacer placer(40);
    std::vector<ScreenRect> refused;
    for (int i = 0; i < 3000; ++i) {
        const double x = where(random);
        const double y = where(random);
        const ScreenRect box{x, y, x + 30 + (i % 50), y + 13};
        if (!placer.place(box))
            refused.push_back(box);
    }
    const auto& placed = placer.placed();
    // Keeps the pair check below from passing on a nearly empty list.
    ASSERT_GT(placed.size(), 20u);
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            ASSERT_FALSE(placed[i].overlaps(placed[j])) << i << " " << j;
    for (const ScreenRect& box : refused) {
        bool blocked = false;
        for (const ScreenRect& taken : placed)
            blocked = blocked || taken.overlaps(box);
        // Taken boxes stay, so whatever blocked this one is still in the list.
        ASSERT_TRUE(blocked);
    }
}

}  // namespace
