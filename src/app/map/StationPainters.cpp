/*
 * Draws a finished layout onto a painter in three separate passes: trails, symbols with the
 * selection frame, and labels. Each pass saves the painter and restores it at the end, so pens,
 * brushes, fonts and opacity don't leak into the next one. Fading is the painter's opacity, set
 * anew for each trail and label and once for each group of symbols.
 */
#include "app/map/StationPainters.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QStaticText>

namespace stationLayers {

namespace {

QRectF rectOf(const ScreenRect& r)
{
    // QRectF takes a width and height where ScreenRect holds edges: left 10 and right 30 give a
    // width of 20.
    return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

void paintTrails(QPainter& painter, const std::vector<LaidOutTrail>& trails)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel cosmetic pen is drawn line by line; a wider one would go through the
    // stroker and the rasterizer's thread pool, one small job per trail.
    QPen pen(QColor(20, 60, 170, 200), 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPolygonF line;
    for (const LaidOutTrail& trail : trails) {
        painter.setOpacity(trail.faded ? fadedOpacity : 1.0);
        line.clear();
        line.reserve(qsizetype(trail.line.size()));
        for (const ScreenPoint& p : trail.line)
            line << QPointF(p.x, p.y);
        painter.drawPolyline(line);
    }
    painter.restore();
}

void paintSymbols(QPainter& painter, const MapLayout& layout, const QPixmap& atlas,
                  const std::vector<QRect>& cells)
{
    painter.save();
    // Faded symbols below the others; within each, the most recently heard on top.
    for (bool faded : {true, false}) {
        painter.setOpacity(faded ? fadedOpacity : 1.0);
        // Counts down so that index 0 is painted last and lies on top; three symbols go 2, 1, 0.
        // Testing before the decrement keeps the unsigned index from wrapping, and an empty layout
        // paints nothing. `cells` must be at least as long as `layout.symbols`.
        for (std::size_t i = layout.symbols.size(); i-- > 0;)
            if (layout.symbols[i].faded == faded)
                painter.drawPixmap(
                    QPointF(layout.symbols[i].topLeft.x, layout.symbols[i].topLeft.y), atlas,
                    cells[i]);
    }
    if (layout.hasSelection) {
        painter.setOpacity(1.0);
        painter.setPen(QPen(QColor(230, 40, 40), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rectOf(layout.selection));
    }
    painter.restore();
}

void paintLabels(QPainter& painter, const std::vector<LaidOutLabel>& labels, const QFont& font,
                 const std::function<const QStaticText&(int station)>& text)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    for (const LaidOutLabel& placed : labels) {
        // The opacity multiplies the alpha of the colours: a faded label's box comes to 190/255 ×
        // 0.35, about 0.26.
        painter.setOpacity(placed.faded ? fadedOpacity : 1.0);
        painter.fillRect(rectOf(placed.box), QColor(255, 255, 255, 190));
        painter.drawStaticText(QPointF(placed.at.x, placed.at.y), text(placed.station));
    }
    painter.restore();
}

}  // namespace stationLayers
