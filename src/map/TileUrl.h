#pragma once
// Tile addresses from a URL template such as https://tile.openstreetmap.org/{z}/{x}/{y}.png.

#include "map/WebMercator.h"

#include <string>
#include <string_view>

constexpr std::string_view defaultTileTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

// Replaces every {z}, {x} and {y}; other text is kept as it is.
std::string tileUrl(std::string_view urlTemplate, const webMercator::TileKey& tile);
