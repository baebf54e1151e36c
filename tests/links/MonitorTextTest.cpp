/*
 * Rewrites the monitor text of AGWPE and Dire Wolf into a single line of the form
 * source>destination,path:information. The table covers both engines' forms, information fields
 * that look like parts of a header, and texts that must be refused because the header is
 * incomplete or out of order. A further test builds the text from its parts to show that neither
 * the width of the port number nor the engine's ending changes the line.
 */
#include "links/MonitorText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace std::string_literals;

// std::nullopt stands for a text that must be refused, which differs from a line with an empty
// information field such as "N0CALL>APRS:". The unnamed namespace keeps this Case apart from the
// types of the same name in other test files.
struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> line;
};

// The s suffix keeps the NUL that ends the text and whatever follows it. " Via " counts only ahead
// of the flags, so a "Via" in the information stays data. Len= does not cut the field: the Mic-E
// entry says 12 and yields 13 bytes. In "To <UI" one blank would have to serve both as the end of
// " To " and as the start of the flags, so it is refused; with two blanks the destination is empty
// and the text is accepted.
const Case cases[] = {
    {"AgwpeWithDigipeaters",
     " 1:Fm N0CALL-9 To APRS Via WIDE1-1,WIDE2-1 <UI pid=F0 Len=20 >[12:00:00]\r!4903.50N/07201.75W>\r\r\0"s,
     "N0CALL-9>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W>"},
    {"AgwpeWithoutDigipeaters",
     " 1:Fm N0CALL To APRS <UI pid=F0 Len=20 >[12:00:00]\r!4903.50N/07201.75W>\r\r\0"s,
     "N0CALL>APRS:!4903.50N/07201.75W>"},
    {"DireWolfSingleCrKeepsLastByte",
     " 1:Fm K1ABC-7 To APRS Via WIDE2-1 <UI pid=F0 Len=11 PF=0 >[22:55:27]\r>Status text\r\0"s,
     "K1ABC-7>APRS,WIDE2-1:>Status text"},
    {"DireWolfFlagP", " 1:Fm K1ABC To APDW16 <UI pid=F0 Len=2 P=0 >[01:02:03]\r>x\r\0"s,
     "K1ABC>APDW16:>x"},
    {"ViaInInformationWithoutDigipeaters",
     " 1:Fm N0CALL To APRS <UI pid=F0 Len=24 >[12:00:00]\r>Mobile Via Route 66 now\r\r\0"s,
     "N0CALL>APRS:>Mobile Via Route 66 now"},
    {"ViaInInformationWithDigipeaters",
     " 1:Fm N0CALL To APRS Via WIDE1-1 <UI pid=F0 Len=16 >[12:00:00]\r>Going Via Home\r\0"s,
     "N0CALL>APRS,WIDE1-1:>Going Via Home"},
    {"AgwpeDigipeaterMarksKept",
     " 1:Fm N0CALL To APRS Via RELAY*,WIDE2-1 <UI pid=F0 Len=3 >[12:00:00]\r>ok\r\r\0"s,
     "N0CALL>APRS,RELAY*,WIDE2-1:>ok"},
    {"BracketsAndToInInformation",
     " 1:Fm N0CALL To APRS <UI pid=F0 Len=14 >[12:00:00]\r>a] <b To c]d\r\0"s,
     "N0CALL>APRS:>a] <b To c]d"},
    {"MicEAndHighBytesPassThrough",
     " 1:Fm N0CALL To T2SP0W <UI pid=F0 Len=12 >[12:00:00]\r`(_fn\x1c\x1f>/]\x7f\xc3\xa9\r\0"s,
     "N0CALL>T2SP0W:`(_fn\x1c\x1f>/]\x7f\xc3\xa9"s},
    // A field that ends in CR loses it, as on a KISS link, where no engine adds one.
    {"EveryTrailingCrAndLfRemoved",
     " 1:Fm N0CALL To APRS <UI pid=F0 Len=5 >[12:00:00]\r>abc\r\n\r\r\0"s, "N0CALL>APRS:>abc"s},
    {"CrInsideTheFieldKept", " 1:Fm N0CALL To APRS <UI pid=F0 Len=5 >[12:00:00]\r>a\rbc\r\0"s,
     "N0CALL>APRS:>a\rbc"s},
    {"EmptyInformation", " 1:Fm N0CALL To APRS <UI pid=F0 Len=0 >[12:00:00]\r\r\r\0"s,
     "N0CALL>APRS:"},
    {"NoCrAfterHeaderKeepsFirstByte", " 1:Fm N0CALL To APRS <UI pid=F0 Len=4 >[12:00:00]>abc\r\0"s,
     "N0CALL>APRS:>abc"},
    {"TextAfterNulIgnored",
     " 1:Fm N0CALL To APRS <UI pid=F0 Len=2 >[12:00:00]\r>a\r\0 1:Fm X To Y <UI >[1]\rZZ"s,
     "N0CALL>APRS:>a"},
    {"WithoutNulTerminator", " 1:Fm N0CALL To APRS <UI pid=F0 Len=2 >[12:00:00]\r>a\r"s,
     "N0CALL>APRS:>a"},
    {"NoTo", " 1:Fm N0CALL APRS <UI pid=F0 Len=2 >[12:00:00]\r>a\r\0"s, std::nullopt},
    {"NoFlags", " 1:Fm N0CALL To APRS UI pid=F0 Len=2 >[12:00:00]\r>a\r\0"s, std::nullopt},
    {"NoBracket", " 1:Fm N0CALL To APRS <UI pid=F0 Len=2 >[12:00:00\r>a\r\0"s, std::nullopt},
    {"CutShortInHeader", " 1:Fm N0CALL To APRS <UI pid=F0 Le"s, std::nullopt},
    {"BracketBeforeFlags", " 1:Fm N0]CALL To APRS <UI pid=F0 Len=2 >\r>a\r\0"s, std::nullopt},
    {"ToRunningIntoFlags",
     " 1:Fm N0CALL-9 To <PRS Via WIDE1-1 <UI pid=F0 Len=2 >[12:00:00]\r>a\r\0"s, std::nullopt},
    {"ToRunningIntoFlagsWithoutMore", " 1:Fm N0CALL To <UI >[1]\r>a"s, std::nullopt},
    {"EmptyDestination", " 1:Fm N0CALL To  <UI >[1]\r>a"s, "N0CALL>:>a"},
    {"ShorterThanPrefix", " 1:Fm"s, std::nullopt},
    {"Empty", ""s, std::nullopt},
    {"NulFirst", "\0 1:Fm N0CALL To APRS <UI >[12:00:00]\r>a\r"s, std::nullopt},
    {"NoFmPrefix", "N0CALL To APRS <UI pid=F0 Len=2 >[12:00:00]\r>a\r\0"s, std::nullopt},
    {"FmInInformationIsData", " 10:Fm N0CALL To APRS <UI pid=F0 Len=8 >[12:00:00]\r>x:Fm y \r\0"s,
     "N0CALL>APRS:>x:Fm y "},
};

