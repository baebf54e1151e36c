#pragma once
// Web Mercator, the projection of OpenStreetMap's tiles: the world is a square of
// 256 * 2^zoom pixels, x growing east from 180° W and y growing south from 85.0511° N.
// Positions are kept in the unit square (the world at zoom 0 scaled to 1), so one value
// serves every zoom.

namespace webMercator {

// The latitude at which the world square ends: atan(sinh(pi)) in degrees.
constexpr double maxLatitude = 85.0511287798;
constexpr int tileSize = 256;
constexpr int maxZoom = 19;

struct UnitPoint {
    double x = 0;
    double y = 0;
};

struct UnitRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool contains(UnitPoint p) const
    {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    bool intersects(const UnitRect& other) const
    {
        return other.left <= right && other.right >= left && other.top <= bottom &&
               other.bottom >= top;
    }
};

struct TileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileKey&) const = default;
};

double clampLatitude(double latitude);
// Longitudes outside ±180 are held at the edge.
UnitPoint toUnit(double latitude, double longitude);
double latitudeOf(double unitY);
double longitudeOf(double unitX);

// The world's width in pixels at `zoom`: 256 * 2^zoom.
double worldPixels(int zoom);
// The pixel of a position in the world square at `zoom`.
UnitPoint toPixel(double latitude, double longitude, int zoom);
TileKey tileAt(double latitude, double longitude, int zoom);

}  // namespace webMercator
