#pragma once

#include "map/StationSymbol.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRect>

class SymbolSet;

// Every station symbol drawn once into one pixmap, so a repaint copies small rectangles out
// of it. Pictures come from the symbol set when there is one, else a generic drawing.
// Cells are added on first use.
class SymbolAtlas {
public:
    static constexpr int cellSize = 20;

    // `symbols` may be null; it must outlive the atlas.
    explicit SymbolAtlas(const SymbolSet* symbols);

    // Where the symbol's picture lies in pixmap().
    QRect cell(const StationSymbol& symbol);
    const QPixmap& pixmap();
    bool hasPictures() const { return symbols_ != nullptr; }

private:
    void drawSymbol(QImage& cell, const StationSymbol& symbol) const;

    const SymbolSet* symbols_;
    QImage image_;
    QPixmap pixmap_;
    bool pixmapStale_ = true;
    QHash<quint32, QRect> cells_;
};
