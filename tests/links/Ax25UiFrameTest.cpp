/*
 * Converts raw AX.25 frames to monitor lines and checks the reason given for each frame that is
 * refused. The table drives ax25UiFrameToLine directly, with small helpers that damage a
 * well-formed frame in one place. The KissStream tests then run the same kinds of frame through
 * the whole path, from KISS bytes to deframed data to line, and check the counts of what was
 * dropped on the way.
 */
#include "links/Ax25UiFrame.h"
#include "links/KissStream.h"

#include "support/KissTestFrames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// An entry whose line is std::nullopt must be refused and names its reason; an accepted one leaves
// rejection at None.
struct Case {
    const char* name;
    std::string frame;
    std::optional<std::string> line;
    Ax25Rejection rejection = Ax25Rejection::None;
};

// N0CALL-9>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W>088/036/A=001234 as Dire Wolf 1.6 sent it.
const std::string direWolfFrame = "\x82\xa0\xa4\xa6\x40\x40\xe0"
                                  "\x9c\x60\x86\x82\x98\x98\xf2"
                                  "\xae\x92\x88\x8a\x62\x40\x62"
                                  "\xae\x92\x88\x8a\x64\x40\x63"
                                  "\x03\xf0!4903.50N/07201.75W>088/036/A=001234"s;

// Used with lengths taken from direWolfFrame, whose four addresses fill bytes 0 to 27. Cutting it
// to 17 bytes ends it inside the third address.
std::string cutShort(std::string frame, std::size_t size)
{
    frame.resize(size);
    return frame;
}

// The last address without its extension bit: the address field runs on into the control byte.
std::string withoutExtensionBit(std::string frame, std::size_t lastAddress)
{
    // An address takes seven bytes, and bit 0 of the seventh marks the end of the address field.
    // lastAddress counts from zero, so 1 picks byte 13, the last byte of the source address.
    frame[lastAddress * 7 + 6] = static_cast<char>(frame[lastAddress * 7 + 6] & ~0x01);
    return frame;
}

// The position must lie inside the frame, as operator[] does not check it. Byte 8 is the second
// character of the source call: the 0 of N0CALL is sent shifted left as 0x60, and writing 0x61
// sets the extension bit in the middle of the call.
std::string withByte(std::string frame, std::size_t at, char byte)
{
    frame[at] = byte;
    return frame;
}

