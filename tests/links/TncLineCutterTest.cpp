#include "links/TncLineCutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
    std::string pending;
};

const Case cases[] = {
    {"CarriageReturn", {"N0CALL>APRS:>hi\r"}, {"N0CALL>APRS:>hi"}, ""},
    {"LineFeed", {"N0CALL>APRS:>hi\n"}, {"N0CALL>APRS:>hi"}, ""},
    {"CrLf", {"N0CALL>APRS:>hi\r\n"}, {"N0CALL>APRS:>hi"}, ""},
    {"LfCr", {"N0CALL>APRS:>hi\n\r"}, {"N0CALL>APRS:>hi"}, ""},
    {"TenCharactersDiscarded", {"0123456789\r"}, {}, ""},
    {"ElevenCharactersKept", {"0123456789A\r"}, {"0123456789A"}, ""},
    {"PromptsAndEchoesDiscarded", {"cmd:\r\n", "cmd:\r", "MONITOR ON\r", "\r\n\r\n"}, {}, ""},
    {"SplitOverPieces", {"N0CA", "LL>AP", "RS:>spl", "it", "\r"}, {"N0CALL>APRS:>split"}, ""},
    {"TerminatorInOwnPiece", {"N0CALL>APRS:>a", "\r", "\n", "W1AW>APRS:>b\n"},
     {"N0CALL>APRS:>a", "W1AW>APRS:>b"}, ""},
    {"SeveralInOnePieceInOrder", {"cmd:\rN0CALL>APRS:>1\r\nW1AW>APRS:>2\nK1ABC>APRS:>3\rtail"},
     {"N0CALL>APRS:>1", "W1AW>APRS:>2", "K1ABC>APRS:>3"}, "tail"},
    {"UnfinishedLineKept", {"N0CALL>APRS:>unfinis"}, {}, "N0CALL>APRS:>unfinis"},
    {"HighAndControlBytesKept", {std::string("A\x1c\x7f\xc3\xa9\tBCDEFGH\0I\r", 16)},
     {std::string("A\x1c\x7f\xc3\xa9\tBCDEFGH\0I", 15)}, ""},
};

class TncLineCutterTest : public testing::TestWithParam<Case> {};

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

TEST(TncLineCutterLongTest, LongUnterminatedInputIsScannedOnce)
{
    TncLineCutter cutter;
    int lines = 0;
    const std::string piece(1000, 'x');
    for (int i = 0; i < 20000; ++i)
        cutter.append(piece, [&](const std::string&) { ++lines; });
    cutter.append("\r", [&](const std::string& line) {
        ++lines;
        EXPECT_EQ(line.size(), 20000u * 1000u);
    });
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(cutter.pending(), "");
}

}  // namespace
