/*
 * Draws a vector base map and a grid of latitude and longitude lines with a QPainter, as two
 * separate entry points that share no state. Both ask for the screen origins of the world copies
 * in view and repeat their drawing for each, so the map runs on across the 180 degree seam. For
 * the base map, each copy's origin also yields the visible rectangle in unit coordinates; features
 * whose bounds miss it are skipped, and the rest are projected into painter paths. Layers are
 * painted back to front, so their order decides what covers what.
 */
#include "app/map/BaseMapPainter.h"

#include "map/BaseMap.h"
#include "map/MapViewport.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Where the unit square's corner (0, 0) of each copy of the world that shows in the view lies
// on the screen: one copy, or two beside the seam at 180 degrees, or more when zoomed out.
std::vector<ScreenPoint> worldCopies(const MapViewport& view)
{
    const double size = view.worldPixels();
    const double originX = view.width() / 2.0 - view.centre().x * size;
    const double originY = view.height() / 2.0 - view.centre().y * size;
    // The loop starts at the copy whose left edge lies in (-size, 0], then steps right by one
    // world width. With originX 100, size 256 and a view 800 wide, it starts at 100 - 256 = -156
    // and gives -156, 100, 356 and 612.
    std::vector<ScreenPoint> copies;
    for (double x = originX - size * std::ceil(originX / size); x < view.width(); x += size)
        copies.push_back({x, originY});
    return copies;
}

// The part of the unit square that shows in the view for the copy at `origin`.
webMercator::UnitRect visibleOf(const MapViewport& view, ScreenPoint origin)
{
    // Inverts the screen projection, without clamping: an origin at x = 100 with size 256 gives a
    // left edge of about -0.39, so callers that need real coordinates must limit the result
    // themselves.
    const double size = view.worldPixels();
    return {-origin.x / size, -origin.y / size, (view.width() - origin.x) / size,
            (view.height() - origin.y) / size};
}

QPainterPath pathOf(const BaseFeature& feature, const MapViewport& view, ScreenPoint origin,
                    bool closed)
{
    // The view's projection as one scale and one offset, worked out once for all points.
    const double scale = view.worldPixels();
    // Counted only to reserve path storage in one go. The cap keeps the conversion to int in
    // range; it limits the reservation, not the points drawn.
    std::size_t points = 0;
    for (const auto& part : feature.parts)
        points += part.size();
    QPainterPath path;
    path.reserve(int(std::min<std::size_t>(points + feature.parts.size(), 1 << 24)));
    for (const auto& part : feature.parts) {
        bool first = true;
        ScreenPoint last{};
        for (const webMercator::UnitPoint& p : part) {
            const ScreenPoint s{origin.x + p.x * scale, origin.y + p.y * scale};
            if (first) {
                path.moveTo(s.x, s.y);
                last = s;
                first = false;
            } else if (std::fabs(s.x - last.x) + std::fabs(s.y - last.y) >= 0.8) {
                // Distance is measured from the last point kept, not the previous one, so short
                // steps add up: with steps of 0.3 pixels along one axis, the third reaches 0.9 and
                // is drawn.
                path.lineTo(s.x, s.y);
                last = s;
            }
        }
        if (closed)
            path.closeSubpath();
    }
    return path;
}

webMercator::UnitRect grown(const webMercator::UnitRect& rect, double by)
{
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

void fillLayer(QPainter& painter, const BaseMap& map, BaseLayer layer, const MapViewport& view,
               ScreenPoint origin, QColor colour)
{
    // The margin is two screen pixels expressed in unit coordinates, 2 / 256 at a world size of
    // 256, so features just beyond the edge are still painted.
    const webMercator::UnitRect visible = grown(visibleOf(view, origin), 2 / view.worldPixels());
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const BaseFeature& feature : map.layer(layer)) {
        if (!feature.bounds.intersects(visible))
            continue;
        QPainterPath path = pathOf(feature, view, origin, true);
        // All parts share one path, so a part lying inside another of the same feature stays
        // unfilled, as a hole.
        path.setFillRule(Qt::OddEvenFill);
        painter.drawPath(path);
    }
}

