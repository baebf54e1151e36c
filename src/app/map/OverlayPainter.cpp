/*
 * Draws marks of a fixed pixel size along the bottom edge of the map: at the left a bar measured
 * from the view's metres per pixel, at the right the credit for the tiles when they show. The
 * painter is saved first and restored at the end, so the caller's font, pen and opacity survive.
 */
#include "app/map/OverlayPainter.h"

#include "base/NumberText.h"
#include "map/MapViewport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

void paintOverlays(QPainter& painter, const MapViewport& view, const QFont& font, bool tilesShown)
{
    painter.save();
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font;
    small.setPixelSize(10);
    painter.setFont(small);
    const QFontMetricsF metrics(small);
    const int width = view.width();
    const int height = view.height();

    const ScaleBar bar = chooseScaleBar(view.metresPerPixel(), 120);
    if (bar.pixels > 0) {
        const QString text = QString::fromStdString(numberText(bar.amount)) + QLatin1Char(' ') +
                             QLatin1String(bar.unit);
        // The box leaves 6 px on either side of the bar: a bar of 80 px runs from x 14 to 94 in a
        // box from 8 to 100.
        const QRectF box(8, height - 28, bar.pixels + 12, 22);
        painter.fillRect(box, QColor(255, 255, 255, 190));
        painter.setPen(QPen(QColor(40, 40, 40), 1.5));
        const double y = box.bottom() - 5;
        painter.drawLine(QPointF(14, y), QPointF(14 + bar.pixels, y));
        painter.drawLine(QPointF(14, y - 4), QPointF(14, y));
        painter.drawLine(QPointF(14 + bar.pixels, y - 4), QPointF(14 + bar.pixels, y));
        painter.drawText(QPointF(16, y - 5), text);
    }
    if (tilesShown) {
        const QString attribution = QStringLiteral("\u00a9 OpenStreetMap contributors");
        const double w = metrics.horizontalAdvance(attribution) + 8;
        // Sized from the measured text, so it ends flush with the right edge in any font.
        const QRectF box(width - w, height - metrics.height() - 2, w, metrics.height() + 2);
        painter.fillRect(box, QColor(255, 255, 255, 200));
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(box, Qt::AlignCenter, attribution);
    }
    painter.restore();
}
