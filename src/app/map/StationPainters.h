#pragma once
// The layers drawn over the offline map, each by its own function from a layout found
// beforehand: trails, then symbols and the selection, then labels. None of them lays out.

#include "map/MapLayout.h"

#include <QRect>

#include <functional>
#include <vector>

class QFont;
class QPainter;
class QPixmap;
class QStaticText;

namespace stationLayers {

constexpr double fadedOpacity = 0.35;

void paintTrails(QPainter& painter, const std::vector<LaidOutTrail>& trails);
// `cells` holds each symbol's place in `atlas`, in the order of `layout.symbols`.
void paintSymbols(QPainter& painter, const MapLayout& layout, const QPixmap& atlas,
                  const std::vector<QRect>& cells);
void paintLabels(QPainter& painter, const std::vector<LaidOutLabel>& labels, const QFont& font,
                 const std::function<const QStaticText&(int station)>& text);

}  // namespace stationLayers
