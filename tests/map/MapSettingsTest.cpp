/*
 * Checks that MapSettings survives a round trip through key and value texts, that missing or bad
 * texts give defaults, and that tileUrl fills a tile template. MapSettings reaches storage only
 * through callbacks, so a plain map stands in for it here. readFrom supplies the lookup and
 * collects the reports of rejected texts, which the tests compare word for word and in order.
 */
#include "map/MapSettings.h"
#include "map/TileUrl.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Texts = std::map<std::string, std::string>;

// Leave reports null when a test does not look at rejected texts; they are then dropped.
MapSettings readFrom(const Texts& texts, std::vector<std::string>* reports = nullptr)
{
    return MapSettings::read(
        [&](const std::string& key, const std::string& fallback) {
            const auto found = texts.find(key);
            // The fallback is only for absent keys. A stored empty text is passed on as it is, so
            // read() itself has to deal with "".
            return found == texts.end() ? fallback : found->second;
        },
        [&](const std::string& key, const std::string& stored, const std::string& used) {
            // One entry reads, for example, "cache=-5 -> 200": key, stored text, value used
            // instead.
            if (reports)
                reports->push_back(key + "=" + stored + " -> " + used);
        });
}

TEST(MapSettings, DefaultsWhenNothingIsStored)
{
    const MapSettings s = readFrom({});
    // Without a stored position there is no view to restore; hasView tells this apart from a real
    // view at 0, 0.
    EXPECT_FALSE(s.hasView);
    EXPECT_FALSE(s.open);
    EXPECT_EQ(s.tiles, "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    EXPECT_TRUE(s.onlineTiles);
    EXPECT_EQ(s.cacheMegabytes, 200);
    EXPECT_TRUE(s.trails);
    EXPECT_EQ(s.fadeMinutes, 30);
    EXPECT_EQ(s.trailMinutes, 60);
    EXPECT_EQ(s.trailPoints, 100);
    EXPECT_TRUE(s.listShown);
    EXPECT_EQ(s.listWidth, 360);
    EXPECT_FALSE(s.hasHome);
}

TEST(MapSettings, WritesAndReadsBackTheSameTexts)
{
    // The values set here differ from the defaults, so a key that was lost or not read back shows
    // up in the checks below as a default.
    MapSettings s;
    s.width = 1000;
    s.height = 700;
    s.hasView = true;
    s.centreLatitude = 52.52;
    s.centreLongitude = -0.0015;
    s.zoom = 12;
    s.open = true;
    s.tiles = "http://127.0.0.1:8080/{z}/{x}/{y}.png";
    s.onlineTiles = false;
    s.cacheMegabytes = 50;
    s.trails = false;
    s.fadeMinutes = 45;
    s.trailMinutes = 90;
    s.trailPoints = 40;
    s.listShown = false;
    s.listWidth = 280;
    s.hasHome = true;
    s.homeLatitude = 46.8123;
    s.homeLongitude = -71.2145;
    Texts texts;
    s.write([&](const std::string& key, const std::string& value) { texts[key] = value; });
    // Flags are stored as 1 or 0, and coordinates as short decimals with a point, without padding
    // or exponent: -0.0015 stays "-0.0015". Comparing the whole map pins the key names too;
    // renaming one would make texts already stored under it unreadable.
    EXPECT_EQ(texts, (Texts{{"width", "1000"},
                            {"height", "700"},
                            {"latitude", "52.52"},
                            {"longitude", "-0.0015"},
                            {"zoom", "12"},
                            {"open", "1"},
                            {"tiles", "http://127.0.0.1:8080/{z}/{x}/{y}.png"},
                            {"online", "0"},
                            {"cache", "50"},
                            {"trails", "0"},
                            {"trailMinutes", "90"},
                            {"trailPoints", "40"},
                            {"fade", "45"},
                            {"list", "0"},
                            {"listWidth", "280"},
                            {"homeLatitude", "46.8123"},
                            {"homeLongitude", "-71.2145"}}));
    const MapSettings back = readFrom(texts);
    EXPECT_TRUE(back.hasView);
    EXPECT_DOUBLE_EQ(back.centreLatitude, 52.52);
    EXPECT_DOUBLE_EQ(back.centreLongitude, -0.0015);
    EXPECT_EQ(back.zoom, 12);
    EXPECT_EQ(back.width, 1000);
    EXPECT_TRUE(back.open);
    EXPECT_FALSE(back.onlineTiles);
    EXPECT_EQ(back.cacheMegabytes, 50);
    EXPECT_FALSE(back.trails);
    EXPECT_EQ(back.fadeMinutes, 45);
    EXPECT_EQ(back.trailMinutes, 90);
    EXPECT_EQ(back.trailPoints, 40);
    EXPECT_FALSE(back.listShown);
    EXPECT_EQ(back.listWidth, 280);
    EXPECT_TRUE(back.hasHome);
    EXPECT_DOUBLE_EQ(back.homeLatitude, 46.8123);
    EXPECT_DOUBLE_EQ(back.homeLongitude, -71.2145);
}

TEST(MapSettings, AHomeOutsideTheWorldIsNoHome)
{
    // A home point needs both coordinates, each a number within range: latitude 91 is past the
    // pole, the second case lacks a longitude, and "45,5" has a comma where a point is needed.
    EXPECT_FALSE(readFrom({{"homeLatitude", "91"}, {"homeLongitude", "0"}}).hasHome);
    EXPECT_FALSE(readFrom({{"homeLatitude", "45"}}).hasHome);
    EXPECT_FALSE(readFrom({{"homeLatitude", "45,5"}, {"homeLongitude", "10"}}).hasHome);
}

TEST(MapSettings, DamagedOrOutOfRangeTextsKeepTheDefaultsAndAreTold)
{
    std::vector<std::string> reports;
    // Good texts are mixed in on purpose. Longitude 13, zoom 4 and fade 30 are valid and must not
    // be reported, even though the view is dropped because of its latitude.
    const MapSettings s = readFrom({{"width", "wide"},
                                    {"height", "99999999"},
                                    {"latitude", "52,5"},
                                    {"longitude", "13"},
                                    {"zoom", "4"},
                                    {"open", "yes"},
                                    {"tiles", ""},
                                    {"cache", "-5"},
                                    {"trailMinutes", "0"},
                                    {"trailPoints", "5000"},
                                    {"fade", "30"},
                                    {"homeLatitude", "91"},
                                    {"homeLongitude", "0"}},
                                   &reports);
    // A text that is no number and a number out of range end the same way, in the default.
    EXPECT_EQ(s.width, 1260);
    EXPECT_EQ(s.height, 640);
    EXPECT_FALSE(s.hasView);  // "52,5" is no number
    EXPECT_FALSE(s.open);
    // The empty template gives the default one, without a report.
    EXPECT_EQ(s.tiles, defaultTileTemplate);
    EXPECT_EQ(s.cacheMegabytes, 200);
    EXPECT_EQ(s.fadeMinutes, 30);
    EXPECT_FALSE(s.hasHome);
    // Out of their ranges: the defaults, so the trails' memory stays within its bound.
    EXPECT_EQ(s.trailMinutes, 60);
    EXPECT_EQ(s.trailPoints, 100);
    // Every stored text not used, once; an empty one counts as none stored.
    EXPECT_EQ(reports, (std::vector<std::string>{"width=wide -> 1260", "height=99999999 -> 640",
                                                 "latitude=52,5 -> the whole world",
                                                 "open=yes -> 0", "cache=-5 -> 200",
                                                 "trailMinutes=0 -> 60", "trailPoints=5000 -> 100",
                                                 "homeLatitude=91 -> no home point"}));
    // Here the latitude is a proper number but beyond 90, which also leaves no view.
    EXPECT_FALSE(readFrom({{"latitude", "95"}, {"longitude", "0"}, {"zoom", "3"}}).hasView);
    // readFrom appends, so the entries from the first read would otherwise make the next
    // comparison fail.
    reports.clear();
    // With valid coordinates a bad zoom is replaced on its own: 40 becomes 2, and neither
    // coordinate is reported.
    EXPECT_EQ(readFrom({{"latitude", "1"}, {"longitude", "2"}, {"zoom", "40"}}, &reports).zoom, 2);
    EXPECT_EQ(reports, std::vector<std::string>{"zoom=40 -> 2"});
}

TEST(TileUrl, FillsTheTemplate)
{
    // The tile is given as zoom, x, y, so 12 fills {z}, 2047 fills {x} and 1362 fills {y}.
    EXPECT_EQ(tileUrl(defaultTileTemplate, {12, 2047, 1362}),
              "https://tile.openstreetmap.org/12/2047/1362.png");
    // Placeholders are found by name, in any order and more than once: with zoom 3, x 1 and y 2,
    // "{y}-{x}-{z}{z}" becomes "2-1-33". An unknown {q} and an unclosed brace are copied
    // unchanged.
    EXPECT_EQ(tileUrl("http://h/{y}-{x}-{z}{z}/{q}{", {3, 1, 2}), "http://h/2-1-33/{q}{");
}

}  // namespace
