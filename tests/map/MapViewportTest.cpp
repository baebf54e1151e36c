#include "map/MapViewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// Builds a view in one expression, so that a test can hold it as const.
MapViewport view(int width, int height, int zoom, webMercator::UnitPoint centre)
{
    MapViewport v;
    v.setSize(width, height);
    v.setZoom(zoom);
    v.setCentre(centre);
    return v;
}

TEST(MapViewport, MapsBetweenScreenAndWorld)
{
    const MapViewport v = view(800, 600, 2, {0.5, 0.5});
    const ScreenPoint centre = v.toScreen({0.5, 0.5});
    EXPECT_DOUBLE_EQ(centre.x, 400);
    EXPECT_DOUBLE_EQ(centre.y, 300);
    // At zoom 2 the world is 4 tiles of 256 pixels wide, 1024 in all, so its corner lies 512
    // pixels left of and above the centre.
    const ScreenPoint corner = v.toScreen({0, 0});
    EXPECT_DOUBLE_EQ(corner.x, 400 - 512);
    EXPECT_DOUBLE_EQ(corner.y, 300 - 512);
    const webMercator::UnitPoint back = v.toUnit({123, 456});
    const ScreenPoint again = v.toScreen(back);
    EXPECT_NEAR(again.x, 123, 1e-9);
    EXPECT_NEAR(again.y, 456, 1e-9);
    const webMercator::UnitRect visible = v.visible();
    EXPECT_DOUBLE_EQ(visible.left, 0.5 - 400.0 / 1024);
    EXPECT_DOUBLE_EQ(visible.bottom, 0.5 + 300.0 / 1024);
}

TEST(MapViewport, ZoomKeepsThePointUnderThePointer)
{
    MapViewport v = view(800, 600, 5, webMercator::toUnit(49, -72));
    const ScreenPoint anchor{650, 120};
    const webMercator::UnitPoint under = v.toUnit(anchor);
    // From zoom 5 the steps lead to 6, 9 and 7, then 30 more are cut off at maxZoom, and ten back
    // give 9. The same world point must stay under the anchor throughout, even when a step is cut
    // short.
    for (int steps : {1, 3, -2, 30, -10}) {
        v.zoomAbout(steps, anchor);
        const ScreenPoint now = v.toScreen(under);
        EXPECT_NEAR(now.x, anchor.x, 1e-6) << steps;
        EXPECT_NEAR(now.y, anchor.y, 1e-6) << steps;
        if (steps == 30) {
            EXPECT_EQ(v.zoom(), MapViewport::maxZoom);
        }
    }
    EXPECT_EQ(v.zoom(), 9);
}

TEST(MapViewport, PansWithThePointerAndStaysInTheWorld)
{
    MapViewport v = view(800, 600, 4, {0.5, 0.5});
    const webMercator::UnitPoint p{0.52, 0.49};
    const ScreenPoint before = v.toScreen(p);
    v.panBy(-35, 20);
    const ScreenPoint after = v.toScreen(p);
    EXPECT_NEAR(after.x - before.x, -35, 1e-9);
    EXPECT_NEAR(after.y - before.y, 20, 1e-9);
    // A drag far larger than the world: x wraps into the range from 0 up to but not including 1,
    // while y stops at 1, the southern edge, because dragging up moves the centre south.
    v.panBy(1e9, -1e9);
    // Round the world east and west, held at the top and bottom.
    EXPECT_GE(v.centre().x, 0);
    EXPECT_LT(v.centre().x, 1);
    EXPECT_EQ(v.centre().y, 1);
}