class MonitorTextTest : public testing::TestWithParam<Case> { };

TEST_P(MonitorTextTest, RewritesToOneLine)
{
    // Compares optionals, so one check covers both the rewritten line and the refusal.
    EXPECT_EQ(monitorTextToLine(GetParam().text), GetParam().line);
}

// Engines print the radio port as " %d:Fm ", so the source call starts after a prefix of
// any width; AGWPE ends the text with two CRs, Dire Wolf with one and a PF flag.
TEST(MonitorTextPorts, SourceStartsAfterTheFmWhateverThePortWidth)
{
    // flags goes in just before the closing ">", and ending follows the information field.
    struct Form {
        const char* engine;
        const char* flags;
        const char* ending;
    };
    const Form forms[] = {{"AGWPE", "", "\r\r"}, {"Dire Wolf", "PF=0 ", "\r"}};
    // One, two and three digits: a source call read from a fixed offset would be right for port 1
    // and wrong for 10 and 255.
    for (const char* port : {"1", "10", "255"}) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(form.engine) + " port " + port);
            // The leading std::string makes the + chain work on strings. The final '\0' has to be
            // a char, as adding the literal "\0" would append nothing.
            const std::string text =
                " "s + port + ":Fm N0CALL-9 To APRS Via WIDE1-1,WIDE2-1 <UI pid=F0 Len=20 " +
                form.flags + ">[12:00:00]\r!4903.50N/07201.75W>" + form.ending + '\0';
            // All six combinations must give this same line, in which the port does not appear.
            EXPECT_EQ(monitorTextToLine(text),
                      "N0CALL-9>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W>");
        }
    }
}

// A new entry needs a name of its own here, since two tests of one suite can't share one.
INSTANTIATE_TEST_SUITE_P(Texts, MonitorTextTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
