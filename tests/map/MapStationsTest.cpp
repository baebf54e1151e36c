#include "map/MapStations.h"

#include "aprs/Decoder.h"
#include "aprs/PacketFields.h"
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr double minute = 1.0 / 1440;
constexpr double start = 46000.5;  // a UTC day number

struct MapStationsFixture : testing::Test {
    EnglishUsLocaleTexts locale;
    StationTable table{locale, 0};
    MapStations stations;
    PacketFields fields;

    // Writes a station as packet intake does, then tells the map with the decode's symbol.
    void hear(const std::string& name, double latitude, double longitude, double utc,
              const std::string& symbolTable = "", const std::string& symbolCode = "0")
    {
        table.UpdateStation(name, 0, latitude, longitude, 0, 0, 0, "\r\nline\r\n", "AGWPE",
                            name + ">APRS:", 65535, utc, 0, &utc);
        fields.symbolTable = symbolTable;
        fields.symbolCode = symbolCode;
        stations.stationWritten(table, table.FindStationRow(name), fields);
    }

    std::vector<int> inRect(const webMercator::UnitRect& rect) const
    {
        std::vector<int> ids;
        stations.index().query(rect, ids);
        return ids;
    }
};

TEST_F(MapStationsFixture, FollowsTheTableByNameWithItsPositionAndSymbol)
{
    hear("N0CALL", 49.0583, -72.0291, start, "/", ">");
    hear("DL1ABC-9", 52.525, 13.39, start);
    ASSERT_EQ(stations.count(), 2);
    const MapStation& car = stations.station(0);
    EXPECT_EQ(car.name, "N0CALL");
    EXPECT_DOUBLE_EQ(car.latitude, 49.0583);
    EXPECT_DOUBLE_EQ(car.longitude, -72.0291);
    EXPECT_DOUBLE_EQ(car.point.x, webMercator::toUnit(49.0583, -72.0291).x);
    EXPECT_EQ(car.symbol, (StationSymbol{'/', '>', 0}));
    // No symbol in the decode: the default dot.
    EXPECT_EQ(stations.station(1).symbol, StationSymbol{});

    // A later decode without a symbol (NMEA, a Mic-E packet cut short) keeps the last one; the
    // name's case follows the table.
    hear("n0call", 49.06, -72.03, start + minute);
    EXPECT_EQ(stations.count(), 2);
    EXPECT_EQ(stations.find("N0Call"), 0);
    EXPECT_EQ(car.name, "n0call");
    EXPECT_EQ(car.symbol, (StationSymbol{'/', '>', 0}));
    hear("N0CALL", 49.06, -72.03, start + 2 * minute, "D", "&");
    EXPECT_EQ(car.symbol, (StationSymbol{'\\', '&', 'D'}));
    EXPECT_EQ(stations.find("nobody"), -1);

    const webMercator::UnitPoint berlin = webMercator::toUnit(52.525, 13.39);
    EXPECT_EQ(inRect({berlin.x - 1e-4, berlin.y - 1e-4, berlin.x + 1e-4, berlin.y + 1e-4}),
              std::vector<int>{1});
    EXPECT_EQ(inRect({0, 0, 1, 1}).size(), 2u);
}

// A Mic-E decode leaves symbolCode and symbolTable at their reset values and carries its
// symbol in the Mic-E fields: the map shows that one, overlays included.
TEST_F(MapStationsFixture, AMicEStationShowsTheSymbolItsPacketCarries)
{
    Decoder decoder;
    decoder.initDecoder();
    for (const auto& [symbol, expected] :
         {std::pair{std::string(">/"), StationSymbol{'/', '>', 0}},
          std::pair{std::string("k\\"), StationSymbol{'\\', 'k', 0}},
          std::pair{std::string("#2"), StationSymbol{'\\', '#', '2'}}}) {
        std::string line = "N0CALL>S32UVT:`(_fn\"O" + symbol;
        ASSERT_TRUE(decoder.decodeLine(line));
        const double utc = start;
        table.UpdateStation("N0CALL", 0, 33.4, -112.1, 0, 0, 0, "line", "AGWPE", line, 65535, utc,
                            0, &utc);
        stations.stationWritten(table, table.FindStationRow("N0CALL"), decoder.fields());
        EXPECT_EQ(stations.station(0).symbol, expected) << symbol;
    }
}

TEST_F(MapStationsFixture, FadesStationsNotHeardForHalfAnHour)
{
    hear("OLD", 10, 10, start);
    hear("NEW", 11, 11, start + 29 * minute);
    const double now = start + 30.5 * minute;
    EXPECT_TRUE(stations.isFaded(0, now));
    EXPECT_FALSE(stations.isFaded(1, now));
}