TEST(MapViewport, PansRoundTheWorldAcross180Degrees)
{
    MapViewport v = view(800, 600, 6, webMercator::toUnit(0, 179.0));
    const webMercator::UnitPoint east = webMercator::toUnit(0, 179.5);
    const webMercator::UnitPoint west = webMercator::toUnit(0, -179.5);
    // Both sides of the seam show side by side, a degree apart.
    const double degree = v.worldPixels() / 360;
    // Their x values lie almost a whole world apart, so this holds only if toScreen picks the copy
    // of a point nearest to the view.
    EXPECT_NEAR(v.toScreen(west).x - v.toScreen(east).x, degree, 1e-6);
    // Dragged west by two degrees: the centre is now beyond the seam, and the view moved by
    // exactly the drag.
    const ScreenPoint before = v.toScreen(west);
    v.panBy(-2 * degree, 0);
    // The centre went from 179 to 181 degrees, which is -179.
    EXPECT_NEAR(webMercator::longitudeOf(v.centre().x), -179.0, 1e-9);
    EXPECT_NEAR(v.toScreen(west).x - before.x, -2 * degree, 1e-6);
    // Once round the world: the same view.
    const webMercator::UnitPoint centre = v.centre();
    v.panBy(v.worldPixels(), 0);
    EXPECT_NEAR(v.centre().x, centre.x, 1e-12);
    // The tiles beside the seam come from both ends of the row, each once.
    const std::vector<webMercator::TileKey> tiles = v.visibleTiles();
    // Columns run from 0 to 63 at zoom 6. The view is centred on the equator, the border between
    // rows 31 and 32, so row 31 is in sight.
    const int last = (1 << v.zoom()) - 1;
    const auto column = [&](int x) {
        return std::count_if(tiles.begin(), tiles.end(),
                             [&](const webMercator::TileKey& t) { return t.x == x && t.y == 31; });
    };
    EXPECT_EQ(column(0), 1);
    EXPECT_EQ(column(last), 1);
}

// A track that crosses 180 degrees is drawn the short way: each point a few pixels from the one
// before, not across the world.
TEST(MapViewport, ATrackAcross180StaysInOnePiece)
{
    const MapViewport v = view(800, 600, 8, webMercator::toUnit(-17.0, 179.9));
    const double track[] = {179.7, 179.85, 179.98, -179.95, -179.8, -179.6};
    webMercator::UnitPoint from = webMercator::toUnit(-17.0, track[0]);
    ScreenPoint at = v.toScreen(from);
    const double degree = v.worldPixels() / 360;
    for (std::size_t i = 1; i < std::size(track); ++i) {
        const webMercator::UnitPoint point = webMercator::toUnit(-17.0, track[i]);
        // The previous point is passed in both world and screen form, so the new one can be placed
        // relative to it rather than to the view's centre.
        const ScreenPoint next = v.toScreenFrom(point, from, at);
        // Where the longitude drops, the track has crossed the seam: from 179.98 to -179.95 is
        // -359.93, and adding 360 gives the true step of 0.07 degrees.
        const double step = track[i] - track[i - 1] + (track[i] < track[i - 1] ? 360 : 0);
        EXPECT_NEAR(next.x - at.x, step * degree, 1e-6) << track[i];
        EXPECT_NEAR(next.y, at.y, 1e-9);
        // Both must advance together, as they describe the same point.
        from = point;
        at = next;
    }
}

TEST(MapViewport, FitShowsEveryPointWithItsMargin)
{
    MapViewport v = view(800, 600, 1, {0.5, 0.5});
    const webMercator::UnitPoint a = webMercator::toUnit(52.3, 13.0);
    const webMercator::UnitPoint b = webMercator::toUnit(52.7, 13.8);
    // The rectangle is given as left, top, right, bottom. The more northern b has the smaller y
    // and so supplies the top.
    v.fit({a.x, b.y, b.x, a.y}, 40);
    for (const auto& p : {a, b}) {
        const ScreenPoint s = v.toScreen(p);
        EXPECT_GE(s.x, 40);
        EXPECT_LE(s.x, 760);
        EXPECT_GE(s.y, 40);
        EXPECT_LE(s.y, 560);
    }
    // One level closer would not hold them.
    MapViewport closer = v;
    closer.setZoom(v.zoom() + 1);
    // 720 is the width of 800 less a margin of 40 on both sides.
    EXPECT_GT((b.x - a.x) * closer.worldPixels(), 720);
}

// Stations on both sides of 180 degrees fit in a few degrees, not across the world.
TEST(MapViewport, AFitAcross180TakesTheShortWay)
{
    for (const double middle : {179.0, -179.0, 180.0}) {
        MapViewport v = view(800, 600, 1, {0.5, 0.5});
        // Brings a longitude into the range from -180 up to but not including 180, so 180.5
        // becomes -179.5.
        const auto wrapped = [](double lon) { return lon - 360 * std::floor((lon + 180) / 360); };
        const webMercator::UnitPoint east = webMercator::toUnit(-17.5, wrapped(middle - 1.5));
        const webMercator::UnitPoint west = webMercator::toUnit(-18.0, wrapped(middle + 1.5));
        const double span = 3.0 / 360;
        // The right edge is the left one plus three degrees, not the x of the western point, which
        // would lie left of it. It may therefore exceed 1, and fit() has to accept that.
        v.fit({east.x, east.y, east.x + span, west.y}, 40);
        EXPECT_GE(v.zoom(), 6) << middle;
        for (const auto& p : {east, west}) {
            const ScreenPoint s = v.toScreen(p);
            EXPECT_GE(s.x, 40) << middle;
            EXPECT_LE(s.x, 760) << middle;
        }
    }
}

