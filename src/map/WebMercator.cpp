/*
 * Converts between degrees, the unit square, pixels and tile numbers. toUnit does the projection,
 * toPixel scales its result by worldPixels, and tileAt divides that into tiles; latitudeOf and
 * longitudeOf go back from the unit square.
 */
#include "map/WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace webMercator {

double clampLatitude(double latitude)
{
    return std::clamp(latitude, -maxLatitude, maxLatitude);
}

UnitPoint toUnit(double latitude, double longitude)
{
    const double phi = clampLatitude(latitude) * std::numbers::pi / 180;
    const double s = std::sin(phi);
    const double x = (std::clamp(longitude, -180.0, 180.0) + 180) / 360;
    // At the equator s is 0 and the logarithm vanishes, giving y 0.5.
    const double y = 0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi);
    return {x, std::clamp(y, 0.0, 1.0)};
}

double latitudeOf(double unitY)
{
    const double n = std::numbers::pi * (1 - 2 * unitY);
    return std::atan(std::sinh(n)) * 180 / std::numbers::pi;
}

double longitudeOf(double unitX)
{
    return unitX * 360 - 180;
}

double worldPixels(int zoom)
{
    return std::ldexp(double(tileSize), std::clamp(zoom, 0, 30));
}

UnitPoint toPixel(double latitude, double longitude, int zoom)
{
    const UnitPoint unit = toUnit(latitude, longitude);
    const double size = worldPixels(zoom);
    return {unit.x * size, unit.y * size};
}

TileKey tileAt(double latitude, double longitude, int zoom)
{
    const UnitPoint pixel = toPixel(latitude, longitude, zoom);
    // Longitude 180 falls one past the last tile: at zoom 2 it gives 4, held at 3.
    const int last = (1 << std::clamp(zoom, 0, 30)) - 1;
    return {zoom, std::clamp(int(pixel.x / tileSize), 0, last),
            std::clamp(int(pixel.y / tileSize), 0, last)};
}

}  // namespace webMercator