// Time alone fades a station: age() notes each station once as it passes the fade age, cuts
// its trail to its position, and notes it again only after it was heard anew.
TEST_F(MapStationsFixture, AgeingNotesStationsAsTheyFadeAndCutsTheirTrails)
{
    stations.setFadeAfter(10 * minute);
    for (int i = 0; i < 4; ++i)
        hear("MOVER", 10, 10 + 0.01 * i, start + i * minute);
    hear("FIXED", 11, 11, start + 5 * minute);
    stations.takeChanges();
    int notified = 0;
    stations.changed = [&] { ++notified; };

    EXPECT_EQ(stations.age(start + 12 * minute), 0);
    EXPECT_FALSE(stations.hasChanges());
    EXPECT_EQ(stations.station(0).trail.size(), 4U);

    EXPECT_EQ(stations.age(start + 13.5 * minute), 1);
    EXPECT_EQ(notified, 1);
    MapStations::Changes changes = stations.takeChanges();
    ASSERT_EQ(changes.stations.size(), 1U);
    EXPECT_EQ(changes.stations[0].station, 0);
    ASSERT_EQ(stations.station(0).trail.size(), 1U);
    EXPECT_EQ(stations.station(0).trail[0].point.x, stations.station(0).point.x);
    EXPECT_TRUE(stations.isFaded(0, start + 13.5 * minute));

    EXPECT_EQ(stations.age(start + 14 * minute), 0);
    EXPECT_EQ(stations.age(start + 16 * minute), 1);
    EXPECT_EQ(stations.takeChanges().stations[0].station, 1);

    hear("MOVER", 10, 10.1, start + 20 * minute);
    stations.takeChanges();
    EXPECT_EQ(stations.age(start + 25 * minute), 0);
    EXPECT_EQ(stations.age(start + 31 * minute), 1);
}

TEST_F(MapStationsFixture, KeepsATrailOfAnHourAndAtMostAHundredPoints)
{
    hear("FIXED", 40, 10, start);
    hear("FIXED", 40, 10, start + minute);
    EXPECT_EQ(stations.station(0).trail.size(), 1u);
    EXPECT_FALSE(stations.station(0).isMoving());

    // A point every 20 seconds for 50 minutes: the count limits the trail, and its vector
    // never keeps room beyond it.
    const double step = minute / 3;
    for (int i = 0; i < 150; ++i)
        hear("MOVER", 45 + i * 0.001, 7, start + i * step);
    const MapStation& mover = stations.station(1);
    ASSERT_TRUE(mover.isMoving());
    EXPECT_EQ(mover.trail.size(), 100u);
    EXPECT_LE(mover.trail.capacity(), 100u);
    EXPECT_DOUBLE_EQ(mover.trail.back().point.y, webMercator::toUnit(45.149, 7).y);
    EXPECT_DOUBLE_EQ(mover.trail.front().heardUtc, start + 50 * step);
    EXPECT_EQ(stations.trailBytes(), (100u + 1u) * sizeof(TrailPoint));

    // Heard again after two hours: the older points are gone, and their room with them.
    hear("MOVER", 46, 7, start + 149 * step + 120 * minute);
    EXPECT_EQ(mover.trail.size(), 1u);
    EXPECT_EQ(mover.trail.capacity(), 1u);
    // Slowly: everything within the hour stays.
    for (int i = 1; i <= 30; ++i)
        hear("MOVER", 46 + i * 0.01, 7, start + 300 * minute + i * 7 * minute);
    EXPECT_EQ(mover.trail.size(), 9u);
}

// The bounds come from the settings: set shorter, the trails held are cut at once; and a
// trail whose points grow old while its station stays silent loses them as time passes.
TEST_F(MapStationsFixture, TrailBoundsCutTheTrailsHeldAndAgeingDropsOldPoints)
{
    stations.setFadeAfter(24 * 60 * minute);
    for (int i = 0; i < 40; ++i)
        hear("MOVER", 45 + i * 0.001, 7, start + i * minute);
    hear("OTHER", 30, 7, start + 39 * minute);
    stations.takeChanges();

    stations.setTrailBounds(30 * minute, 10);
    EXPECT_EQ(stations.station(0).trail.size(), 10u);
    EXPECT_LE(stations.station(0).trail.capacity(), 10u);
    EXPECT_NEAR(stations.station(0).trail.front().heardUtc, start + 30 * minute, 1e-6);
    MapStations::Changes changes = stations.takeChanges();
    ASSERT_EQ(changes.stations.size(), 1u);
    EXPECT_EQ(changes.stations[0].station, 0);

    // Silent: 20 minutes later the points older than half an hour are gone; the last point,
    // its place, stays however old.
    EXPECT_EQ(stations.age(start + 65 * minute), 0);
    EXPECT_EQ(stations.station(0).trail.size(), 5u);
    EXPECT_EQ(stations.takeChanges().stations.size(), 1u);
    stations.age(start + 600 * minute);
    stations.takeChanges();
    ASSERT_EQ(stations.station(0).trail.size(), 1u);
    EXPECT_NEAR(stations.station(0).trail[0].heardUtc, start + 39 * minute, 1e-6);
    // Its trail is cut, but a station that has moved stays a moving one.
    EXPECT_TRUE(stations.station(0).isMoving());
    EXPECT_EQ(stations.age(start + 700 * minute), 0);
    EXPECT_FALSE(stations.hasChanges());

    // Out of range: at least two points, so a moving station still shows a line.
    stations.setTrailBounds(30 * minute, 0);
    EXPECT_EQ(stations.trailPoints(), MapStations::minTrailPoints);
}

