#include "map/SpatialIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

std::set<int> query(const SpatialIndex& index, const webMercator::UnitRect& rect)
{
    std::vector<int> ids;
    index.query(rect, ids);
    std::set<int> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size()) << "an id was found twice";
    return unique;
}

// How many of the points crowd into one small area, as stations around a city do; the rest
// are spread over the world.
struct Layout {
    const char* name;
    int crowdedOneIn;  // 0: none crowd
};

class SpatialIndexLayout : public testing::TestWithParam<Layout> { };

// The index agrees with a plain scan of all points, through places, moves, removals and one
// placing of all at once, for small and wide rectangles. The layouts make a wide rectangle
// take each way of answering: a pass over all points when they are spread thin, a walk over
// the occupied cells when most crowd into few cells, and cell by cell for a small rectangle.
TEST_P(SpatialIndexLayout, FindsExactlyThePointsInARectangle)
{
    const Layout layout = GetParam();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    SpatialIndex index(64);
    std::vector<webMercator::UnitPoint> points(3000);
    std::vector<bool> present(points.size(), false);
    const auto pointFor = [&](std::size_t id) {
        const bool crowded =
            layout.crowdedOneIn > 0 && int(id % std::size_t(layout.crowdedOneIn)) != 0;
        return crowded ? webMercator::UnitPoint{0.53 + unit(random) * 0.001,
                                                0.33 + unit(random) * 0.001}
                       : webMercator::UnitPoint{unit(random), unit(random)};
    };
    for (int round = 0; round < 5; ++round) {
        if (round == 2) {
            // Every point placed anew at once; the rounds after move and remove them one by one.
            for (std::size_t id = 0; id < points.size(); ++id)
                points[id] = pointFor(id);
            index.assign(points);
            present.assign(points.size(), true);
        }
        for (std::size_t id = 0; id < points.size() && round != 2; ++id) {
            if (random() % 7 == 0) {
                index.remove(int(id));
                present[id] = false;
                continue;
            }
            points[id] = pointFor(id);
            index.place(int(id), points[id]);
            present[id] = true;
        }
        EXPECT_EQ(index.size(), std::size_t(std::count(present.begin(), present.end(), true)));
        const webMercator::UnitRect rects[] = {{0, 0, 1, 1},
                                               {0.25, 0.1, 0.6, 0.9},
                                               {0.5305, 0.3302, 0.5309, 0.3309},
                                               {0.9, 0.9, 0.9, 0.9}};
        for (const webMercator::UnitRect& rect : rects) {
            std::set<int> expected;
            for (std::size_t id = 0; id < points.size(); ++id)
                if (present[id] && rect.contains(points[id]))
                    expected.insert(int(id));
            EXPECT_EQ(query(index, rect), expected)
                << layout.name << " round " << round << " " << rect.left;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpatialIndexLayout,
                         testing::Values(Layout{"spread", 0}, Layout{"half crowded", 2},
                                         Layout{"nearly all crowded", 30}),
                         [](const testing::TestParamInfo<Layout>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(SpatialIndex, KeepsPointsOnTheWorldsEdgesAndIgnoresNegativeIds)
{
    SpatialIndex index(16);
    index.place(0, {0, 0});
    index.place(1, {1, 1});
    index.place(2, {1, 0});
    index.place(-1, {0.5, 0.5});
    EXPECT_EQ(index.size(), 3u);
    EXPECT_EQ(query(index, {0, 0, 1, 1}), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(query(index, {0.99, 0.99, 1, 1}), (std::set<int>{1}));
    index.remove(1);
    index.remove(1);
    EXPECT_EQ(query(index, {0, 0, 1, 1}), (std::set<int>{0, 2}));
    EXPECT_TRUE(query(index, {0.6, 0.6, 0.4, 0.4}).empty());
}

}  // namespace

// A view beside 180 degrees reaches round the seam: the stations just beyond it are found, each
// once, and a view wider than the world finds every station once.
TEST(SpatialIndex, FindsPointsRoundTheSeam)
{
    SpatialIndex index;
    index.place(0, webMercator::toUnit(-17.5, 179.5));
    index.place(1, webMercator::toUnit(-18.0, -179.5));
    index.place(2, webMercator::toUnit(-18.0, 170.0));
    index.place(3, webMercator::toUnit(52.5, 13.4));
    const double y = webMercator::toUnit(-17.7, 0).y;
    const double span = 2.0 / 360;
    const auto found = [&](webMercator::UnitRect rect) {
        std::vector<int> ids;
        index.query(rect, ids);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const double east = webMercator::toUnit(0, 179.0).x;
    EXPECT_EQ(found({east, y - 0.01, east + span, y + 0.01}), (std::vector<int>{0, 1}));
    EXPECT_EQ(found({east - 1, y - 0.01, east - 1 + span, y + 0.01}), (std::vector<int>{0, 1}));
    EXPECT_EQ(found({-0.6, 0, 0.7, 1}), (std::vector<int>{0, 1, 2, 3}));
}
