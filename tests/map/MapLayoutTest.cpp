#include "map/MapLayout.h"
#include "map/MapDamage.h"
#include "map/MapStations.h"

#include "aprs/PacketFields.h"
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double minute = 1.0 / 1440;
constexpr double start = 46000.5;

// Stations on a 800 x 600 view at zoom 10 round a point in Québec, written as packet intake
// writes them; the layout is found without a painter.
struct MapLayoutFixture : testing::Test {
    EnglishUsLocaleTexts locale;
    StationTable table{locale, 0};
    MapStations stations;
    PacketFields fields;
    MapViewport view;
    MapLayoutFinder finder;
    MapLayoutOptions options;

    MapLayoutFixture()
    {
        view.setSize(800, 600);
        view.setZoom(10);
        view.setCentre(webMercator::toUnit(46.8, -71.2));
        options.nowUtc = start + 5 * minute;
        options.textHeight = 12;
        options.labelWidth = [](int) { return 40.0; };
    }

    int hear(const std::string& name, double latitude, double longitude, double utc)
    {
        table.UpdateStation(name, 0, latitude, longitude, 0, 0, 0, "\r\nline\r\n", "AGWPE",
                            name + ">APRS:", 65535, utc, 0, &utc);
        fields.symbolTable = "/";
        fields.symbolCode = ">";
        stations.stationWritten(table, table.FindStationRow(name), fields);
        return stations.find(name);
    }

    // The screen point `dx`, `dy` pixels from the view's centre, as latitude and longitude.
    static std::pair<double, double> at(const MapViewport& view, double dx, double dy)
    {
        const webMercator::UnitPoint unit =
            view.toUnit({view.width() / 2.0 + dx, view.height() / 2.0 + dy});
        return {webMercator::latitudeOf(unit.y), webMercator::longitudeOf(unit.x)};
    }

    int hearAt(const std::string& name, double dx, double dy, double utc)
    {
        const auto [latitude, longitude] = at(view, dx, dy);
        return hear(name, latitude, longitude, utc);
    }

    MapLayout layOut()
    {
        MapLayout layout;
        finder.layOut(stations, view, options, layout);
        return layout;
    }

    static std::vector<int> symbolStations(const MapLayout& layout)
    {
        std::vector<int> ids;
        for (const LaidOutSymbol& s : layout.symbols)
            ids.push_back(s.station);
        return ids;
    }
    static std::vector<int> labelStations(const MapLayout& layout)
    {
        std::vector<int> ids;
        for (const LaidOutLabel& l : layout.labels)
            ids.push_back(l.station);
        return ids;
    }
};

TEST_F(MapLayoutFixture, OneSymbolAPatchAndLabelsThatNeverOverlapMostImportantFirst)
{
    const int older = hearAt("OLDER", 0.5, 0.5, start);
    const int newer = hearAt("NEWER", 2.5, 1.5, start + minute);  // the same 10-pixel patch
    const int apart = hearAt("APART", 200, 100, start);
    const int below = hearAt("BELOW", 5, 30, start + 2 * minute);  // its label is clear
    MapLayout layout = layOut();
    EXPECT_EQ(layout.stationsInView, 4);
    // The most recently heard first; OLDER lies under NEWER and is left out.
    EXPECT_EQ(symbolStations(layout), (std::vector<int>{below, newer, apart}));
    // Each symbol on whole pixels, centred on its station.
    const ScreenPoint p = view.toScreen(stations.station(apart).point);
    EXPECT_DOUBLE_EQ(layout.symbols.back().topLeft.x, std::round(p.x) - 10);
    EXPECT_DOUBLE_EQ(layout.symbols.back().topLeft.y, std::round(p.y) - 10);
    // OLDER's label would cover NEWER's: it is left out.
    EXPECT_EQ(labelStations(layout), (std::vector<int>{below, newer, apart}));
    EXPECT_FALSE(layout.hasSelection);

    // Selected, OLDER comes first and its label pushes NEWER's out.
    options.selected = older;
    layout = layOut();
    EXPECT_EQ(symbolStations(layout).front(), older);
    EXPECT_EQ(labelStations(layout), (std::vector<int>{older, below, apart}));
    ASSERT_TRUE(layout.hasSelection);
    EXPECT_DOUBLE_EQ(layout.selection.right - layout.selection.left, 24);

    // No width: no label.
    options.labelWidth = [&](int station) { return station == apart ? 0.0 : 40.0; };
    EXPECT_EQ(labelStations(layOut()), (std::vector<int>{older, below}));
}

