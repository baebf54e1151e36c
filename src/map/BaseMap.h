#pragma once
// The offline world map: Natural Earth's 1:50m layers read from Marble's PN2 files, kept in
// the projection's unit square with a bounding box per feature, so that drawing a view
// touches only the features that reach into it.

#include "map/WebMercator.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

enum class BaseLayer { Land, Lakes, Coastline, Borders, States, Rivers };
constexpr std::size_t baseLayerCount = 6;

// Land and lakes are areas: the first ring is the outline, the others are holes. The rest
// are lines.
struct BaseFeature {
    std::vector<std::vector<webMercator::UnitPoint>> parts;
    webMercator::UnitRect bounds;
};

class BaseMap {
public:
    // Where Debian's marble-qt-data puts the files.
    static constexpr const char* debianFolder = "/usr/share/marble/data/naturalearth";
    static const char* fileName(BaseLayer layer);

    // Reads every layer it finds; problem() tells what was missing or unreadable.
    static BaseMap load(const std::string& folder);

    const std::vector<BaseFeature>& layer(BaseLayer which) const
    {
        return layers_[static_cast<std::size_t>(which)];
    }
    // Empty when every layer was read in full; else one sentence for the map's status line.
    const std::string& problem() const { return problem_; }
    bool hasLand() const { return !layer(BaseLayer::Land).empty(); }

private:
    std::array<std::vector<BaseFeature>, baseLayerCount> layers_;
    std::string problem_;
};
