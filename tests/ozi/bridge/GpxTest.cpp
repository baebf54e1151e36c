/*
 * Checks the GPX text the bridge writes and the numbering of the waypoints behind it. The helpers
 * at the top form a small reader: readGpx cuts a document into wpt elements, between picks out the
 * fields, and unescape and number turn them back into values. The round trip test writes samples,
 * compares them with a stored file, reads them back and writes them again. The other tests call
 * the text, time, store and number functions directly, with a new WaypointStore wherever numbering
 * matters.
 */
#include "Gpx.h"
#include "WaypointStore.h"
#include "support/PosixPeers.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Goes through the text once, so "&amp;lt;" becomes "&lt;" and is not decoded a second time. It
// expects a ';' after each '&'. An entity outside this list fails the test, so a new one in the
// writer has to be added here too.
std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const auto end = text.find(';', i);
        const std::string_view entity = text.substr(i + 1, end - i - 1);
        if (entity == "amp")
            out += '&';
        else if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity == "#13")
            out += '\r';
        else
            ADD_FAILURE() << "unexpected entity " << entity;
        // Leaves i on the ';', which the loop's own increment then skips.
        i = end;
    }
    return out;
}

// Returns the text between the first `open` and the next `close` after it. A missing `open` gives
// the same empty string as an empty element, so callers cannot tell the two apart.
std::string between(std::string_view text, std::string_view open, std::string_view close)
{
    const auto start = text.find(open);
    if (start == std::string_view::npos)
        return {};
    const auto end = text.find(close, start + open.size());
    return std::string(text.substr(start + open.size(), end - start - open.size()));
}

// A failed conversion is recorded and gives 0, because the fatal ASSERT macros cannot be used in a
// function that returns a value.
double number(std::string_view text)
{
    double value = 0;
    EXPECT_EQ(std::from_chars(text.data(), text.data() + text.size(), value).ec, std::errc())
        << text;
    return value;
}

// Reads back the waypoints of a document written by gpxDocument.
std::vector<Waypoint> readGpx(std::string_view document)
{
    std::vector<Waypoint> waypoints;
    for (std::size_t at = document.find("<wpt "); at != std::string_view::npos;
         at = document.find("<wpt ", at + 1)) {
        // Cutting at </wpt> keeps a field that this waypoint lacks from being taken from the next
        // one.
        const std::string_view element = document.substr(at, document.find("</wpt>", at) - at);
        Waypoint waypoint;
        // The number is not read from the document but counted, which fits samples numbered 1, 2,
        // 3, 4 in order.
        waypoint.number = static_cast<int>(waypoints.size()) + 1;
        waypoint.latitude = number(between(element, "lat=\"", "\""));
        waypoint.longitude = number(between(element, "lon=\"", "\""));
        const std::string elevation = between(element, "<ele>", "</ele>");
        // An absent <ele> becomes -777, the altitude FILTER-1 has in the samples. Otherwise metres
        // go back to feet: 381 / 0.3048 = 1250.
        waypoint.altitudeFeet = elevation.empty() ? -777 : number(elevation) / 0.3048;
        waypoint.name = unescape(between(element, "<name>", "</name>"));
        waypoint.description = unescape(between(element, "<desc>", "</desc>"));
        const std::string time = between(element, "<time>", "</time>");
        // yyyy-mm-ddThh:mm:ssZ; only 2003-12-12 is used in these tests.
        EXPECT_EQ(time.substr(0, 11), "2003-12-12T");
        // 1071187200 is midnight of that day in UTC; 14:30:05 adds 52205 seconds and gives
        // 1071239405.
        waypoint.time = 1071187200 + std::stoi(time.substr(11, 2)) * 3600 +
                        std::stoi(time.substr(14, 2)) * 60 + std::stoi(time.substr(17, 2));
        waypoints.push_back(waypoint);
    }
    return waypoints;
}

// Station texts as they come from the air: markup characters, a CR, a tab, Mic-E control
// bytes, UTF-8, and a Latin-1 byte that is not UTF-8.
std::vector<Waypoint> sampleWaypoints()
{
    constexpr std::int64_t t = 1071239405;  // 2003-12-12T14:30:05Z
    // All times stay on 2003-12-12, as readGpx requires: t - 52205 is midnight, so the last one is
    // 23:59:59.
    return {
        {1, "N0CALL-9", 51.5, -0.25, 1250, "Mobile\r\n146.520 MHz", t},
        {2, "<b>A&B</b> \"q\" 'x'", -33.8688, 151.2093, 0, "caf\xC3\xA9 \xE9t\xE9\ttab", t + 61},
        {3, "FILTER-1", 0, 0, -777, "", t + 3600},
        {4, "MIC\x1C\x7F", 89.999999, -180, -100.5, "\xF0\x9F\x93\xA1 \xED\xA0\x80",
         t + 86399 - 52205},
    };
}