// Must stay below direWolfFrame, which it copies: objects like these are initialized from top to
// bottom within a file. Control byte 0x13 is UI (0x03) with the poll bit 0x10 and still passes,
// while 0x00, 0x01 and 0x2F are other frame types. Of direWolfFrame, 28 bytes leave no control
// byte and 29 leave no PID. Eight digipeaters are the most that pass.
const Case cases[] = {
    {"DireWolfCapture", direWolfFrame,
     "N0CALL-9>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W>088/036/A=001234"},
    {"NoDigipeaters", ax25Frame({"APRS", "DL1ABC"}, "=5231.50N/01323.40E-"),
     "DL1ABC>APRS:=5231.50N/01323.40E-"},
    {"SsidZeroWrittenWithoutSuffix", ax25Frame({"APRS-0", "N0CALL-0", "WIDE2-0"}, ">x"),
     "N0CALL>APRS,WIDE2:>x"},
    {"SsidFifteen", ax25Frame({"APZ123-15", "N0CALL-15", "RELAY-15"}, ">x"),
     "N0CALL-15>APZ123-15,RELAY-15:>x"},
    {"StarAfterTheOnlyUsedDigipeater", ax25Frame({"APRS", "N0CALL", "DIGI1*", "WIDE2-1"}, ">x"),
     "N0CALL>APRS,DIGI1*,WIDE2-1:>x"},
    // Every used digipeater has H set; the star follows the last of them only.
    {"StarAfterTheLastUsedDigipeater",
     ax25Frame({"APRS", "N0CALL", "DIGI1*", "DIGI2*", "WIDE2-1"}, ">x"),
     "N0CALL>APRS,DIGI1,DIGI2*,WIDE2-1:>x"},
    {"EightDigipeaters",
     ax25Frame({"APRS", "N0CALL", "D1", "D2", "D3", "D4", "D5", "D6", "D7*", "D8"}, ">x"),
     "N0CALL>APRS,D1,D2,D3,D4,D5,D6,D7*,D8:>x"},
    {"CommandBitsIgnored", withByte(ax25Frame({"APRS", "N0CALL"}, ">x"), 13, '\xe1'),
     "N0CALL>APRS:>x"},
    {"PollBitSet", ax25Frame({"APRS", "N0CALL"}, ">x", 0x13), "N0CALL>APRS:>x"},
    {"EmptyInformation", ax25Frame({"APRS", "N0CALL"}, ""), "N0CALL>APRS:"},
    {"InformationBytesKept", ax25Frame({"APRS", "K1MIC"}, "'(\x1c\x7f\x1c\x1c\x1ck/\x00\r\n\xff"s),
     "K1MIC>APRS:'(\x1c\x7f\x1c\x1c\x1ck/\x00\r\n\xff"s},
    {"TrailingCrAndLfRemoved", ax25Frame({"APRS", "N0CALL"}, ">a\rb\r\n\r"s), "N0CALL>APRS:>a\rb"s},
    {"IFrameDropped", ax25Frame({"APRS", "N0CALL"}, ">x", 0x00), std::nullopt,
     Ax25Rejection::NotUi},
    {"SFrameDropped", ax25Frame({"APRS", "N0CALL"}, "", 0x01), std::nullopt, Ax25Rejection::NotUi},
    {"SabmDropped", ax25Frame({"APRS", "N0CALL"}, "", 0x2F), std::nullopt, Ax25Rejection::NotUi},
    {"NetRomPidDropped", ax25Frame({"APRS", "N0CALL"}, ">x", 0x03, 0xCF), std::nullopt,
     Ax25Rejection::NotNoLayer3},
    {"IpPidDropped", ax25Frame({"APRS", "N0CALL"}, ">x", 0x03, 0xCC), std::nullopt,
     Ax25Rejection::NotNoLayer3},
    {"AddressFieldCutShort", cutShort(direWolfFrame, 17), std::nullopt, Ax25Rejection::Malformed},
    {"NoExtensionBitBeforeTheEnd", withoutExtensionBit(ax25Frame({"APRS", "N0CALL"}, ""), 1),
     std::nullopt, Ax25Rejection::Malformed},
    {"NineDigipeaters",
     ax25Frame({"APRS", "N0CALL", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9"}, ">x"),
     std::nullopt, Ax25Rejection::Malformed},
    {"OnlyOneAddress", ax25Address("APRS", true) + "\x03\xf0>x"s, std::nullopt,
     Ax25Rejection::Malformed},
    {"NoControlByte", direWolfFrame.substr(0, 28), std::nullopt, Ax25Rejection::Malformed},
    {"NoPid", direWolfFrame.substr(0, 29), std::nullopt, Ax25Rejection::Malformed},
    {"BlankInsideACallsign", ax25Frame({"APRS", "N0 CAL"}, ">x"), std::nullopt,
     Ax25Rejection::Malformed},
    {"EmptyCallsign", ax25Frame({"APRS", ""}, ">x"), std::nullopt, Ax25Rejection::Malformed},
    {"PunctuationInACallsign", ax25Frame({"APRS", "N0:ALL"}, ">x"), std::nullopt,
     Ax25Rejection::Malformed},
    {"ExtensionBitInACharacter", withByte(ax25Frame({"APRS", "N0CALL"}, ">x"), 8, '\x61'),
     std::nullopt, Ax25Rejection::Malformed},
    {"Empty", "", std::nullopt, Ax25Rejection::Malformed},
};

class Ax25UiFrameTest : public testing::TestWithParam<Case> { };

TEST_P(Ax25UiFrameTest, ConvertsOrRejects)
{
    const Case& c = GetParam();
    // Starts at Malformed so that an accepted frame passes only if the converter itself sets None.
    Ax25Rejection rejection = Ax25Rejection::Malformed;
    EXPECT_EQ(ax25UiFrameToLine(c.frame, &rejection), c.line);
    EXPECT_EQ(rejection, c.rejection);
}

// The entry's name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Frames, Ax25UiFrameTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(KissStreamTest, HandsOnAprsFramesOfEveryPortAndCountsWhatItDrops)
{
    const std::string stream =
        "\r\ncmd:"s + kissFrame(direWolfFrame) + kissFrame("TNC:", 0x06) +
        kissFrame(ax25Frame({"APRS", "DL1ABC", "DIGI1*"}, "=5231.50N/01323.40E-\xC0\xDB"s), 0x10) +
        kissFrame(ax25Frame({"APRS", "N0CALL"}, ">x", 0x00)) +
        kissFrame(ax25Frame({"APRS", "N0CALL"}, ">x", 0x03, 0xCF)) +
        kissFrame(direWolfFrame.substr(0, 17)) + "\xC0\x00\xDB!\xC0"s +
        kissFrame(ax25Frame({"APRS", "W1AW"}, ">last"));
    const std::vector<std::string> expected{
        "N0CALL-9>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W>088/036/A=001234",
        "DL1ABC>APRS,DIGI1*:=5231.50N/01323.40E-\xC0\xDB", "W1AW>APRS:>last"};
    // Tries every split, including those inside an escape pair and between a FEND and the byte
    // after it.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        // A new stream for each cut, because both the half-read frame and the drop counts stay in
        // the object.
        KissStream kiss;
        std::vector<std::string> lines;
        const auto onLine = [&](const std::string& line) { lines.push_back(line); };
        kiss.feed(std::string_view(stream).substr(0, cut), onLine);
        kiss.feed(std::string_view(stream).substr(cut), onLine);
        EXPECT_EQ(lines, expected);
        // The counts add up to the five bad frames. The text ahead of the first FEND is not
        // counted, and a cut inside a bad frame must not count it twice.
        EXPECT_EQ(kiss.dropped(), (KissDropCounts{1, 2, 2}));
    }
}

// The tooltip of a KISS link's word in the status bar: frames over the bound apart from the
// rest it skips.
TEST(KissStreamTest, SaysWhatItDroppedWithTheOverlongFramesApart)
{
    KissStream kiss;
    kiss.feed(kissFrame(std::string(KissDeframer::defaultMaxFrameLength + 1, 'x')) +
                  kissFrame("TNC:", 0x06) + kissFrame(ax25Frame({"APRS", "N0CALL"}, ">x", 0x00)) +
                  kissFrame(ax25Frame({"APRS", "W1AW"}, ">kept")),
              [](const std::string&) {});
    EXPECT_EQ(kiss.droppedText(),
              "KISS frames over 65536 bytes dropped: 1; other frames skipped: 2");
}

}  // namespace