TEST_F(MapLayoutFixture, TrailsOfMovingStationsOldestFirstInOnePieceAcross180Degrees)
{
    hearAt("FIXED", -100, 0, start);
    const int mover = hearAt("MOVER", 0, 0, start);
    hearAt("MOVER", 30, 0, start + minute);
    hearAt("MOVER", 60, 20, start + 2 * minute);
    MapLayout layout = layOut();
    ASSERT_EQ(layout.trails.size(), 1u);
    const LaidOutTrail& trail = layout.trails[0];
    EXPECT_EQ(trail.station, mover);
    ASSERT_EQ(trail.line.size(), 3u);
    EXPECT_NEAR(trail.line.front().x, 400, 0.01);  // oldest first
    EXPECT_NEAR(trail.line.back().x, 460, 0.01);
    EXPECT_NEAR(trail.box.left, 398, 0.01);
    EXPECT_NEAR(trail.box.bottom, 322, 0.01);

    options.trails = false;
    EXPECT_TRUE(layOut().trails.empty());

    // Across the seam: from 179.9 E to 179.9 W the line goes the short way, a few pixels.
    options.trails = true;
    view.setCentre(webMercator::toUnit(0, 180));
    hear("SHIP", 0, 179.9, start + 3 * minute);
    hear("SHIP", 0, -179.9, start + 4 * minute);
    layout = layOut();
    ASSERT_EQ(layout.trails.size(), 1u);
    const std::vector<ScreenPoint>& line = layout.trails[0].line;
    ASSERT_EQ(line.size(), 2u);
    EXPECT_LT(std::fabs(line[1].x - line[0].x), 600);
    EXPECT_GT(line[1].x, line[0].x);
}

TEST_F(MapLayoutFixture, TrailsStopAtThePointBudgetMostImportantFirst)
{
    // 45 trails of 100 points pass the budget of 4,000: the 40 most recently heard stations
    // keep theirs, the others are drawn without one.
    static_assert(MapLayoutOptions::trailPointBudget == 4000);
    for (int s = 0; s < 45; ++s)
        for (int i = 0; i < 100; ++i)
            hearAt("M" + std::to_string(s), -300 + 2 * i, -250 + 11 * s,
                   start + (s * 100 + i) * minute / 100);
    const MapLayout layout = layOut();
    ASSERT_EQ(layout.trails.size(), 40u);
    EXPECT_EQ(layout.trails.front().station, stations.find("M44"));
    EXPECT_EQ(layout.trails.back().station, stations.find("M5"));
    for (const LaidOutTrail& trail : layout.trails)
        EXPECT_EQ(trail.line.size(), 100u);
}

// What a batch repaints: nothing when the layouts agree; the old and new places of what
// moved, appeared or went; everything of a station that changed however it looks.
TEST_F(MapLayoutFixture, TheDifferenceHoldsWhatMovedAppearedOrWentAndTheForcedStations)
{
    hearAt("STILL", -200, 0, start);
    const int mover = hearAt("MOVER", 0, 0, start);
    const MapLayout before = layOut();
    EXPECT_TRUE(layoutDifference(before, before, {}).empty());

    const auto covers = [](const std::vector<ScreenRect>& boxes, ScreenPoint p) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const ScreenRect& r) {
            return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
        });
    };
    const ScreenPoint still = view.toScreen(stations.station(0).point);
    const ScreenPoint was = view.toScreen(stations.station(mover).point);

    // Forced: the same layout repaints the forced station's symbol and label, no other.
    std::vector<ScreenRect> dirty = layoutDifference(before, before, {mover});
    EXPECT_TRUE(covers(dirty, was));
    EXPECT_TRUE(covers(dirty, {was.x + 30, was.y}));  // its label
    EXPECT_FALSE(covers(dirty, still));

    hearAt("MOVER", 100, 40, start + minute);
    const MapLayout after = layOut();
    const ScreenPoint is = view.toScreen(stations.station(mover).point);
    dirty = layoutDifference(before, after, {});
    EXPECT_TRUE(covers(dirty, was));
    EXPECT_TRUE(covers(dirty, is));
    EXPECT_TRUE(covers(dirty, {(was.x + is.x) / 2, (was.y + is.y) / 2}));  // the new trail
    EXPECT_FALSE(covers(dirty, still));
    // Whole pixels with two to spare round every part.
    for (const ScreenRect& box : dirty) {
        EXPECT_EQ(box.left, std::floor(box.left));
        EXPECT_EQ(box.bottom, std::floor(box.bottom));
    }

    // A selection appearing repaints its frame.
    options.selected = 0;
    dirty = layoutDifference(after, layOut(), {});
    EXPECT_TRUE(covers(dirty, {std::round(still.x) - 11, std::round(still.y)}));
}

}  // namespace