void strokeLayer(QPainter& painter, const BaseMap& map, BaseLayer layer, const MapViewport& view,
                 ScreenPoint origin, const QPen& pen)
{
    const webMercator::UnitRect visible = grown(visibleOf(view, origin), 2 / view.worldPixels());
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Parts stay open here; closing them would draw a false line from the end of a river or border
    // back to its start.
    for (const BaseFeature& feature : map.layer(layer))
        if (feature.bounds.intersects(visible))
            painter.drawPath(pathOf(feature, view, origin, false));
}

}  // namespace

void paintBaseMap(QPainter& painter, const BaseMap& map, const MapViewport& view)
{
    // Pen, brush and render hints change below; the matching restore hands the painter back as it
    // came.
    painter.save();
    painter.fillRect(QRectF(0, 0, view.width(), view.height()),
                     QColor::fromRgb(mapColours::outside));
    const double size = view.worldPixels();
    for (const ScreenPoint origin : worldCopies(view)) {
        // Without antialiasing the sea squares of neighbouring copies meet without a blended seam
        // between them.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(origin.x, origin.y, size, size), QColor::fromRgb(mapColours::sea));
        painter.setRenderHint(QPainter::Antialiasing);
        fillLayer(painter, map, BaseLayer::Land, view, origin, QColor::fromRgb(mapColours::land));
        // Lakes are filled with the sea colour over the land, so they must follow it.
        fillLayer(painter, map, BaseLayer::Lakes, view, origin, QColor::fromRgb(mapColours::sea));
        if (view.zoom() >= 4) {
            strokeLayer(painter, map, BaseLayer::Rivers, view, origin,
                        QPen(QColor::fromRgb(mapColours::river), 1));
            strokeLayer(painter, map, BaseLayer::States, view, origin,
                        QPen(QColor::fromRgb(mapColours::state), 0.8, Qt::DashLine));
        }
        strokeLayer(painter, map, BaseLayer::Coastline, view, origin,
                    QPen(QColor::fromRgb(mapColours::coast), 0.8));
        strokeLayer(painter, map, BaseLayer::Borders, view, origin,
                    QPen(QColor::fromRgb(mapColours::border), 1.0));
    }
    painter.restore();
}

void paintGraticule(QPainter& painter, const MapViewport& view)
{
    painter.save();
    QColor colour = QColor::fromRgb(mapColours::graticule);
    colour.setAlpha(110);
    painter.setPen(QPen(colour, 0.6));
    const double step = graticuleStep(view.zoom());
    const double size = view.worldPixels();
    for (const ScreenPoint origin : worldCopies(view)) {
        const webMercator::UnitRect visible = visibleOf(view, origin);
        // Clamping to this copy's own 360 degrees keeps it from drawing lines that belong to its
        // neighbour.
        const double west = std::max(-180.0, webMercator::longitudeOf(visible.left));
        const double east = std::min(180.0, webMercator::longitudeOf(visible.right));
        // Unit y grows downwards, so the top edge gives the north limit. Clamping to 0 and 1 ends
        // the meridians at the map's edge when the view reaches beyond it.
        const double north =
            std::min(webMercator::maxLatitude, webMercator::latitudeOf(std::max(0.0, visible.top)));
        const double south = std::max(-webMercator::maxLatitude,
                                      webMercator::latitudeOf(std::min(1.0, visible.bottom)));
        const auto screenX = [&](double lon) {
            return origin.x + webMercator::toUnit(0, lon).x * size;
        };
        const auto screenY = [&](double lat) {
            return origin.y + webMercator::toUnit(lat, 0).y * size;
        };
        const double top = screenY(north);
        const double bottom = screenY(south);
        const double left = screenX(west);
        const double right = screenX(east);
        // The line at 180 degrees is the next copy's line at -180: drawn once.
        for (double lon = std::ceil(west / step) * step; lon <= east && lon < 180; lon += step)
            painter.drawLine(QPointF(screenX(lon), top), QPointF(screenX(lon), bottom));
        // Starts at the first multiple of the step inside the view: south -37 with a step of 10
        // gives ceil(-3.7) * 10 = -30.
        for (double lat = std::ceil(south / step) * step; lat <= north; lat += step)
            painter.drawLine(QPointF(left, screenY(lat)), QPointF(right, screenY(lat)));
    }
    painter.restore();
}
