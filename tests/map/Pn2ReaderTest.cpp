/*
 * Builds small PN2 files byte by byte and checks what readPn2 makes of them, then reads the map
 * files installed on the system. The helpers nest: bigEndian writes the numbers, node joins them
 * into one node, and smallFile joins nodes into a file that serves as good input and, cut short or
 * extended, as faulty input. The later tests depend on the installed files. They check that the
 * reader uses up each file, that the coastline has its expected extent, and that BaseMap turns
 * shapes into features that lie within their bounds.
 */
#include "map/Pn2Reader.h"
#include "map/BaseMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

const std::string folder = BaseMap::debianFolder;

// Writes the low bytes of the value, highest first, and drops whatever lies above them:
// bigEndian(7, 4) gives 00 00 00 07.
std::string bigEndian(std::uint64_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A node in 1/120 degree with relative steps.
std::string node(int latitude, int longitude, std::initializer_list<std::pair<int, int>> steps = {})
{
    // Negative numbers go in as 16-bit two's complement: -8646 becomes 56890, the bytes DE 3A. The
    // step count takes two more bytes, so a node without steps is six bytes long.
    std::string out = bigEndian(std::uint16_t(latitude), 2) +
                      bigEndian(std::uint16_t(longitude), 2) + bigEndian(steps.size(), 2);
    // A step is one signed byte per axis, so it must lie within -128 to 127 to survive the cast.
    for (const auto& [dLatitude, dLongitude] : steps)
        out += std::string{static_cast<char>(dLatitude), static_cast<char>(dLongitude)};
    return out;
}

// Two shapes: a line of three points, then a two-part record with a ring and an inner ring.
std::string smallFile(bool withColour)
{
    // Braces around a number make a string of that one byte, here 2 for the version;
    // std::string{0} below is likewise a single zero byte. The count of 3 is the line plus the two
    // parts, not the two outer records.
    std::string file = std::string{2} + bigEndian(3, 4) + std::string{char(withColour)};
    file += std::string{0} + bigEndian(7, 4) + (withColour ? std::string{5} : "") +
            bigEndian(1, 4) + node(6000, -8646, {{1, 2}, {-3, 4}});
    // The outer record gives its number of parts, 2, where the line gives a node count. The parts
    // carry no colour byte of their own, even in a file with colours.
    file += std::string{4} + bigEndian(8, 4) + (withColour ? std::string{6} : "") + std::string{2};
    file += std::string{2} + bigEndian(8, 4) + bigEndian(2, 4) + node(120, 240) + node(-120, -240);
    file += std::string{3} + bigEndian(8, 4) + bigEndian(1, 4) + node(10, 20);
    return file;
}

TEST(Pn2Reader, ReadsLinesAndMultiPartRecords)
{
    for (bool withColour : {false, true}) {
        const std::string bytes = smallFile(withColour);
        const Pn2File file = readPn2(bytes);
        ASSERT_TRUE(file.ok()) << file.error;
        EXPECT_EQ(file.bytesRead, bytes.size());
        ASSERT_EQ(file.shapes.size(), 3u);
        const Pn2Shape& line = file.shapes[0];
        EXPECT_EQ(line.kind, Pn2ShapeKind::Line);
        EXPECT_EQ(line.featureId, 7u);
        ASSERT_EQ(line.points.size(), 3u);
        EXPECT_DOUBLE_EQ(line.points[0].latitude, 50);
        EXPECT_DOUBLE_EQ(line.points[0].longitude, -72.05);
        // Steps are relative to their absolute node, not to the step before.
        EXPECT_DOUBLE_EQ(line.points[2].latitude, 5997.0 / 120);
        // -8646 + 4 gives -8642; adding up both steps would give -8640.
        EXPECT_DOUBLE_EQ(line.points[2].longitude, -8642.0 / 120);
        EXPECT_EQ(file.shapes[1].kind, Pn2ShapeKind::Outer);
        EXPECT_EQ(file.shapes[1].points.size(), 2u);
        EXPECT_EQ(file.shapes[2].kind, Pn2ShapeKind::Inner);
        // Three points in the line, two in the outer ring and one in the inner ring.
        EXPECT_EQ(file.pointCount(), 6u);
    }
}

TEST(Pn2Reader, StopsAtEveryFaultWithoutCrashing)
{
    const std::string good = smallFile(false);
    // Every cut of the file: a fault, never a read past the end.
    for (std::size_t length = 0; length < good.size(); ++length) {
        // Even a cut right after the line record, at 25 bytes, must fail, because the header still
        // promises three shapes.
        const Pn2File file = readPn2(std::string_view(good).substr(0, length));
        EXPECT_FALSE(file.ok()) << length;
        EXPECT_LE(file.bytesRead, length);
    }
    struct Case {
        std::string bytes;
        std::string error;
    };
    // The node in the last case has latitude 11000 / 120, about 91.7 degrees, which is past the
    // pole.
    const Case cases[] = {
        {std::string{1} + bigEndian(0, 4) + std::string{0}, "version 1 is not supported"},
        {good + "x", "1 bytes after the last record"},
        // A node count far beyond the file's size is refused before anything is reserved.
        {std::string{2} + bigEndian(1, 4) + std::string{0} + std::string{0} + bigEndian(1, 4) +
             bigEndian(0xFFFFFFFF, 4),
         "the node count 4294967295 exceeds the file"},
        {std::string{2} + bigEndian(1, 4) + std::string{0} + std::string{9} + bigEndian(1, 4) +
             bigEndian(1, 4) + node(0, 0),
         "unknown flag 9"},
        {std::string{2} + bigEndian(1, 4) + std::string{0} + std::string{0} + bigEndian(1, 4) +
             bigEndian(1, 4) + node(11000, 0),
         "a node lies outside the world"},
    };
    for (const Case& c : cases) {
        const Pn2File file = readPn2(c.bytes);
        // Searching inside the error lets the message say more than the text given in the case.
        EXPECT_NE(file.error.find(c.error), std::string::npos) << file.error;
    }
}

TEST(Pn2Reader, ReadsEveryInstalledNaturalEarthFileToItsLastByte)
{
    // Ends the test when the folder is absent, since the directory iterator below would throw.
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "scripts/setup installs marble-qt-data";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".pn2")
            continue;
        ++files;
        const Pn2File file = readPn2File(entry.path().string());
        EXPECT_TRUE(file.ok()) << entry.path() << ": " << file.error;
        EXPECT_EQ(file.bytesRead, std::filesystem::file_size(entry.path())) << entry.path();
        EXPECT_FALSE(file.shapes.empty()) << entry.path();
    }
    // Without this count a folder with no .pn2 files would pass. It also ties the test to a
    // package that installs exactly this many.
    EXPECT_EQ(files, 16);
}

