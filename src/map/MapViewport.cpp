/*
 * Converts between the projection's unit square and screen pixels, with centre, zoom and size as
 * the sole state. Panning, zooming, fitting and aligning work out a new centre or zoom and pass it
 * through setCentre() and setZoom(), which keep both in range. Horizontal distances are taken the
 * short way round where a point is placed, while toUnit() and visible() leave x unwrapped so that
 * left stays below right. The tile lists, scale bar and graticule step are derived from the same
 * scale.
 */
#include "map/MapViewport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double earthCircumferenceMetres = 40075016.686;

// A difference of x taken round the world the short way, into [-0.5, 0.5).
double shortWay(double dx)
{
    // 0.98 becomes -0.02, and 0.5 becomes -0.5.
    return dx - std::floor(dx + 0.5);
}

}  // namespace

void MapViewport::setSize(int width, int height)
{
    // At least one pixel each way, so the view has an extent whatever size is passed in.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void MapViewport::setCentre(webMercator::UnitPoint centre)
{
    // 1.25 becomes 0.25 and -0.1 becomes 0.9; a value that is not finite falls back to the middle
    // of the world.
    centre_.x = std::isfinite(centre.x) ? centre.x - std::floor(centre.x) : 0.5;
    // A tiny negative x, such as -1e-20, rounds to exactly 1 above, which is outside [0, 1).
    if (centre_.x >= 1)
        centre_.x = 0;
    centre_.y = std::isfinite(centre.y) ? std::clamp(centre.y, 0.0, 1.0) : 0.5;
}

void MapViewport::setZoom(int zoom)
{
    zoom_ = std::clamp(zoom, minZoom, maxZoom);
}

ScreenPoint MapViewport::toScreen(webMercator::UnitPoint point) const
{
    const double size = worldPixels();
    return {shortWay(point.x - centre_.x) * size + width_ / 2.0,
            (point.y - centre_.y) * size + height_ / 2.0};
}

ScreenPoint MapViewport::toScreenFrom(webMercator::UnitPoint point, webMercator::UnitPoint from,
                                      ScreenPoint fromScreen) const
{
    const double size = worldPixels();
    return {fromScreen.x + shortWay(point.x - from.x) * size,
            fromScreen.y + (point.y - from.y) * size};
}

webMercator::UnitPoint MapViewport::toUnit(ScreenPoint point) const
{
    const double size = worldPixels();
    return {centre_.x + (point.x - width_ / 2.0) / size,
            centre_.y + (point.y - height_ / 2.0) / size};
}

webMercator::UnitRect MapViewport::visible() const
{
    const webMercator::UnitPoint topLeft = toUnit({0, 0});
    const webMercator::UnitPoint bottomRight = toUnit({double(width_), double(height_)});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void MapViewport::panBy(double dx, double dy)
{
    const double size = worldPixels();
    // Content that moves right means a centre that moves left, hence the minus. At the top and
    // bottom of the world setCentre() stops the pan.
    setCentre({centre_.x - dx / size, centre_.y - dy / size});
}

void MapViewport::zoomAbout(int steps, ScreenPoint anchor)
{
    // Must be taken before the zoom changes. The new centre is then the one that puts this point
    // back under the anchor, unless setCentre() has to hold y inside the world.
    const webMercator::UnitPoint fixed = toUnit(anchor);
    setZoom(zoom_ + steps);
    const double size = worldPixels();
    setCentre(
        {fixed.x - (anchor.x - width_ / 2.0) / size, fixed.y - (anchor.y - height_ / 2.0) / size});
}

void MapViewport::fit(const webMercator::UnitRect& bounds, double margin)
{
    const double spanX = std::max(bounds.right - bounds.left, 0.0);
    const double spanY = std::max(bounds.bottom - bounds.top, 0.0);
    // Margins wider than the view still leave one pixel of room, so the search below has something
    // to compare with.
    const double roomX = std::max(1.0, width_ - 2 * margin);
    const double roomY = std::max(1.0, height_ - 2 * margin);
    int zoom = maxZoom;
    // Goes outward from the closest zoom until both spans fit. A single station has no span and
    // stays at maxZoom here; the loop at the end brings it out.
    while (zoom > minZoom && (spanX * webMercator::worldPixels(zoom) > roomX ||
                              spanY * webMercator::worldPixels(zoom) > roomY))
        --zoom;
    setZoom(zoom);
    setCentre({(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
    // Needs the centre set above, because the ground length of a pixel depends on the centre's
    // latitude.
    while (zoom_ > minZoom && metresPerPixel() < closestFitMetresPerPixel)
        setZoom(zoom_ - 1);
}

bool MapViewport::shows(const webMercator::UnitRect& bounds, double margin) const
{
    const double pixels = worldPixels();
    // The bounds' middle the short way round from the centre, as the view shows it.
    double middle = (bounds.left + bounds.right) / 2 - centre_.x;
    middle -= std::floor(middle + 0.5);
    const double halfWidth = (bounds.right - bounds.left) / 2;
    const double roomX = width_ / 2.0 - margin;
    const double roomY = height_ / 2.0 - margin;
    // The farther side decides: a middle 0.01 off the centre with a half width of 0.02 reaches
    // 0.03. Top and bottom are tested separately, as y does not wrap.
    return (std::fabs(middle) + halfWidth) * pixels <= roomX &&
           (centre_.y - bounds.top) * pixels <= roomY &&
           (bounds.bottom - centre_.y) * pixels <= roomY;
}

void MapViewport::alignToPixelsOf(const MapViewport& other)
{
    // Pixels differ in size between zooms, so there is no common grid to align to.
    if (other.zoom_ != zoom_)
        return;
    const double pixels = worldPixels();
    double dx = centre_.x - other.centre_.x;
    dx -= std::floor(dx + 0.5);
    const double dy = centre_.y - other.centre_.y;
    // A centre 10.3 pixels from the other's is put at 10. The offset is taken the short way, so
    // two views on either side of the seam align as well.
    setCentre({other.centre_.x + std::round(dx * pixels) / pixels,
               other.centre_.y + std::round(dy * pixels) / pixels});
}

bool MapViewport::keepInView(webMercator::UnitPoint point, double margin)
{
    const ScreenPoint p = toScreen(point);
    // The margin is held to a quarter of each side, or a small window would recentre on points
    // already near its middle: 400 by 200 with a margin of 80 uses 50.
    const double m = std::min({margin, width_ / 4.0, height_ / 4.0});
    if (p.x >= m && p.x <= width_ - m && p.y >= m && p.y <= height_ - m)
        return false;
    setCentre(point);
    return true;
}

std::vector<MapViewport::TilePlace> MapViewport::visibleTilePlaces() const
{
    std::vector<TilePlace> places;
    const webMercator::UnitRect view = visible();
    const int count = 1 << zoom_;
    // Rows stop at the world's edges, as there are no tiles above or below it.
    const auto row = [&](double unit) {
        return std::clamp(int(std::floor(unit * count)), 0, count - 1);
    };
    // Columns are counted on from the view's left edge, round the seam when need be.
    const int left = int(std::floor(view.left * count));
    const int right = int(std::floor(view.right * count));
    const int top = row(view.top);
    const int bottom = row(view.bottom);
    const double size = worldPixels();
    // Where the unit square's top left corner lies on the screen, often far outside the view; tile
    // corners are counted from it.
    const ScreenPoint origin{width_ / 2.0 - centre_.x * size, height_ / 2.0 - centre_.y * size};
    const double tile = webMercator::tileSize;
    // The key wraps while the corner does not: at zoom 2, column -1 gets the tile of column 3 but
    // is drawn one tile left of column 0.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            places.push_back({{zoom_, ((x % count) + count) % count, y},
                              {origin.x + x * tile, origin.y + y * tile}});
    const double cx = width_ / 2.0;
    const double cy = height_ / 2.0;
    // Measured from tile middles to the view's middle; places equally far keep their row by row
    // order.
    std::stable_sort(places.begin(), places.end(), [&](const auto& a, const auto& b) {
        const auto distance = [&](const TilePlace& t) {
            return std::hypot(t.corner.x + tile / 2 - cx, t.corner.y + tile / 2 - cy);
        };
        return distance(a) < distance(b);
    });
    return places;
}

std::vector<webMercator::TileKey> MapViewport::visibleTiles() const
{
    std::vector<webMercator::TileKey> tiles;
    // The places come nearest first, so a tile shown twice is listed at its nearer place.
    for (const TilePlace& place : visibleTilePlaces())
        if (std::find(tiles.begin(), tiles.end(), place.key) == tiles.end())
            tiles.push_back(place.key);
    return tiles;
}

double MapViewport::metresPerPixel() const
{
    const double latitude = webMercator::latitudeOf(centre_.y) * std::numbers::pi / 180;
    // The scale shrinks with the cosine of the latitude: at 60 degrees a pixel covers half the
    // ground it does at the equator.
    return earthCircumferenceMetres * std::cos(latitude) / worldPixels();
}

ScaleBar chooseScaleBar(double metresPerPixel, double maxPixels)
{
    ScaleBar bar;
    // Written as negations so that NaN is turned away too; the bar then has zero length.
    if (!(metresPerPixel > 0) || !(maxPixels > 0) || !std::isfinite(metresPerPixel))
        return bar;
    const double most = metresPerPixel * maxPixels;
    // At 30 metres per pixel and 120 pixels at most 3600 m fit: the power is 1000, 5000 is too
    // long, 2000 fits, giving a bar of 2 km about 67 pixels long.
    double power = std::pow(10.0, std::floor(std::log10(most)));
    double metres = power;
    for (double factor : {5.0, 2.0, 1.0})
        if (factor * power <= most) {
            metres = factor * power;
            break;
        }
    bar.metres = metres;
    bar.pixels = metres / metresPerPixel;
    if (metres >= 1000) {
        bar.unit = "km";
        bar.amount = metres / 1000;
    } else {
        bar.unit = "m";
        bar.amount = metres;
    }
    return bar;
}

double graticuleStep(int zoom)
{
    // Degrees per 100 pixels at the equator, rounded up to a step that divides 90.
    const double degreesPer100Pixels = 100 * 360 / webMercator::worldPixels(zoom);
    // The first step that is large enough wins. For a world 4096 pixels wide 100 pixels are about
    // 8.8 degrees, so the step is 10; where even 30 is too small, 30 is still used.
    for (double step :
         {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0})
        if (step >= degreesPer100Pixels)
            return step;
    return 30;
}
