/*
 * Checks the Web Mercator projection in both directions. Degrees become a point in a unit square
 * whose y grows southward, pixels and tiles scale that square by the zoom, and the inverse
 * functions lead back to degrees. Latitudes are clamped because the projection runs to infinity at
 * the poles.
 */
#include "map/WebMercator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PixelCase {
    double latitude;
    double longitude;
    int zoom;
    double x;
    double y;
};

TEST(WebMercator, ProjectsToPixels)
{
    // At zoom 1 the world is 512 pixels wide, so longitude 90 lands at 270 / 360 * 512 = 384. The
    // rounded corner latitude shifts y by about 0.0002 pixel, well within the tolerance.
    const PixelCase cases[] = {
        {0, 0, 0, 128, 128},
        {85.0511, 180, 0, 256, 0},
        {-85.0511, -180, 0, 0, 256},
        {0, 90, 1, 384, 256},
    };
    for (const PixelCase& c : cases) {
        const webMercator::UnitPoint p = webMercator::toPixel(c.latitude, c.longitude, c.zoom);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.latitude << " " << c.longitude;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.latitude << " " << c.longitude;
    }
}

struct TileCase {
    double latitude;
    double longitude;
    int zoom;
    int x;
    int y;
};

TEST(WebMercator, FindsTheTileOfAPosition)
{
    // Greenwich falls at column 2047.98, which is cut down, not rounded. Longitude 180 would give
    // column 8 at zoom 3, where the last is 7.
    const TileCase cases[] = {
        {52.52, 13.405, 10, 550, 335},       // Berlin
        {51.4778, -0.0015, 12, 2047, 1362},  // Greenwich, just west of the meridian
        {0, 0, 0, 0, 0},
        {90, 180, 3, 7, 0},  // the world's last column, clamped into it
        {-90, -180, 3, 0, 7},
    };
    for (const TileCase& c : cases) {
        const webMercator::TileKey tile = webMercator::tileAt(c.latitude, c.longitude, c.zoom);
        EXPECT_EQ(tile, (webMercator::TileKey{c.zoom, c.x, c.y}))
            << c.latitude << " " << c.longitude;
    }
}

TEST(WebMercator, ClampsLatitudesAtTheSquaresEdge)
{
    const double cases[][2] = {
        {90, 85.0511287798}, {-90, -85.0511287798}, {86, 85.0511287798}, {85, 85}, {-12.5, -12.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(webMercator::clampLatitude(c[0]), c[1]);
    EXPECT_NEAR(webMercator::toUnit(90, 0).y, 0, 1e-9);
    EXPECT_NEAR(webMercator::toUnit(-90, 0).y, 1, 1e-9);
    // Both latitudes clamp to the same value, so the results must match exactly.
    EXPECT_EQ(webMercator::toUnit(90, 0).y, webMercator::toUnit(89, 0).y);
    EXPECT_NEAR(webMercator::toUnit(webMercator::maxLatitude, 0).y, 0, 1e-9);
}

TEST(WebMercator, InverseReturnsThePosition)
{
    // These latitudes stay inside the clamp, since one beyond it could not come back unchanged.
    for (double latitude : {-80.0, -33.9, 0.0, 49.0583, 85.0}) {
        for (double longitude : {-179.5, -72.0291, 0.0, 13.405, 179.9}) {
            const webMercator::UnitPoint p = webMercator::toUnit(latitude, longitude);
            EXPECT_NEAR(webMercator::latitudeOf(p.y), latitude, 1e-9);
            EXPECT_NEAR(webMercator::longitudeOf(p.x), longitude, 1e-9);
        }
    }
}

}  // namespace