TEST(GpxTest, GoldenFileRoundTrip)
{
    // The comparison is byte for byte, so any change to the written format also needs a new data
    // file.
    const std::string written = gpxDocument(sampleWaypoints());
    EXPECT_EQ(written, readFile(VISTREL_TEST_DATA "/bridge-waypoints.gpx"));

    const std::vector<Waypoint> readBack = readGpx(written);
    ASSERT_EQ(readBack.size(), 4u);
    EXPECT_EQ(readBack[0].name, "N0CALL-9");
    EXPECT_EQ(readBack[0].description, "Mobile\r\n146.520 MHz");
    EXPECT_EQ(readBack[1].name, "<b>A&B</b> \"q\" 'x'");
    EXPECT_EQ(readBack[1].description, "caf\xC3\xA9 \xC3\xA9t\xC3\xA9\ttab");
    EXPECT_EQ(readBack[3].name, "MIC\xEF\xBF\xBD\x7F");
    // Some texts changed in the first writing: \xE9 became UTF-8 and \x1C became U+FFFD. Writing
    // them again must change nothing more.
    EXPECT_EQ(gpxDocument(readBack), written);
}

TEST(GpxTest, TextIsAlwaysWellFormedUtf8)
{
    // A byte that is not part of valid UTF-8 is read as one Latin-1 character: C0 becomes U+00C0,
    // written C3 80. CR needs its entity because an XML parser turns a literal CR LF into LF.
    const std::pair<std::string, std::string> cases[] = {
        {"a&b<c>\"'", "a&amp;b&lt;c&gt;&quot;&apos;"},
        {"\r\n\t", "&#13;\n\t"},
        {std::string("x\0y", 3), "x\xEF\xBF\xBDy"},
        {"\xE9", "\xC3\xA9"},                          // Latin-1
        {"\xC3\xA9", "\xC3\xA9"},                      // UTF-8 stays
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},              // overlong: two Latin-1 bytes
        {"\xEF\xBF\xBF", "\xC3\xAF\xC2\xBF\xC2\xBF"},  // U+FFFF is no XML character
        {"\xE2\x82", "\xC3\xA2\xC2\x82"},              // cut short at the end
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(xmlText(text), expected);
}

TEST(GpxTest, IsoTime)
{
    EXPECT_EQ(isoTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(isoTime(1071239405), "2003-12-12T14:30:05Z");
    EXPECT_EQ(isoTime(951782400), "2000-02-29T00:00:00Z");
    // Times out of range are clamped to the epoch and to the end of year 9999, so the text keeps
    // the fixed width that readGpx's offsets rely on.
    EXPECT_EQ(isoTime(-5), "1970-01-01T00:00:00Z");
    EXPECT_EQ(isoTime(INT64_MAX), "9999-12-31T23:59:59Z");
}

TEST(GpxTest, WaypointsAreNumberedFromOneAndReplacedByName)
{
    WaypointStore store;
    EXPECT_EQ(store.create({0, "A", 1, 1, 0, "", 0}), 1);
    EXPECT_EQ(store.create({0, "B", 2, 2, 0, "", 0}), 2);
    EXPECT_EQ(store.create({0, "C", 3, 3, 0, "", 0}), 3);
    // Replacing keeps one waypoint of a name; the freed number is reused.
    EXPECT_EQ(store.create({0, "b", 5, 5, 0, "new", 0}), 2);
    EXPECT_TRUE(store.remove("a"));
    EXPECT_FALSE(store.remove("A"));
    EXPECT_EQ(store.create({0, "D", 4, 4, 0, "", 0}), 1);
    ASSERT_EQ(store.waypoints().size(), 3u);
    EXPECT_EQ(store.waypoints()[0].name, "D");
    EXPECT_EQ(store.waypoints()[1].description, "new");
    EXPECT_EQ(store.waypoints()[2].name, "C");

    // Unusable positions give -1 and use up no number: E below still gets 4.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [latitude, longitude] :
         {std::pair{nan, 0.0}, {91.0, 0.0}, {0.0, 180.5}, {0.0, INFINITY}})
        EXPECT_EQ(store.create({0, "bad", latitude, longitude, 0, "", 0}), -1);
    EXPECT_EQ(store.waypoints().size(), 3u);
    // 180 is accepted but stored as -180, the same meridian, whereas 180.5 above is refused.
    EXPECT_EQ(store.create({0, "E", 0, 180, 0, "", 0}), 4);
    EXPECT_EQ(store.waypoints()[3].longitude, -180);
    // Replacing under another spelling keeps the number and takes the new name.
    EXPECT_EQ(store.create({0, "c", 6, 6, 0, "", 0}), 3);
    EXPECT_EQ(store.waypoints()[2].name, "c");
    EXPECT_EQ(store.size(), 4u);
}