// Whether a view still shows every station with its margin, the short way round: a fitted
// view that still does need not move when another station arrives inside it.
TEST(MapViewport, ShowsBoundsWithTheirMarginAlsoAcross180)
{
    // 800 x 600 at zoom 10: a pixel is 1 / 262144 of the world.
    const double pixel = 1.0 / webMercator::worldPixels(10);
    const MapViewport v = view(800, 600, 10, {0.5, 0.5});
    struct Case {
        webMercator::UnitRect bounds;
        bool shown;
    };
    const Case cases[] = {
        {{0.5 - 360 * pixel, 0.5 - 260 * pixel, 0.5 + 360 * pixel, 0.5 + 260 * pixel}, true},
        {{0.5 - 361 * pixel, 0.5, 0.5, 0.5}, false},               // too near the left
        {{0.5, 0.5, 0.5, 0.5 + 261 * pixel}, false},               // too near the bottom
        {{0.5, 0.5 - 261 * pixel, 0.5, 0.5}, false},               // too near the top
        {{0.5 + 100 * pixel, 0.5, 0.5 + 200 * pixel, 0.5}, true},  // off-centre, inside
        {{0.5 - 0.01, 0.5, 0.5 + 0.01, 0.5}, false},               // wider than the view
    };
    for (const Case& c : cases)
        EXPECT_EQ(v.shows(c.bounds, 40), c.shown) << c.bounds.left << " " << c.bounds.bottom;
    // Beside the seam: bounds from 10 pixels west of 180 degrees to 10 east of it.
    const MapViewport seam = view(800, 600, 10, {0.0, 0.5});
    EXPECT_TRUE(seam.shows({1 - 10 * pixel, 0.5, 1 + 10 * pixel, 0.5}, 40));
    EXPECT_FALSE(seam.shows({0.5, 0.5, 0.5, 0.5}, 40));
}

// A fitted view that moves is put a whole number of pixels from the last one, so the
// offline map's picture can be moved rather than drawn again.
TEST(MapViewport, AlignsItsCentreToWholePixelsOfAnotherView)
{
    const double pixels = webMercator::worldPixels(10);
    const MapViewport before = view(800, 600, 10, {0.3, 0.4});
    MapViewport after = view(800, 600, 10, {0.3 + 12.4 / pixels, 0.4 - 3.6 / pixels});
    after.alignToPixelsOf(before);
    EXPECT_NEAR((after.centre().x - before.centre().x) * pixels, 12, 1e-6);
    EXPECT_NEAR((after.centre().y - before.centre().y) * pixels, -4, 1e-6);
    // Across the seam the short way: 0.6 pixels east of 0 from 0.4 pixels west of it.
    const MapViewport west = view(800, 600, 10, {1 - 0.4 / pixels, 0.5});
    MapViewport east = view(800, 600, 10, {0.6 / pixels, 0.5});
    east.alignToPixelsOf(west);
    EXPECT_NEAR(east.centre().x * pixels, 0.6, 1e-6);
    // At another zoom nothing changes.
    MapViewport other = view(800, 600, 11, {0.3 + 12.4 / pixels, 0.4});
    other.alignToPixelsOf(before);
    EXPECT_DOUBLE_EQ(other.centre().x, 0.3 + 12.4 / pixels);
}

// A single station, or a few close together: a view with their surroundings (a scale bar of
// about 5 km), at whatever latitude, not a street-level view.
TEST(MapViewport, AFitIsNeverCloserThanAFiveKilometreScale)
{
    // A pixel covers less ground the further a place is from the equator, so one fixed zoom limit
    // could not pass at all these latitudes.
    for (const double latitude : {0.0, 45.0, 52.3, 70.0, -33.9}) {
        MapViewport v = view(800, 600, 1, {0.5, 0.5});
        const webMercator::UnitPoint a = webMercator::toUnit(latitude, 13.0);
        // A rectangle without width or height would fit at any zoom, so the scale limit alone
        // decides.
        v.fit({a.x, a.y, a.x, a.y}, 40);
        EXPECT_GE(v.metresPerPixel() * 120, 5000) << latitude;
        // One zoom level halves the scale, so staying under 10000 shows that the view is as close
        // as the limit of 5000 allows.
        EXPECT_LT(v.metresPerPixel() * 120, 10000) << latitude;
        EXPECT_NEAR(v.toScreen(a).x, 400, 1e-6);
        const webMercator::UnitPoint b = webMercator::toUnit(latitude + 0.001, 13.001);
        v.fit({a.x, b.y, b.x, a.y}, 40);
        EXPECT_GE(v.metresPerPixel() * 120, 5000) << latitude;
    }
}

