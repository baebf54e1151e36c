#include "app/map/BaseMapPainter.h"

#include "map/BaseMap.h"
#include "map/MapViewport.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

QPainterPath pathOf(const BaseFeature& feature, const MapViewport& view, bool closed)
{
    // The view's projection as one scale and one offset, worked out once for all points.
    const double scale = view.worldPixels();
    const ScreenPoint origin = view.toScreen({0, 0});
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
               QColor colour)
{
    const webMercator::UnitRect visible = grown(view.visible(), 2 / view.worldPixels());
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const BaseFeature& feature : map.layer(layer)) {
        if (!feature.bounds.intersects(visible))
            continue;
        QPainterPath path = pathOf(feature, view, true);
        path.setFillRule(Qt::OddEvenFill);
        painter.drawPath(path);
    }
}

void strokeLayer(QPainter& painter, const BaseMap& map, BaseLayer layer, const MapViewport& view,
                 const QPen& pen)
{
    const webMercator::UnitRect visible = grown(view.visible(), 2 / view.worldPixels());
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const BaseFeature& feature : map.layer(layer))
        if (feature.bounds.intersects(visible))
            painter.drawPath(pathOf(feature, view, false));
}

}  // namespace

void paintBaseMap(QPainter& painter, const BaseMap& map, const MapViewport& view)
{
    painter.save();
    painter.fillRect(QRectF(0, 0, view.width(), view.height()),
                     QColor::fromRgb(mapColours::outside));
    const ScreenPoint topLeft = view.toScreen({0, 0});
    const ScreenPoint bottomRight = view.toScreen({1, 1});
    painter.fillRect(QRectF(QPointF(topLeft.x, topLeft.y), QPointF(bottomRight.x, bottomRight.y)),
                     QColor::fromRgb(mapColours::sea));
    painter.setRenderHint(QPainter::Antialiasing);
    fillLayer(painter, map, BaseLayer::Land, view, QColor::fromRgb(mapColours::land));
    fillLayer(painter, map, BaseLayer::Lakes, view, QColor::fromRgb(mapColours::sea));
    if (view.zoom() >= 4) {
        strokeLayer(painter, map, BaseLayer::Rivers, view,
                    QPen(QColor::fromRgb(mapColours::river), 1));
        strokeLayer(painter, map, BaseLayer::States, view,
                    QPen(QColor::fromRgb(mapColours::state), 0.8, Qt::DashLine));
    }
    strokeLayer(painter, map, BaseLayer::Coastline, view,
                QPen(QColor::fromRgb(mapColours::coast), 0.8));
    strokeLayer(painter, map, BaseLayer::Borders, view,
                QPen(QColor::fromRgb(mapColours::border), 1.0));
    painter.restore();
}

void paintGraticule(QPainter& painter, const MapViewport& view)
{
    painter.save();
    QColor colour = QColor::fromRgb(mapColours::graticule);
    colour.setAlpha(110);
    painter.setPen(QPen(colour, 0.6));
    const double step = graticuleStep(view.zoom());
    const webMercator::UnitRect visible = view.visible();
    const double west = std::max(-180.0, webMercator::longitudeOf(visible.left));
    const double east = std::min(180.0, webMercator::longitudeOf(visible.right));
    const double north =
        std::min(webMercator::maxLatitude, webMercator::latitudeOf(std::max(0.0, visible.top)));
    const double south =
        std::max(-webMercator::maxLatitude, webMercator::latitudeOf(std::min(1.0, visible.bottom)));
    const double top = view.toScreen(webMercator::toUnit(north, 0)).y;
    const double bottom = view.toScreen(webMercator::toUnit(south, 0)).y;
    const double left = view.toScreen(webMercator::toUnit(0, west)).x;
    const double right = view.toScreen(webMercator::toUnit(0, east)).x;
    for (double lon = std::ceil(west / step) * step; lon <= east; lon += step) {
        const double x = view.toScreen(webMercator::toUnit(0, lon)).x;
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
    for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
        const double y = view.toScreen(webMercator::toUnit(lat, 0)).y;
        painter.drawLine(QPointF(left, y), QPointF(right, y));
    }
    painter.restore();
}