TEST(GpxTest, FreedNumbersAreTakenLowestFirst)
{
    WaypointStore store;
    for (const char* name : {"A", "B", "C", "D", "E"})
        store.create({0, name, 1, 1, 0, "", 0});
    // 4 is freed before 2, yet F gets 2: the lowest free number counts, not the order of removal.
    // H gets 6 because 1 to 5 are taken again.
    EXPECT_NE(store.remove("d"), nullptr);
    EXPECT_NE(store.remove("B"), nullptr);
    EXPECT_EQ(store.remove("B"), nullptr);
    EXPECT_EQ(store.create({0, "F", 1, 1, 0, "", 0}), 2);
    EXPECT_EQ(store.create({0, "G", 1, 1, 0, "", 0}), 4);
    EXPECT_EQ(store.create({0, "H", 1, 1, 0, "", 0}), 6);
    std::vector<WaypointStore::Element> elements;
    // Elements come in number order, so index 1 holds number 2 and index 5 holds number 6.
    store.appendElements(elements);
    ASSERT_EQ(elements.size(), 6u);
    EXPECT_NE(elements[1]->find("<name>F</name>"), std::string::npos);
    EXPECT_NE(elements[5]->find("<name>H</name>"), std::string::npos);
}

// Accepts an optional minus, digits and at most one point; the letters of "1e-09", "nan" or "inf"
// make it fail, as does an empty text.
bool isFixedDecimal(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    const auto point = text.find('.');
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos &&
           (point == std::string_view::npos || text.find('.', point + 1) == std::string_view::npos);
}

// Every number the bridge writes is in fixed notation, the shortest such text otherwise.
TEST(GpxTest, NumbersAreWrittenWithoutExponent)
{
    struct Case {
        double latitude, longitude, altitudeFeet;
        const char* lat;
        const char* lon;
        const char* ele;  // null: too long to spell out here
    };
    // Altitudes go in as feet and come out as metres: 1250 * 0.3048 = 381. Elevation is rounded
    // more coarsely than coordinates, so 0.001 ft gives "0" while a longitude of 1e-9 keeps its
    // nine decimals. A tiny negative value must give "0", not "-0".
    const Case cases[] = {
        {0.0005, -0.0001, 0, "0.0005", "-0.0001", "0"},
        {89.9999999, -179.9999999, 100000 / 0.3048, "89.9999999", "-179.9999999", "100000"},
        {-89.9999999, 179.9999999, -1 / 0.3048, "-89.9999999", "179.9999999", "-1"},
        {1e-12, -1e-300, 0.001, "0", "0", "0"},
        {12.5, 1e-9, 1e300, "12.5", "0.000000001", nullptr},
        {-33.8688, 151.2093, 1250, "-33.8688", "151.2093", "381"},
    };
    for (const Case& c : cases) {
        const std::string xml =
            waypointXml({1, "N", c.latitude, c.longitude, c.altitudeFeet, "", 0});
        const std::string lat = between(xml, "lat=\"", "\"");
        const std::string lon = between(xml, "lon=\"", "\"");
        const std::string ele = between(xml, "<ele>", "</ele>");
        EXPECT_EQ(lat, c.lat) << xml;
        EXPECT_EQ(lon, c.lon) << xml;
        if (c.ele != nullptr) {
            EXPECT_EQ(ele, c.ele) << xml;
        }
        // This also covers the row without an expected elevation: a missing <ele> would arrive
        // here as an empty text and fail.
        for (const std::string& text : {lat, lon, ele})
            EXPECT_TRUE(isFixedDecimal(text)) << text;
    }
}

}  // namespace
