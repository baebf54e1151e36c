#include "layout/WindowGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

TEST(WindowGeometryTest, TwipsAndPixels)
{
    EXPECT_EQ(twipsToPixels(1440, 96), 96);
    EXPECT_EQ(twipsToPixels(9636, 96), 642);  // 642.4
    EXPECT_EQ(twipsToPixels(9324, 96), 622);  // 621.6
    EXPECT_EQ(twipsToPixels(1440, 144), 144);
    EXPECT_EQ(twipsToPixels(1080, 144), 108);
    EXPECT_EQ(pixelsToTwips(768, 96), 11520);
    EXPECT_EQ(pixelsToTwips(100, 144), 1000);
}

TEST(WindowGeometryTest, MainWindowSitsAtTheLeftEdge1000TwipsAboveTheBottom)
{
    EXPECT_EQ(mainWindowPosition(11520, 4848), (TwipsPoint{0, 5672}));
    EXPECT_EQ(mainWindowPosition(16200, 4848), (TwipsPoint{0, 10352}));
    // A screen lower than the window puts its top above the screen, as the rule says.
    EXPECT_EQ(mainWindowPosition(4000, 4848), (TwipsPoint{0, -1848}));
}

struct PlayerCase {
    TwipsSize window;
    TwipsSize current;
    TwipsSize expected;
};

void PrintTo(const PlayerCase& c, std::ostream* out)
{
    *out << "window " << c.window.width << "x" << c.window.height;
}

class MediaPlayerSizeTest : public testing::TestWithParam<PlayerCase> { };

TEST_P(MediaPlayerSizeTest, FollowsTheWindow)
{
    const PlayerCase& c = GetParam();
    EXPECT_EQ(mediaPlayerSize(c.window, {1080, 720}, c.current), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MediaPlayerSizeTest,
                         testing::Values(
                             // 9636 - 2160 + 500 = 7976; 4848 - 720 - 1000 = 3128
                             PlayerCase{{9636, 4848}, {8172, 3972}, {7976, 3128}},
                             PlayerCase{{12000, 9000}, {7976, 3128}, {10340, 7280}},
                             // A zero dimension is accepted; only negative ones are refused.
                             PlayerCase{{1660, 1720}, {7976, 3128}, {0, 0}},
                             // Too low: the height keeps its value, the width is still set.
                             PlayerCase{{9636, 1000}, {7976, 3128}, {7976, 3128}},
                             PlayerCase{{6000, 1000}, {7976, 3128}, {4340, 3128}},
                             // Too narrow: the width keeps its value.
                             PlayerCase{{1000, 6000}, {7976, 3128}, {7976, 4280}},
                             // Minimised: both keep their values.
                             PlayerCase{{0, 0}, {7976, 3128}, {7976, 3128}}));