TEST(MapViewport, KeepsAFollowedPointInView)
{
    MapViewport v = view(800, 600, 10, webMercator::toUnit(49, -72));
    const webMercator::UnitPoint near = v.toUnit({500, 300});
    // With a margin of 50 the point may lie between 50 and 750 across; 500 does, so the view stays
    // and the result is false.
    EXPECT_FALSE(v.keepInView(near, 50));
    const webMercator::UnitPoint edge = v.toUnit({790, 300});
    EXPECT_TRUE(v.keepInView(edge, 50));
    // At 790 the point was inside the window but within the margin, and the view was centred on
    // it.
    EXPECT_NEAR(v.toScreen(edge).x, 400, 1e-6);
    const webMercator::UnitPoint away = webMercator::toUnit(50, -70);
    EXPECT_TRUE(v.keepInView(away, 50));
    EXPECT_NEAR(v.toScreen(away).y, 300, 1e-6);
}

TEST(MapViewport, ListsTheVisibleTilesCentreFirst)
{
    const MapViewport v = view(512, 256, 2, {0.5, 0.5});
    const auto tiles = v.visibleTiles();
    // x from 0.25 to 0.75 and y from 0.375 to 0.625 at 4 tiles a side.
    ASSERT_EQ(tiles.size(), 6u);
    for (const auto& tile : tiles) {
        EXPECT_EQ(tile.zoom, 2);
        EXPECT_GE(tile.x, 1);
        EXPECT_LE(tile.x, 3);
        EXPECT_GE(tile.y, 1);
        EXPECT_LE(tile.y, 2);
    }
    const auto& first = tiles.front();
    // The centre is the corner shared by four tiles, all equally near, so any of them may come
    // first.
    EXPECT_TRUE((first.x == 1 || first.x == 2) && (first.y == 1 || first.y == 2));
    EXPECT_EQ(view(100, 100, 0, {0.5, 0.5}).visibleTiles().size(), 1u);
}

TEST(MapViewport, ScaleBarIsARoundLengthWithinItsRoom)
{
    struct Case {
        double metresPerPixel;
        double metres;
        const char* unit;
        double amount;
    };
    // The bar is the longest round length that fits in 120 pixels: at 2.5 metres per pixel there
    // is room for 300 metres, which gives 200, and at 30 there is room for 3600, which gives 2 km.
    const Case cases[] = {{1, 100, "m", 100},
                          {2.5, 200, "m", 200},
                          {30, 2000, "km", 2},
                          {700, 50000, "km", 50},
                          {0.01, 1, "m", 1}};
    for (const Case& c : cases) {
        const ScaleBar bar = chooseScaleBar(c.metresPerPixel, 120);
        EXPECT_DOUBLE_EQ(bar.metres, c.metres) << c.metresPerPixel;
        EXPECT_STREQ(bar.unit, c.unit);
        EXPECT_DOUBLE_EQ(bar.amount, c.amount);
        EXPECT_LE(bar.pixels, 120);
        EXPECT_GE(bar.pixels, 24);
    }
    // Without a usable scale the bar has no length.
    EXPECT_EQ(chooseScaleBar(0, 120).metres, 0);
}

TEST(MapViewport, GraticuleLinesStayApart)
{
    for (int zoom = 0; zoom <= MapViewport::maxZoom; ++zoom) {
        const double step = graticuleStep(zoom);
        // The distance in pixels between neighbouring lines of longitude.
        const double pixels = step / 360 * webMercator::worldPixels(zoom);
        // The coarsest step, 30 degrees, is kept however small the world is drawn.
        if (step < 30) {
            EXPECT_GE(pixels, 100) << zoom;
        }
        EXPECT_LT(pixels, 1000) << zoom;
    }
    // Here 30 degrees are about 21 pixels of a 256 pixel world, which is why the lower bound above
    // leaves this step out.
    EXPECT_EQ(graticuleStep(0), 30);
}

}  // namespace
