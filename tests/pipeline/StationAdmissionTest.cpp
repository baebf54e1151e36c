/*
 * Feeds raw packet lines through a PacketPipeline and checks which of them may make, move or
 * remove a row in the station table. A line has to pass the ignore list, the rule for valid names
 * and the rule that a station's own row is closed to other senders. The tests read the outcome
 * twice: from the table, by names() and victimCell(), and from the pipeline's counters, which tell
 * why a line was turned away. The order of the lines matters, because a row's earlier packets
 * decide who may write it later.
 */
#include "pipeline/PacketPipeline.h"

#include "base/LocaleTexts.h"
#include "pipeline/TableNames.h"
#include "support/FixedClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace StationColumn;

// The Line cell is compared with this whole text, so any later write to the row shows up, even one
// that leaves the position as it was.
const std::string victimHeard = "VICTIM>APRS:!4903.50N/07201.75W-";

class StationAdmissionTest : public testing::Test {
protected:
    std::vector<std::string> names() const { return tableNames(pipeline.table()); }
    // FindStationRow gives 0 for a name the table lacks, so this is for use while a VICTIM row
    // exists. The result refers to the table's own cell: copy it to keep a value across further
    // lines.
    const std::string& victimCell(int column) const
    {
        return pipeline.table().cell(pipeline.table().FindStationRow("VICTIM"), column);
    }

    EnglishUsLocaleTexts locale;
    FixedClock clock;
    // Declared after locale and clock because it is constructed from them, and members are
    // initialised in the order of their declaration.
    PacketPipeline pipeline{clock, locale, 300};
};

TEST_F(StationAdmissionTest, TheIgnoreListSeesTheSenderBehindLeadingBytesAndThirdPartyHeaders)
{
    // Set once, before the loop: the list has to outlast the clear() ahead of each case.
    pipeline.setIgnored(StationPatterns("EVIL"));
    struct Case {
        const char* line;
        const char* placed;  // the row the line writes, empty when none
    };
    // Bytes such as \x01 stand in a literal of their own because a hex escape takes in every hex
    // digit that follows: written together, \x01EVIL would be read as \x01E and then VIL.
    const Case cases[] = {
        {"\x01"
         "EVIL>APRS:!4903.50N/07201.75W-",
         ""},
        {"\xEF\xBB\xBF"
         "EVIL>APRS:!4903.50N/07201.75W-",
         ""},
        // A blank is kept in front of the name, and a name with a blank is no station.
        {" EVIL>APRS:!4903.50N/07201.75W-", ""},
        // EVIL relays, after a leading byte: it wants nothing of its own shown.
        {"\x01"
         "EVIL>APRS:}VICTIM>APRS,TCPIP,EVIL*:!4903.50N/07201.75W-",
         ""},
        {"IGATE>APRS:}EVIL>APRS,TCPIP,IGATE*:!4903.50N/07201.75W-", ""},
        {"IGATE>APRS:}K1ABC>APRS,TCPIP,IGATE*:;EVIL     *092345z4903.50N/07201.75W>", ""},
        // Neither sender nor name ignored: the station is placed.
        {"IGATE>APRS:}VICTIM>APRS,TCPIP,IGATE*:!4903.50N/07201.75W-", "VICTIM"},
        {"\x01"
         "K1ABC>APRS:!4903.50N/07201.75W-",
         "K1ABC"},
    };
    for (const Case& c : cases) {
        // Empties the table so that a case sees only its own row. The counters run on through
        // clear(), which is why the totals after the loop cover all eight cases.
        pipeline.clear();
        pipeline.Processline(c.line, "APRS-IS");
        // An empty placed string begins with the terminating zero, so the expected list is empty
        // too, rather than a list holding one empty name.
        const std::vector<std::string> expected =
            *c.placed ? std::vector<std::string>{c.placed} : std::vector<std::string>{};
        EXPECT_EQ(names(), expected) << c.line;
    }
    // Counted as ignored: all but the blank in front of the name, which is no name at all.
    EXPECT_EQ(pipeline.ignoredPackets(), 5u);
    // The line with the blank counts here and not as ignored, although EVIL follows the blank.
    EXPECT_EQ(pipeline.skippedLines("APRS-IS").invalidName, 1u);
}

TEST_F(StationAdmissionTest, IgnoringAStationRemovesRowsItSentThroughAnIgate)
{
    // Two rows that trace back to EVIL in different ways: the first bears its name but came
    // through IGATE, the second bears the name LURE and has EVIL only as its sender.
    pipeline.Processline("IGATE>APRS:}EVIL>APRS,TCPIP,IGATE*:!4903.50N/07201.75W-", "APRS-IS");
    pipeline.Processline("\x01"
                         "EVIL>APRS:;LURE     *092345z4903.50N/07201.75W>",
                         "AGWPE");
    pipeline.Processline(victimHeard, "AGWPE");
    ASSERT_EQ(names(), (std::vector<std::string>{"EVIL", "LURE", "VICTIM"}));

    // A new list also works on rows already in the table. LURE does not match the pattern, so it
    // can leave only because of who sent it.
    pipeline.setIgnored(StationPatterns("EVIL"));

    EXPECT_EQ(names(), std::vector<std::string>{"VICTIM"});
}

