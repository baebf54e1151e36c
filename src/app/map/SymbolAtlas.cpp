/*
 * Draws each distinct symbol once into an image that grows as needed, and hands out the rectangle
 * where it lies. cell() looks a symbol up by its packed key and draws it on a miss; pixmap()
 * converts the image again only if cells were added since. A paint should therefore ask for its
 * cells before taking the pixmap. Cells never move, so rectangles handed out earlier stay right
 * when the image grows.
 */
#include "app/map/SymbolAtlas.h"

#include "map/SymbolSet.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int columns = 32;

// Packs table, code and overlay into one byte each: '/', '>' and no overlay give 0x2F3E00. Casting
// to quint8 first keeps a negative char from setting the bits of the other bytes.
quint32 keyOf(const StationSymbol& symbol)
{
    return (quint32(quint8(symbol.table)) << 16) | (quint32(quint8(symbol.code)) << 8) |
           quint32(quint8(symbol.overlay));
}

void drawOverlay(QPainter& painter, char overlay)
{
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    QPainterPath text;
    text.addText(0, 0, font, QString(QChar::fromLatin1(overlay)));
    const QRectF box = text.boundingRect();
    text.translate(SymbolAtlas::cellSize / 2.0 - box.center().x(),
                   SymbolAtlas::cellSize / 2.0 - box.center().y());
    // The white outline goes first; drawn after the black fill, it would cover the letter's edges.
    painter.setPen(QPen(Qt::white, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(text);
    painter.fillPath(text, Qt::black);
}

}  // namespace

SymbolAtlas::SymbolAtlas(const SymbolSet* symbols)
    : symbols_(symbols),
      image_(columns * cellSize, cellSize, QImage::Format_ARGB32_Premultiplied)
{
    image_.fill(Qt::transparent);
}

QRect SymbolAtlas::cell(const StationSymbol& symbol)
{
    const quint32 key = keyOf(symbol);
    const auto found = cells_.constFind(key);
    if (found != cells_.constEnd())
        return *found;
    const int index = int(cells_.size());
    const QRect rect((index % columns) * cellSize, (index / columns) * cellSize, cellSize,
                     cellSize);
    // Cells are added one at a time, so doubling is enough: index 32 starts the second row with
    // bottom 39, past a height of 20 but inside 40.
    if (rect.bottom() >= image_.height()) {
        QImage grown(image_.width(), image_.height() * 2, QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        QPainter copy(&grown);
        copy.drawImage(0, 0, image_);
        copy.end();
        image_ = std::move(grown);
    }
    QImage picture(cellSize, cellSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    drawSymbol(picture, symbol);
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect.topLeft(), picture);
    painter.end();
    cells_.insert(key, rect);
    pixmapStale_ = true;
    return rect;
}

const QPixmap& SymbolAtlas::pixmap()
{
    if (pixmapStale_) {
        pixmap_ = QPixmap::fromImage(image_);
        pixmapStale_ = false;
    }
    return pixmap_;
}

void SymbolAtlas::drawSymbol(QImage& cell, const StationSymbol& symbol) const
{
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::Antialiasing);
    const SymbolPicture* picture = symbols_ ? symbols_->find(symbol.table, symbol.code) : nullptr;
    if (picture) {
        // Wraps the set's pixels without copying them, so they must stay in place until drawn.
        QImage pixels(reinterpret_cast<const uchar*>(picture->argb.data()), SymbolPicture::size,
                      SymbolPicture::size, SymbolPicture::size * 4, QImage::Format_ARGB32);
        painter.drawImage(0, 0, pixels);
    } else {
        const GenericSymbol generic = genericSymbolFor(symbol);
        painter.setPen(QPen(QColor(40, 40, 40), 1.2));
        painter.setBrush(QColor::fromRgb(generic.rgb));
        if (generic.shape == GenericSymbol::Shape::Circle) {
            painter.drawEllipse(QRectF(3.5, 3.5, 13, 13));
        } else {
            const QPointF diamond[] = {{10, 1.5}, {18.5, 10}, {10, 18.5}, {1.5, 10}};
            painter.drawPolygon(diamond, 4);
        }
    }
    if (symbol.overlay)
        drawOverlay(painter, symbol.overlay);
}
