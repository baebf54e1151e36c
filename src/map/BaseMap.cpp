/*
 * Loads the offline map, one file for each layer, and turns the shapes into features with bounds
 * in the unit coordinates of webMercator::toUnit(). A file that fails does not stop the load: the
 * shapes it did yield are kept, and one problem text is chosen at the end from what went wrong.
 */
#include "map/BaseMap.h"

#include "map/Pn2Reader.h"

#include <algorithm>

namespace {

// Inner shapes count as holes in these layers only; in the others each shape with points becomes a
// feature of its own.
bool isArea(BaseLayer layer)
{
    return layer == BaseLayer::Land || layer == BaseLayer::Lakes;
}

void extend(webMercator::UnitRect& bounds, const std::vector<webMercator::UnitPoint>& points,
            bool first)
{
    for (const webMercator::UnitPoint& p : points) {
        // The first point replaces the bounds, because their initial value is no point of the
        // feature and could stretch the box.
        if (first) {
            bounds = {p.x, p.y, p.x, p.y};
            first = false;
            continue;
        }
        bounds.left = std::min(bounds.left, p.x);
        bounds.right = std::max(bounds.right, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
}

std::vector<BaseFeature> featuresOf(const Pn2File& file, bool area)
{
    std::vector<BaseFeature> features;
    for (const Pn2Shape& shape : file.shapes) {
        if (shape.points.empty())
            continue;
        std::vector<webMercator::UnitPoint> points;
        points.reserve(shape.points.size());
        for (const Pn2Point& p : shape.points)
            points.push_back(webMercator::toUnit(p.latitude, p.longitude));
        // An inner boundary is a hole in the area before it.
        const bool hole = area && shape.kind == Pn2ShapeKind::Inner && !features.empty();
        // An inner shape with no area before it starts its own feature. In an area layer, outer,
        // inner, outer gives two features, the first with two parts.
        if (!hole)
            features.emplace_back();
        BaseFeature& feature = features.back();
        // This has to run before the push below: empty parts mark the first points of a feature,
        // and the move takes the points away.
        extend(feature.bounds, points, feature.parts.empty());
        feature.parts.push_back(std::move(points));
    }
    return features;
}

}  // namespace

const char* BaseMap::fileName(BaseLayer layer)
{
    switch (layer) {
    case BaseLayer::Land:
        return "ne_50m_land.pn2";
    case BaseLayer::Lakes:
        return "ne_50m_lakes.pn2";
    case BaseLayer::Coastline:
        return "ne_50m_coastline.pn2";
    case BaseLayer::Borders:
        return "ne_50m_admin_0_boundary_lines_land.pn2";
    case BaseLayer::States:
        return "ne_50m_admin_1_states_provinces_lines.pn2";
    case BaseLayer::Rivers:
        return "ne_50m_rivers_lake_centerlines.pn2";
    }
    return "";
}

BaseMap BaseMap::load(const std::string& folder)
{
    BaseMap map;
    std::vector<std::string> missing;
    std::string unreadable;
    for (std::size_t i = 0; i < baseLayerCount; ++i) {
        const auto layer = static_cast<BaseLayer>(i);
        const std::string path = folder + "/" + fileName(layer);
        const Pn2File file = readPn2File(path);
        if (!file.ok()) {
            // Nothing read at all counts as missing; a failure after some bytes counts as damage,
            // of which only the first is kept.
            if (file.bytesRead == 0 && file.shapes.empty())
                missing.push_back(fileName(layer));
            else if (unreadable.empty())
                unreadable = std::string(fileName(layer)) + ": " + file.error;
        }
        map.layers_[i] = featuresOf(file, isArea(layer));
    }
    // One problem is reported, the most serious first: a missing file hides a damaged one, and of
    // several missing files only the first in layer order is named.
    if (missing.size() == baseLayerCount) {
        map.problem_ = "No offline map: the Natural Earth files are not in " + folder +
                       " (install the package marble-qt-data)";
    } else if (!missing.empty()) {
        map.problem_ = "Offline map incomplete: " + missing.front() + " is missing in " + folder;
    } else if (!unreadable.empty()) {
        map.problem_ = "Offline map damaged: " + unreadable;
    }
    return map;
}
