/*
 * Computes distance from the haversine of the angle between two points and bearing from the
 * direction's north and east parts, both stateless and working in radians inside.
 */
#include "base/GreatCircle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double earthRadiusKm = 6371.0088;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

}  // namespace

double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double phi1 = radians(latitude1);
    const double phi2 = radians(latitude2);
    const double sinHalfLat = std::sin((phi2 - phi1) / 2);
    // Squared below, so crossing 180° needs no special case: 179 to -179 differs by -358, and
    // sin(-179°) has the same size as sin(1°).
    const double sinHalfLon = std::sin(radians(longitude2 - longitude1) / 2);
    const double a =
        sinHalfLat * sinHalfLat + std::cos(phi1) * std::cos(phi2) * sinHalfLon * sinHalfLon;
    // Rounding can lift the root just above 1 for opposite points, where asin would give NaN.
    return 2 * earthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

double bearingDegrees(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double phi1 = radians(latitude1);
    const double phi2 = radians(latitude2);
    const double dLongitude = radians(longitude2 - longitude1);
    const double y = std::sin(dLongitude) * std::cos(phi2);
    const double x =
        std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLongitude);
    // atan2 gives -180 to 180, so due west arrives as -90 and becomes 270.
    const double degrees = std::atan2(y, x) * 180 / std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}