// A station removed from the table (expired, ignored) takes its trail with it: heard again,
// it starts a new one.
TEST_F(MapStationsFixture, ARemovedStationTakesItsTrailWithIt)
{
    for (int i = 0; i < 20; ++i)
        hear("MOVER", 45 + i * 0.001, 7, start + i * minute);
    hear("FIXED", 40, 10, start);
    EXPECT_EQ(stations.trailPointCount(), 21u);
    stations.remove({"mover"});
    ASSERT_EQ(stations.count(), 1);
    EXPECT_EQ(stations.station(0).name, "FIXED");
    EXPECT_EQ(stations.trailPointCount(), 1u);
    EXPECT_EQ(stations.trailBytes(), stations.station(0).trail.capacity() * sizeof(TrailPoint));
    hear("MOVER", 46, 7, start + 21 * minute);
    EXPECT_EQ(stations.station(stations.find("MOVER")).trail.size(), 1u);
}

// A removal renumbers only the last station, which takes the removed one's index with its
// name, id, trail and place in the index; the batch lists both indices, the removed station's
// with the place it was drawn at, and the stations list hears the removed ids.
TEST_F(MapStationsFixture, ARemovalMovesOnlyTheLastStationIntoItsPlace)
{
    struct Case {
        const char* what;
        std::vector<std::string> removed;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases{
        {"the first", {"A"}, {"B", "C", "D"}}, {"one in the middle", {"b"}, {"A", "C", "D"}},
        {"the last", {"D"}, {"A", "B", "C"}},  {"two, the last among them", {"D", "A"}, {"B", "C"}},
        {"all", {"C", "A", "D", "B"}, {}},     {"none known", {"E"}, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stations.clear();
        table.clear();
        const std::vector<std::string> all{"A", "B", "C", "D"};
        for (std::size_t i = 0; i < all.size(); ++i) {
            hear(all[i], 10 + double(i), 20, start);
            hear(all[i], 10 + double(i), 20.01, start + minute);
        }
        std::vector<webMercator::UnitPoint> places;
        std::vector<StationId> ids;
        for (int i = 0; i < stations.count(); ++i) {
            places.push_back(stations.station(i).point);
            ids.push_back(stations.station(i).id);
        }
        stations.takeChanges();

        stations.remove(c.removed);

        ASSERT_EQ(stations.count(), int(c.left.size()));
        EXPECT_EQ(stations.index().size(), c.left.size());
        for (const std::string& name : c.left) {
            const int index = stations.find(name);
            ASSERT_GE(index, 0) << name;
            const MapStation& station = stations.station(index);
            EXPECT_EQ(station.id, ids[std::size_t(name[0] - 'A')]);
            EXPECT_EQ(stations.indexOf(station.id), index);
            EXPECT_EQ(station.trail.size(), 2u);
            EXPECT_EQ(inRect({station.point.x, station.point.y, station.point.x, station.point.y}),
                      std::vector<int>{index});
        }
        const MapStations::Changes changes = stations.takeChanges();
        EXPECT_FALSE(changes.many);
        // Each removed station's place is where the batch repaints: an index noted with it
        // as its place before (one index noted twice keeps the first place).
        std::size_t known = 0;
        for (const std::string& name : c.removed)
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (foldedStationName(name) != foldedStationName(all[i]))
                    continue;
                ++known;
                bool noted = false;
                for (const MapStations::Change& change : changes.stations)
                    noted =
                        noted || (change.before.x == places[i].x && change.before.y == places[i].y);
                EXPECT_TRUE(noted) << name;
            }
        EXPECT_EQ(known, all.size() - c.left.size());
        EXPECT_EQ(std::any_of(changes.stations.begin(), changes.stations.end(),
                              [](const MapStations::Change& change) { return change.removed; }),
                  known > 0);
        // One removal notes at most two indices; every index noted once.
        EXPECT_LE(changes.stations.size(), 2 * known);
        for (std::size_t i = 0; i < changes.stations.size(); ++i)
            for (std::size_t j = i + 1; j < changes.stations.size(); ++j)
                EXPECT_NE(changes.stations[i].station, changes.stations[j].station);
    }
}

TEST_F(MapStationsFixture, CollectsEachChangedStationOnceWithItsFormerPlace)
{
    int calls = 0;
    stations.changed = [&] { ++calls; };
    hear("A", 10, 10, start);
    hear("B", 20, 20, start);
    hear("A", 11, 10, start + minute);
    EXPECT_EQ(calls, 1);
    MapStations::Changes changes = stations.takeChanges();
    ASSERT_EQ(changes.stations.size(), 2u);
    EXPECT_FALSE(changes.many);
    EXPECT_TRUE(changes.stations[0].added);
    EXPECT_EQ(changes.stations[0].station, 0);

    hear("A", 12, 10, start + 2 * minute);
    hear("A", 13, 10, start + 3 * minute);
    EXPECT_EQ(calls, 2);
    changes = stations.takeChanges();
    ASSERT_EQ(changes.stations.size(), 1u);
    EXPECT_FALSE(changes.stations[0].added);
    EXPECT_DOUBLE_EQ(changes.stations[0].before.y, webMercator::toUnit(11, 10).y);
    EXPECT_FALSE(stations.hasChanges());

    for (int i = 0; i < int(MapStations::changeListLimit) + 5; ++i)
        hear("S" + std::to_string(i), 1 + i * 1e-3, 1, start);
    changes = stations.takeChanges();
    EXPECT_TRUE(changes.many);
    EXPECT_TRUE(changes.stations.empty());
    hear("A", 14, 10, start + 4 * minute);
    EXPECT_EQ(stations.takeChanges().stations.size(), 1u);
}

// Stations on both sides of 180 degrees: the bounds span the seam, a degree wide, not the
// world; spread round the world, the widest gap is left out.
TEST_F(MapStationsFixture, BoundsTakeTheShortWayRoundTheWorld)
{
    hear("FIJI", -17.5, 179.5, start);
    hear("TONGA", -18.0, -179.5, start);
    auto rect = stations.bounds();
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->left, webMercator::toUnit(0, 179.5).x, 1e-12);
    EXPECT_NEAR(rect->right, webMercator::toUnit(0, -179.5).x + 1, 1e-12);
    EXPECT_NEAR(rect->right - rect->left, 1.0 / 360, 1e-12);

    hear("NZ", -41.0, 174.8, start);
    hear("SAMOA", -13.8, -171.8, start);
    rect = stations.bounds();
    EXPECT_NEAR(rect->right - rect->left, (360 - 174.8 - 171.8) / 360, 1e-12);

    // Round the world, the widest gap (here from Berlin east to Tokyo) is what is left out.
    hear("BERLIN", 52.5, 13.4, start);
    hear("QUEBEC", 46.8, -71.2, start);
    hear("TOKYO", 35.7, 139.7, start);
    rect = stations.bounds();
    EXPECT_NEAR(rect->left, webMercator::toUnit(0, 139.7).x, 1e-12);
    EXPECT_NEAR(rect->right, webMercator::toUnit(0, 13.4).x + 1, 1e-12);
}