TEST_F(StationAdmissionTest, OnlyAStationItselfMovesTheRowItsOwnPacketsMade)
{
    pipeline.Processline(victimHeard, "AGWPE");
    ASSERT_EQ(names(), std::vector<std::string>{"VICTIM"});
    // A copy, since victimCell returns a reference: comparing the cell with itself later would
    // hide a move.
    const std::string latitude = victimCell(Latitude);

    // Of these eight lines three carry a valid object name and a valid sender, and are kept off
    // the row: the plain one, the lower case one and the one through IGATE. The other five fail as
    // names, among them the object name with blanks in front. That gives the 3 and 5 counted
    // below.
    const char* const attacks[] = {
        "EVIL>APRS:;VICTIM   *092345z5000.00N/00800.00E>",
        "EVIL>APRS:;victim   *092345z5000.00N/00800.00E>",
        "EVIL>APRS:;   VICTIM*092345z5000.00N/00800.00E>",
        "IGATE>APRS:}EVIL>APRS,TCPIP,IGATE*:;VICTIM   *092345z5000.00N/00800.00E>",
        // Look-alike names: a blank at the end, DEL, and none.
        "VICTIM >APRS:!5000.00N/00800.00E-",
        "VICTIM\x7F>APRS:!5000.00N/00800.00E-",
        ">APRS:!5000.00N/00800.00E-",
        ">APRS:;VICTIM   *092345z5000.00N/00800.00E>",
    };
    const auto victimUnmoved = [&](const char* line) {
        pipeline.Processline(line, "AGWPE");
        EXPECT_EQ(names(), std::vector<std::string>{"VICTIM"}) << line;
        EXPECT_EQ(victimCell(Latitude), latitude) << line;
        EXPECT_EQ(victimCell(Line), victimHeard) << line;
    };
    for (const char* line : attacks)
        victimUnmoved(line);
    const SkippedLines skipped = pipeline.skippedLines("AGWPE");
    EXPECT_EQ(skipped.ownRowOfAnother, 3u);
    EXPECT_EQ(skipped.invalidName, 5u);
    // Counted under the name of the row, in either case of letters, and not under the sender, so
    // EVIL has 0.
    EXPECT_EQ(pipeline.keptOffRow("victim"), 3u);
    EXPECT_EQ(pipeline.keptOffRow("EVIL"), 0u);
    // An item is kept off the row as an object is, and so is a kill of either.
    victimUnmoved("EVIL>APRS:)VICTIM!5000.00N/00800.00E>");
    // In an object an underscore in place of the asterisk after the nine-character name means a
    // kill. For an item it takes the place of the exclamation mark.
    victimUnmoved("EVIL>APRS:;VICTIM   _092345z5000.00N/00800.00E>");
    victimUnmoved("EVIL>APRS:)VICTIM_5000.00N/00800.00E>");
    EXPECT_EQ(pipeline.skippedLines("AGWPE").ownRowOfAnother, 6u);
    EXPECT_EQ(pipeline.keptOffRow("VICTIM"), 6u);
    // Its own packets still move it, also its own object under its own name.
    pipeline.Processline("VICTIM>APRS:!5000.00N/00800.00E-", "AGWPE");
    // 5000.00N is 50 degrees and 0 minutes, so the cell reads 50 without decimals.
    EXPECT_EQ(victimCell(Latitude), "50");
    pipeline.Processline("VICTIM>APRS:;VICTIM   *092345z5100.00N/00800.00E>", "AGWPE");
    EXPECT_EQ(victimCell(Latitude), "51");
    // VICTIM's own object wrote the row last, yet the row stays closed to the same object from
    // another sender: 51 remains, not 52.
    pipeline.Processline("EVIL>APRS:;VICTIM   *092345z5200.00N/00800.00E>", "AGWPE");
    EXPECT_EQ(victimCell(Latitude), "51");
}

