/*
 * Checks how stations are searched, described and filtered for a list. The first two tests call
 * plain functions for wildcard matching, age text, distance and bearing. The fixture then writes
 * reports into a StationTable, passes each row on to MapStations, and asks selectStations which
 * stations a filter lets through. Ages are measured from a fixed now, so the results do not depend
 * on the clock.
 */
#include "map/StationList.h"
#include "base/GreatCircle.h"

#include "aprs/PacketFields.h"
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"
#include "map/MapStations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A minute as a fraction of a day, the unit of the times here: 30 minutes before now is about
// 46000.479.
constexpr double minute = 1.0 / 1440;
constexpr double now = 46000.5;

TEST(StationList, CallsignSearchIsCaseInsensitiveWithWildcards)
{
    // In n?c*l-* the ? takes the 0 of N0CALL-9, the first * takes AL and the last one takes 9.
    // VE2*X fails on VE2ABXY because the Y is left over.
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } const cases[] = {
        {"", "N0CALL-9", true},
        {"call", "N0CALL-9", true},  // no wildcard: anywhere in the name
        {"CALL-9", "n0call-9", true},
        {"call-1", "N0CALL-9", false},
        {"N0*", "N0CALL-9", true},
        {"*-9", "N0CALL-9", true},
        {"*-9", "N0CALL-90", false},  // with a wildcard: the whole name
        {"N0CALL-?", "N0CALL-9", true},
        {"N0CALL-?", "N0CALL-10", false},
        {"n?c*l-*", "N0CALL-9", true},
        {"VE2*X", "VE2ABX", true},
        {"VE2*X", "VE2ABXY", false},
        {"*", "", true},
        {"?", "", false},
        {"**a**", "VA2", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callsignMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(StationList, AgesDistancesAndBearings)
{
    EXPECT_EQ(ageText(0), "0 s");
    EXPECT_EQ(ageText(45.0 / 86400), "45 s");
    // Ages are cut down to whole units, as 5.5 hours reads 5 h below. The extra 1e-9 day, under
    // 0.1 ms, keeps a rounding error from turning three minutes into two.
    EXPECT_EQ(ageText(3 * minute + 1e-9), "3 min");
    // Minutes run on past 60, so this does not become 1 h.
    EXPECT_EQ(ageText(90 * minute), "90 min");
    EXPECT_EQ(ageText(5.5 / 24), "5 h");
    EXPECT_EQ(ageText(3.2), "3 d");
    // Quebec to Montreal: 233.0 km, bearing 232.1 degrees (worked out from the two points as
    // vectors on the sphere).
    EXPECT_NEAR(distanceKm(46.8139, -71.2080, 45.5017, -73.5673), 233.03, 0.01);
    EXPECT_NEAR(bearingDegrees(46.8139, -71.2080, 45.5017, -73.5673), 232.09, 0.01);
    EXPECT_NEAR(bearingDegrees(0, 0, 1, 0), 0, 1e-9);
    EXPECT_NEAR(bearingDegrees(0, 0, 0, 1), 90, 1e-9);
    // Bearings run clockwise from north and stay positive: west is 270, not -90.
    EXPECT_NEAR(bearingDegrees(0, 0, 0, -1), 270, 1e-9);
    // Across 180 degrees the short way: a degree of the equator, to the east.
    EXPECT_NEAR(distanceKm(0, 179.5, 0, -179.5), 111.2, 0.1);
    EXPECT_NEAR(bearingDegrees(0, 179.5, 0, -179.5), 90, 1e-9);
}

struct StationListFixture : testing::Test {
    // Members are constructed in the order they are declared, and table is built from locale, so
    // locale has to come first.
    EnglishUsLocaleTexts locale;
    StationTable table{locale, 0};
    MapStations stations;

    // Reports one packet in two steps. The table row is written first, because FindStationRow then
    // looks it up by name for stationWritten. A second call with a known name updates that station
    // and adds no new one.
    void hear(const std::string& name, double longitude, double utc, const char* code = ">",
              const char* dataType = "Position")
    {
        table.UpdateStation(name, 0, 46.8, longitude, 0, 0, 0, "line", "AGWPE", name, 65535, utc, 0,
                            &utc);
        PacketFields fields;
        fields.symbolTable = "/";
        fields.symbolCode = code;
        fields.dataTypeName = dataType;
        stations.stationWritten(table, table.FindStationRow(name), fields);
    }

    // Keeps the order that selectStations returns, so the comparisons check the order as well as
    // the names.
    std::vector<std::string> names(const StationListFilter& filter) const
    {
        std::vector<std::string> found;
        for (int i : selectStations(stations, filter, now))
            found.push_back(stations.station(i).name);
        return found;
    }
};

TEST_F(StationListFixture, FiltersByKindAgeAndCallsign)
{
    hear("VE2CAR", -71.2, now - 30 * minute);
    hear("VE2CAR", -71.1, now - 2 * minute);  // moved: a trail
    hear("VE2HOME", -71.3, now - 50 * minute, "-");
    hear("VE2WX", -71.4, now - 5 * minute, "_");
    hear("EVENT", -71.5, now - 3 * 60 * minute, "E", "Object");
    hear("VA2OLD", -71.6, now - 26 * 60 * minute, "-");
    // The second VE2CAR report lies 0.1 degree from the first, which makes the station a moving
    // one. It adds no entry, so EVENT is at index 3, and it is an object by its data type.
    EXPECT_EQ(kindOf(stations.station(0)), StationKind::Moving);
    EXPECT_STREQ(kindText(kindOf(stations.station(3))), "object");

    const std::vector<std::string> all{"VE2CAR", "VE2HOME", "VE2WX", "EVENT", "VA2OLD"};
    // The default filter shows all four kinds without an age limit.
    EXPECT_EQ(names({}), all);
    // Kinds shown (moving, fixed, weather, objects), heard within, search.
    const auto filter = [](bool moving, bool fixed, bool weather, bool objects, double within = 0,
                           std::string search = "") {
        StationListFilter f;
        f.moving = moving;
        f.fixed = fixed;
        f.weather = weather;
        f.objects = objects;
        // 0 sets no limit: the kind cases that leave it at 0 still find VA2OLD, heard 26 hours
        // ago.
        f.heardWithinDays = within;
        f.search = std::move(search);
        return f;
    };
    struct Case {
        const char* what;
        StationListFilter filter;
        std::vector<std::string> expected;
    } const cases[] = {
        {"last 10 min", filter(true, true, true, true, 10 * minute), {"VE2CAR", "VE2WX"}},
        {"last hour", filter(true, true, true, true, 60 * minute), {"VE2CAR", "VE2HOME", "VE2WX"}},
        {"no moving", filter(false, true, true, true), {"VE2HOME", "VE2WX", "EVENT", "VA2OLD"}},
        {"fixed only", filter(false, true, false, false), {"VE2HOME", "VA2OLD"}},
        {"weather only", filter(false, false, true, false), {"VE2WX"}},
        {"objects only", filter(false, false, false, true), {"EVENT"}},
        {"search", filter(true, true, true, true, 0, "ve2*"), {"VE2CAR", "VE2HOME", "VE2WX"}},
        {"search and hour", filter(true, true, true, true, 60 * minute, "o"), {"VE2HOME"}},
    };
    // In the last case both VE2HOME and VA2OLD contain an o, but only VE2HOME, heard 50 minutes
    // ago, falls within the hour.
    for (const Case& c : cases)
        EXPECT_EQ(names(c.filter), c.expected) << c.what;
}

}  // namespace