TEST_F(MapStationsFixture, BoundsHoldEveryStation)
{
    EXPECT_FALSE(stations.bounds());
    hear("A", 10, -20, start);
    hear("B", -30, 40, start);
    const auto bounds = stations.bounds();
    ASSERT_TRUE(bounds);
    EXPECT_DOUBLE_EQ(bounds->left, webMercator::toUnit(0, -20).x);
    EXPECT_DOUBLE_EQ(bounds->right, webMercator::toUnit(0, 40).x);
    EXPECT_DOUBLE_EQ(bounds->top, webMercator::toUnit(10, 0).y);
    EXPECT_DOUBLE_EQ(bounds->bottom, webMercator::toUnit(-30, 0).y);
}

// A new station never moves those already there, so the table's growth costs no pause.
TEST_F(MapStationsFixture, GrowsWithoutMovingTheStationsAlreadyThere)
{
    hear("FIRST", 49, -72, start);
    const MapStation* first = &stations.station(0);
    for (int i = 0; i < 20000; ++i)
        hear("S" + std::to_string(i), -60 + (i % 120), -170 + (i % 340), start);
    EXPECT_EQ(stations.count(), 20001);
    EXPECT_EQ(&stations.station(0), first);
    EXPECT_EQ(first->name, "FIRST");
    EXPECT_EQ(stations.find("s19999"), 20000);
}

TEST_F(MapStationsFixture, IgnoresRowsOutsideTheTable)
{
    stations.stationWritten(table, 1, fields);
    stations.stationWritten(table, -3, fields);
    EXPECT_EQ(stations.count(), 0);
}

}  // namespace
