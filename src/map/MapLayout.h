#pragma once
// What the stations' part of the map picture holds for one view: the trails, the symbols
// (at most one in each small patch of the screen, the most important) and the labels that
// found room, in screen pixels. Finding it needs no painter; the canvas draws it as found.

#include "map/LabelPlacement.h"
#include "map/MapViewport.h"
#include "map/StationSymbol.h"

#include <cstddef>
#include <functional>
#include <vector>

class MapStations;

struct LaidOutTrail {
    int station = 0;
    std::vector<ScreenPoint> line;  // oldest point first, the station's place last
    ScreenRect box;                 // the line's bounds with room for the pen
    bool faded = false;
};

struct LaidOutSymbol {
    ScreenPoint topLeft;  // whole pixels
    StationSymbol symbol;
    int station = 0;
    bool faded = false;
};

struct LaidOutLabel {
    ScreenRect box;  // the label's background
    ScreenPoint at;  // where its text starts
    int station = 0;
    bool faded = false;
};

struct MapLayout {
    std::vector<LaidOutTrail> trails;
    std::vector<LaidOutSymbol> symbols;  // the most important first
    std::vector<LaidOutLabel> labels;    // the most important first
    bool hasSelection = false;
    ScreenRect selection;
    // Stations the view's index query found, drawn or not.
    int stationsInView = 0;
};

struct MapLayoutOptions {
    static constexpr double symbolHalf = 10;
    static constexpr double labelGap = 2;
    // Labels are offered for this many stations of a view at most, the most important first:
    // in a view crowded beyond that, few more would find room, and measuring them all would
    // cost in proportion to the stations rather than to what can be read.
    static constexpr std::size_t labelCandidates = 1500;
    // Trail points and pixels of trail laid out at most, for the most important stations
    // first: the trails of thousands of stations at once, or of stations that jump across
    // the world, would be a tangle that costs more than it shows.
    static constexpr std::size_t trailPointBudget = 4000;
    static constexpr double trailPixelBudget = 60000;
    // The screen patch, in pixels, that shows at most one symbol.
    static constexpr int symbolPatch = 10;

    int selected = -1;
    int followed = -1;
    bool trails = true;
    double nowUtc = 0;
    double textHeight = 0;
    // The width in pixels of a station's label text; 0 or less: no label.
    std::function<double(int station)> labelWidth;
};

// Finds layouts; keeps its working lists between calls, so a layout allocates little.
class MapLayoutFinder {
public:
    void layOut(const MapStations& stations, const MapViewport& view,
                const MapLayoutOptions& options, MapLayout& layout);
    const std::vector<ScreenRect>& placedLabels() const { return placer_.placed(); }

private:
    struct InView {
        double key;  // lower is more important
        int station;
        double x;
        double y;
        bool moving;
        bool faded;
    };
    static constexpr std::size_t noStation = std::size_t(-1);

    void layOutTrails(const MapStations& stations, const MapViewport& view, MapLayout& layout);

    std::vector<int> visible_;
    std::vector<InView> inView_;
    std::vector<std::size_t> movingInView_;  // positions in inView_
    std::vector<std::size_t> patchHolder_;   // per screen patch, a position in inView_
    std::vector<std::size_t> drawnSymbols_;  // positions in inView_
    std::vector<std::size_t> labelOrder_;    // positions in inView_
    std::vector<ScreenPoint> trailPoints_;
    LabelPlacer placer_;
};
