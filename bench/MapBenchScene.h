#pragma once
// The stations of the map benchmarks: `inView` of them spread over `view`, the rest of
// `total` elsewhere on the world, a fifth of them moving (three fixes each), some heard long
// ago, with a mix of symbols. Deterministic; Qt-free, so the layout benchmarks share it.

#include "map/MapViewport.h"

class MapStations;
class StationTable;

void fillMapScene(StationTable& table, MapStations& stations, const MapViewport& view, int total,
                  int inView, double nowUtc);
