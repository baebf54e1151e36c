/*
 * Checks how symbol pictures are read and how a station's symbol is chosen. SymbolSet parses text
 * into pictures 20 pixels wide, found by table and code, first from a short text made here and
 * then from the installed file. stationSymbolFrom turns the decoder's two strings into such a pair
 * plus an overlay, or into nothing, and genericSymbolFor derives a plain shape and colour from the
 * result.
 */
#include "map/SymbolSet.h"
#include "map/StationSymbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string rows(int count, const std::string& row)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += row + "\n";
    return out;
}

TEST(SymbolSet, ReadsPicturesByTableAndCode)
{
    const std::string text = "# comment\nTABLE /\n#\nAPRS >             l Car\n" +
                             rows(19, std::string(20, '.')) + "qmjk................\n" +
                             "#\nTABLE \\\nAPRS >  other\n" + rows(3, "####################") +
                             "#\nAPRS a short\n..q.................\n#\n";
    const SymbolSet set = SymbolSet::parse(text);
    EXPECT_EQ(set.size(), 3u);
    const SymbolPicture* car = set.find('/', '>');
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->argb[0], 0u);
    // Pixels are stored row by row, so 19 * 20 is the start of the twentieth row, the one that
    // begins with qmjk.
    EXPECT_EQ(car->argb[19 * 20 + 0], 0xFF000000u);
    EXPECT_EQ(car->argb[19 * 20 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(car->argb[19 * 20 + 2], 0xFFEE0000u);
    EXPECT_EQ(car->argb[19 * 20 + 3], 0xFF00CD00u);
    // Rows of '#' are yellow pixels, not comments; the "#" line after them ends the picture.
    const SymbolPicture* alternate = set.find('\\', '>');
    ASSERT_NE(alternate, nullptr);
    EXPECT_EQ(alternate->argb[2 * 20 + 19], 0xFFFFFF00u);
    // Rows that the text leaves out stay transparent.
    EXPECT_EQ(alternate->argb[3 * 20], 0u);
    const SymbolPicture* shortRows = set.find('\\', 'a');
    ASSERT_NE(shortRows, nullptr);
    EXPECT_EQ(shortRows->argb[2], 0xFF000000u);
    EXPECT_EQ(shortRows->argb[3], 0u);
    // The code a was read under table \, so table / does not have it.
    EXPECT_EQ(set.find('/', 'a'), nullptr);
}

TEST(SymbolSet, ReadsXastirsInstalledFile)
{
    const auto set = SymbolSet::readFile(SymbolSet::debianFile);
    ASSERT_TRUE(set) << "scripts/setup installs xastir-data";
    EXPECT_GT(set->size(), 180u);
    // The primary table's car: a picture with opaque pixels.
    const SymbolPicture* car = set->find('/', '>');
    ASSERT_NE(car, nullptr);
    int opaque = 0;
    // The top byte of a pixel is its alpha; 0xFF there means fully opaque.
    for (std::uint32_t pixel : car->argb)
        opaque += (pixel >> 24) == 0xFF ? 1 : 0;
    EXPECT_GT(opaque, 40);
    EXPECT_NE(set->find('#', 'A'), nullptr);  // an overlay character
    EXPECT_FALSE(SymbolSet::readFile("/nonexistent/symbols.dat"));
}

TEST(StationSymbol, ComesFromTheDecodersTableAndCode)
{
    struct Case {
        const char* table;
        const char* code;
        std::optional<StationSymbol> expected;
    };
    const Case cases[] = {
        {"/", ">", StationSymbol{'/', '>', 0}},
        {"\\", "j", StationSymbol{'\\', 'j', 0}},
        {"D", "&", StationSymbol{'\\', '&', 'D'}},
        {"3", "#", StationSymbol{'\\', '#', '3'}},
        {"", "0", std::nullopt},   // the decoder's reset values: no symbol
        {"a", ">", std::nullopt},  // lower case is no overlay
        {"/", " ", std::nullopt},
        {"/", "\x7f", std::nullopt},
        {"//", ">", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stationSymbolFrom(c.table, c.code), c.expected) << c.table << c.code;
}

TEST(StationSymbol, GenericDrawingByTableAndKind)
{
    const GenericSymbol car = genericSymbolFor({'/', '>', 0});
    EXPECT_EQ(car.shape, GenericSymbol::Shape::Circle);
    const GenericSymbol overlaid = genericSymbolFor({'\\', '>', 'D'});
    EXPECT_EQ(overlaid.shape, GenericSymbol::Shape::Diamond);
    EXPECT_EQ(overlaid.overlay, 'D');
    // The shape differs with the table while the colour follows the code, so both > symbols share
    // one colour.
    EXPECT_EQ(car.rgb, overlaid.rgb);
    EXPECT_NE(genericSymbolFor({'/', '_', 0}).rgb, car.rgb);
    EXPECT_NE(genericSymbolFor({'/', '#', 0}).rgb, car.rgb);
}

}  // namespace