TEST_F(StationAdmissionTest, AnObjectRowIsSharedUntilTheStationOfItsNameSpeaksForItself)
{
    // No packet from VICTIM itself has been heard yet, so two senders may write the row in turn
    // and the later one wins: 50, then 51.
    pipeline.Processline("K1ABC>APRS:;VICTIM   *092345z5000.00N/00800.00E>", "AGWPE");
    pipeline.Processline("W2XYZ>APRS:;VICTIM   *092345z5100.00N/00800.00E>", "AGWPE");
    EXPECT_EQ(victimCell(Latitude), "51");

    pipeline.Processline(victimHeard, "AGWPE");
    // K1ABC made this row, but that gives it no claim once VICTIM has been heard: its object is
    // now refused.
    pipeline.Processline("K1ABC>APRS:;VICTIM   *092345z5000.00N/00800.00E>", "AGWPE");

    EXPECT_EQ(victimCell(Line), victimHeard);
    EXPECT_EQ(pipeline.skippedLines("AGWPE").ownRowOfAnother, 1u);
    // Skipped lines are counted by data source, and all the lines here came from AGWPE.
    EXPECT_EQ(pipeline.skippedLines("TNC").ownRowOfAnother, 0u);
}

TEST_F(StationAdmissionTest, AnObjectIsKilledByAnyoneButAnIgnoredStation)
{
    pipeline.setIgnored(StationPatterns("EVIL"));
    pipeline.Processline("K1ABC>APRS:;LIGHT    *092345z4903.50N/07201.75W>", "AGWPE");
    // An item's name may have a blank inside it, unlike the sender names with a blank at either
    // end in the tests above.
    pipeline.Processline("W2XYZ>APRS:)AID #2!4903.50N/07201.75WA", "AGWPE");
    ASSERT_EQ(names(), (std::vector<std::string>{"LIGHT", "AID #2"}));

    // Both kills come from EVIL, one directly and one through IGATE. They count as ignored, and
    // the rows stay.
    pipeline.Processline("EVIL>APRS:;LIGHT    _092345z4903.50N/07201.75W>", "AGWPE");
    pipeline.Processline("IGATE>APRS:}EVIL>APRS,TCPIP,IGATE*:)AID #2_4903.50N/07201.75WA", "AGWPE");
    EXPECT_EQ(names(), (std::vector<std::string>{"LIGHT", "AID #2"}));
    EXPECT_EQ(pipeline.ignoredPackets(), 2u);

    // Not the sender that placed LIGHT, which was K1ABC: an object without a station of its own
    // name can be killed by others.
    pipeline.Processline("W2XYZ>APRS:;LIGHT    _092345z4903.50N/07201.75W>", "AGWPE");
    EXPECT_EQ(names(), std::vector<std::string>{"AID #2"});
}

TEST_F(StationAdmissionTest, NamesLongerThanAprsAllowsPlaceNoStation)
{
    struct Case {
        std::string line;
        bool placed;
    };
    // The limit is nine characters including the suffix: N0CALL-15 has nine and passes, N0CALL-150
    // has ten and does not. It holds for the sender, for the station inside a third-party packet,
    // for the igate and for the sender of an object.
    const Case cases[] = {
        {"N0CALL-15>APRS:!4903.50N/07201.75W-", true},
        {"N0CALL-150>APRS:!4903.50N/07201.75W-", false},
        {std::string(60000, 'W') + ">APRS:!4903.50N/07201.75W-", false},
        {"IGATE>APRS:}N0CALL-150>APRS,TCPIP,IGATE*:!4903.50N/07201.75W-", false},
        // An igate of a name no station may have relays none.
        {"IGATE-1234>APRS:}K1ABC>APRS,TCPIP,IGATE*:!4903.50N/07201.75W-", false},
        {"IGATE-12>APRS:}K1ABC>APRS,TCPIP,IGATE*:!4903.50N/07201.75W-", true},
        {"N0CALL-150>APRS:;LIGHT    *092345z4903.50N/07201.75W>", false},
    };
    for (const Case& c : cases) {
        pipeline.clear();
        pipeline.Processline(c.line, "KISS");
        // The message is cut to 60 characters because one case has a name of 60000.
        EXPECT_EQ(pipeline.table().rowCount(), c.placed ? 1 : 0) << c.line.substr(0, 60);
    }
    EXPECT_EQ(pipeline.skippedLines("KISS").invalidName, 5u);
}

TEST_F(StationAdmissionTest, AStreamOfOverlongNamesLeavesTheTableAndMapAsTheyWere)
{
    pipeline.Processline(victimHeard, "AGWPE");
    constexpr std::uint64_t lines = 20000;
    // The number in front makes every name different, so anything kept per name would grow by
    // 20000 entries.
    for (std::uint64_t i = 0; i < lines; ++i)
        pipeline.Processline(
            std::to_string(i) + std::string(1000, 'X') + ">APRS:!4903.50N/07201.75W-", "APRS-IS");
    EXPECT_EQ(pipeline.table().rowCount(), 1);
    // Map indexes start at 0 and a missing name gives -1, whereas table rows start at 1 and 0
    // means missing.
    EXPECT_EQ(pipeline.mapStations().find("VICTIM"), 0);
    EXPECT_EQ(pipeline.mapStations().count(), 1);
    EXPECT_EQ(pipeline.skippedLines("APRS-IS").invalidName, lines);
}

}  // namespace
