/*
 * Checks how text arriving in arbitrary pieces is cut into lines. A cutter gets the pieces in
 * order, passes finished lines to a callback and holds the unfinished rest, which pending() shows.
 * Short lines are discarded silently, while lines over a set length are dropped and counted. The
 * first suite covers line ends and short lines, the second a small length limit, and the last test
 * the default limit under a very long stream.
 */
#include "links/TncLineCutter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The pieces go to one cutter in turn; lines lists what the callback must receive, and pending
// what must be left over afterwards.
struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
    std::string pending;
};

// Lines of up to ten characters are discarded, which also disposes of the empty line between the
// two characters of a CR LF pair. The byte case passes its lengths, 16 with the terminator and 15
// without, because its text holds a zero byte that would otherwise end the string early.
const Case cases[] = {
    {"CarriageReturn", {"N0CALL>APRS:>hi\r"}, {"N0CALL>APRS:>hi"}, ""},
    {"LineFeed", {"N0CALL>APRS:>hi\n"}, {"N0CALL>APRS:>hi"}, ""},
    {"CrLf", {"N0CALL>APRS:>hi\r\n"}, {"N0CALL>APRS:>hi"}, ""},
    {"LfCr", {"N0CALL>APRS:>hi\n\r"}, {"N0CALL>APRS:>hi"}, ""},
    {"TenCharactersDiscarded", {"0123456789\r"}, {}, ""},
    {"ElevenCharactersKept", {"0123456789A\r"}, {"0123456789A"}, ""},
    {"PromptsAndEchoesDiscarded", {"cmd:\r\n", "cmd:\r", "MONITOR ON\r", "\r\n\r\n"}, {}, ""},
    {"SplitOverPieces", {"N0CA", "LL>AP", "RS:>spl", "it", "\r"}, {"N0CALL>APRS:>split"}, ""},
    {"TerminatorInOwnPiece",
     {"N0CALL>APRS:>a", "\r", "\n", "W1AW>APRS:>b\n"},
     {"N0CALL>APRS:>a", "W1AW>APRS:>b"},
     ""},
    {"SeveralInOnePieceInOrder",
     {"cmd:\rN0CALL>APRS:>1\r\nW1AW>APRS:>2\nK1ABC>APRS:>3\rtail"},
     {"N0CALL>APRS:>1", "W1AW>APRS:>2", "K1ABC>APRS:>3"},
     "tail"},
    {"UnfinishedLineKept", {"N0CALL>APRS:>unfinis"}, {}, "N0CALL>APRS:>unfinis"},
    {"HighAndControlBytesKept",
     {std::string("A\x1c\x7f\xc3\xa9\tBCDEFGH\0I\r", 16)},
     {std::string("A\x1c\x7f\xc3\xa9\tBCDEFGH\0I", 15)},
     ""},
};

class TncLineCutterTest : public testing::TestWithParam<Case> { };

TEST_P(TncLineCutterTest, CutsLines)
{
    TncLineCutter cutter;
    std::vector<std::string> lines;
    for (const auto& piece : GetParam().pieces)
        cutter.append(piece, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(cutter.pending(), GetParam().pending);
}

INSTANTIATE_TEST_SUITE_P(Inputs, TncLineCutterTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Adds the expected number of lines dropped for their length; discarded short lines do not count
// there.
struct BoundCase {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
    std::string pending;
    std::uint64_t overlong;
};

// With the longest line set to 20 characters.
const BoundCase boundCases[] = {
    {"LongestKept", {"N0CALL>APRS:>abcdefg\r"}, {"N0CALL>APRS:>abcdefg"}, "", 0},
    {"OneMoreDropped", {"N0CALL>APRS:>abcdefgh\rW1AW>APRS:>short\r"}, {"W1AW>APRS:>short"}, "", 1},
    {"GrowsOverTheLimitAcrossPieces",
     {"N0CALL>APRS:", ">abcdefgh", "ij\n", "W1AW>APRS:>next\n"},
     {"W1AW>APRS:>next"},
     "",
     1},
    {"UnfinishedOverLongIsNotKept", {"N0CALL>APRS:>abcdefghijklmnop", "qrstuvwxyz"}, {}, "", 1},
    {"DroppingEndsAtTheNextTerminator",
     {"N0CALL>APRS:>abcdefghijklmnop", "qrs\rW1AW>APR", "S:>ok\r"},
     {"W1AW>APRS:>ok"},
     "",
     1},
    {"EachOverLongLineCountedOnce",
     {std::string(50, 'x') + "\r" + std::string(30, 'y'), "\n"},
     {},
     "",
     2},
    {"UnfinishedAtTheLimitKept", {"N0CALL>APRS:>abcdefg"}, {}, "N0CALL>APRS:>abcdefg", 0},
};

class TncLineCutterBoundTest : public testing::TestWithParam<BoundCase> { };

TEST_P(TncLineCutterBoundTest, DropsLinesOverTheLongest)
{
    // The prefix "N0CALL>APRS:>" takes 13 characters, so seven more reach the limit of 20 and are
    // kept, and an eighth gets the line dropped.
    TncLineCutter cutter(20);
    std::vector<std::string> lines;
    for (const auto& piece : GetParam().pieces) {
        cutter.append(piece, [&](const std::string& line) { lines.push_back(line); });
        // Checked after every piece, so the limit must hold in the middle of a line too, not just
        // once a terminator has come.
        EXPECT_LE(cutter.pending().size(), 20u);
    }
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(cutter.pending(), GetParam().pending);
    // An over-long line counts as soon as it passes the limit, even if its end never arrives.
    EXPECT_EQ(cutter.overlongLines(), GetParam().overlong);
}

INSTANTIATE_TEST_SUITE_P(Inputs, TncLineCutterBoundTest, testing::ValuesIn(boundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A port that never sees a line end (wrong speed, a TNC in a binary mode) once made the
// kept text grow without end.
TEST(TncLineCutterLongTest, EndlessLineKeepsAtMostTheLongestLine)
{
    TncLineCutter cutter;
    std::vector<std::string> lines;
    const auto collect = [&](const std::string& line) { lines.push_back(line); };
    const std::string piece(1000, 'x');
    for (int i = 0; i < 20000; ++i) {
        cutter.append(piece, collect);
        ASSERT_LE(cutter.pending().size(), TncLineCutter::defaultLongestLine);
    }
    // The leading terminator ends the dropped line without a callback; the text after it is a
    // normal line again.
    cutter.append("\rN0CALL>APRS:>after\r", collect);
    EXPECT_EQ(lines, std::vector<std::string>{"N0CALL>APRS:>after"});
    EXPECT_EQ(cutter.overlongLines(), 1u);
    EXPECT_EQ(cutter.pending(), "");

    // A packet with a long comment, up to the limit, still comes through whole.
    const std::string longest =
        "N0CALL>APRS:>" + std::string(TncLineCutter::defaultLongestLine - 13, 'c');
    // The pieces are fed 1000 characters at a time; substr shortens the last one to what is left.
    for (std::size_t at = 0; at < longest.size(); at += 1000)
        cutter.append(std::string_view(longest).substr(at, 1000), collect);
    cutter.append("\n", collect);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], longest);
    // Still 1 from the endless line: a length equal to the limit is not over it.
    EXPECT_EQ(cutter.overlongLines(), 1u);
}

}  // namespace