TEST(Pn2Reader, CoastlineHasItsKnownPointsAndExtent)
{
    const Pn2File coast = readPn2File(folder + "/ne_50m_coastline.pn2");
    ASSERT_TRUE(coast.ok()) << coast.error;
    EXPECT_EQ(coast.pointCount(), 60416u);
    EXPECT_EQ(coast.shapes.size(), 1429u);
    // Each bound starts at the opposite extreme, so the first points read replace it.
    double south = 90, north = -90, west = 180, east = -180;
    for (const Pn2Shape& shape : coast.shapes)
        for (const Pn2Point& p : shape.points) {
            south = std::min(south, p.latitude);
            north = std::max(north, p.latitude);
            west = std::min(west, p.longitude);
            east = std::max(east, p.longitude);
        }
    EXPECT_DOUBLE_EQ(south, -10222.0 / 120);  // -85.1833: Antarctica's ice front
    EXPECT_DOUBLE_EQ(north, 10031.0 / 120);   // 83.5917: the north of Greenland
    EXPECT_DOUBLE_EQ(west, -180);
    EXPECT_DOUBLE_EQ(east, 180);
}

TEST(BaseMap, LoadsTheLayersOrSaysWhatIsMissing)
{
    // A folder that does not exist gives a map without land and with a message to show, not an
    // exception.
    const BaseMap missing = BaseMap::load("/nonexistent/naturalearth");
    EXPECT_FALSE(missing.hasLand());
    EXPECT_EQ(missing.problem(), "No offline map: the Natural Earth files are not in "
                                 "/nonexistent/naturalearth (install the package marble-qt-data)");
    const BaseMap map = BaseMap::load(folder);
    EXPECT_EQ(map.problem(), "");
    EXPECT_TRUE(map.hasLand());
    for (std::size_t i = 0; i < baseLayerCount; ++i)
        EXPECT_FALSE(map.layer(static_cast<BaseLayer>(i)).empty()) << i;
    // Holes join the area before them: fewer land features than shapes.
    EXPECT_EQ(map.layer(BaseLayer::Land).size(), 1420u);
    // ASSERT ends the test at the first point outside its bounds, where EXPECT would report each
    // one.
    for (const BaseFeature& feature : map.layer(BaseLayer::Land))
        for (const auto& part : feature.parts)
            for (const webMercator::UnitPoint& p : part)
                ASSERT_TRUE(feature.bounds.contains(p));
}

}  // namespace
