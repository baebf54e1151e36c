#pragma once
// What stands over the stations: the scale bar, and the tiles' attribution while tiles show.

class MapViewport;
class QFont;
class QPainter;

void paintOverlays(QPainter& painter, const MapViewport& view, const QFont& font, bool tilesShown);
