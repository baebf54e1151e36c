#pragma once

class BaseMap;
class MapViewport;
class QPainter;

// Quiet colours: sea, land, lakes, coast, borders. Tests read them back from the pictures.
namespace mapColours {
constexpr unsigned sea = 0xC4DCEA;
constexpr unsigned land = 0xF1EEE4;
constexpr unsigned outside = 0xB9C2C8;  // beyond the world square
constexpr unsigned coast = 0x7C97A8;
constexpr unsigned border = 0x9E8AA6;
constexpr unsigned state = 0xC9BCCD;
constexpr unsigned river = 0x9CC3DA;
constexpr unsigned graticule = 0x8FA3B0;
}  // namespace mapColours

// Draws the offline world map of `map` for `view`: features outside the view are skipped and
// points closer than a pixel to the one before are left out, so the cost follows what shows.
void paintBaseMap(QPainter& painter, const BaseMap& map, const MapViewport& view);
void paintGraticule(QPainter& painter, const MapViewport& view);
