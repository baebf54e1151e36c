/*
 * Checks that stations written to a text file come back as they were, that a damaged file is
 * refused as a whole, and that old stations leave the table, the map and the outputs. The round
 * trip feeds packet lines to one pipeline, turns its table into text with keptStations and
 * stationsFileText, parses that text and restores the stations one by one into a second pipeline.
 * A clock that moves only when a test sets it gives the reception times, so ages and displayed
 * times are exact. Expiry is tried on plain numbers first and then on a live pipeline, and the
 * last test covers the settings.
 */
#include "stations/StationsFile.h"

#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "base/SettingsStore.h"
#include "intake/StationTable.h"
#include "pipeline/PacketPipeline.h"
#include "stations/StationsSettings.h"
#include "support/FixedClock.h"
#include "support/MemorySettingsStore.h"
#include "support/PipelineSpy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace StationColumn;

// Minutes to add to local time to get UTC. It must equal the default bias of FixedClock, which the
// fixture's clock uses, or the pipeline would be told another offset than the clock keeps.
constexpr int bias = 300;
// Moments are counted in days, so a minute is 1/1440 and a second 1/86400.
constexpr double minute = 1.0 / 1440;

// Copies a table cell by cell so that two tables can be compared with one ==. The table counts
// rows and columns from 1 while StationRow counts from 0, so column 1 goes to cells[0].
std::vector<StationRow> rowsOf(const StationTable& table)
{
    std::vector<StationRow> rows;
    for (int row = 1; row <= table.rowCount(); ++row) {
        StationRow cells;
        for (int column = 1; column <= Count; ++column)
            cells[std::size_t(column - 1)] = table.cell(row, column);
        rows.push_back(cells);
    }
    return rows;
}

// Gives each test a fresh clock at 13:42:07 local. The pipelines are built on this clock, so
// moving it with set() between two lines gives those lines different reception times.
class StationsFileTest : public testing::Test {
protected:
    EnglishUsLocaleTexts locale;
    FixedClock clock;
};

TEST_F(StationsFileTest, SaveThenRestoreGivesTheSameStationsOrderTimesAndCheckMarks)
{
    PacketPipeline heard(clock, locale, bias);
    const double start = clock.local;
    heard.Processline("N0CALL-9>APRS,WIDE1*:!4903.50N/07201.75W-first", "AGWPE");
    // Seven minutes and one second after 13:42:07, which is the 1:49:08 PM expected for row 2
    // below.
    clock.set(start + 7 * minute + 1.0 / 86400);
    heard.Processline("K1ABC>APRS:;MARATHON *092345z4903.50N/07201.75W>object", "TNC");
    clock.set(start + 65 * minute);
    // A line with a control character, a backslash and a byte above 127 in its comment.
    heard.Processline(std::string("DL1XYZ>APRS:!5001.00N/00801.00E-back\\slash \xE9\x01rest"),
                      "APRS-IS");
    // The second line of N0CALL-9 updates row 1 and adds no row. The station keeps its first place
    // although it is now the one heard last, at 14:52:07.
    clock.set(start + 70 * minute);
    heard.Processline("N0CALL-9>APRS:!4904.50N/07202.75W-second", "AGWPE");
    // One mark on row 2 and the other on row 3, so that a file which swapped the two or lost one
    // would fail the comparison.
    heard.table().setCell(2, Monitor, "1");
    heard.table().setCell(3, Track, "1");
    ASSERT_EQ(heard.table().rowCount(), 3);

    const std::string text = stationsFileText(keptStations(heard.table()));
    const StationsFileContent read = parseStationsFile(text);
    ASSERT_TRUE(read.ok) << read.problem;
    // Compared before anything is restored, so a failure here points to the file format and one
    // further down to the restore.
    ASSERT_EQ(read.stations, keptStations(heard.table()));

    // The next start, an hour later: the rows are those of the last session.
    clock.set(start + 130 * minute);
    PacketPipeline restored(clock, locale, bias);
    std::vector<std::int32_t> uploads;
    int heardCalls = 0;
    // Subscribed before the first restore so that no sent row is missed. It is declared after the
    // pipeline and the two results, so it is destroyed first and can still unsubscribe.
    PipelineSpy spy(restored);
    spy.sent = [&](int row) { uploads.push_back(row); };
    spy.heard = [&](const StationHeard&) { ++heardCalls; };
    for (const KeptStation& station : read.stations)
        EXPECT_TRUE(restored.restoreStation(station));

    std::vector<StationRow> expected = rowsOf(heard.table());
    std::vector<StationRow> actual = rowsOf(restored.table());
    // The description's "Last Heard" line is the moment the line was decoded.
    for (auto* rows : {&expected, &actual})
        for (StationRow& row : *rows)
            row[Description - 1].clear();
    EXPECT_EQ(actual, expected);
    // The time comes from the file: 13:42:07 plus 70 minutes is 14:52:07, although the clock
    // stands at 15:52:07 during the restore.
    EXPECT_EQ(restored.table().cell(1, LastUpdated), "12/14/2003 2:52:07 PM Local");
    EXPECT_EQ(restored.table().cell(2, LastUpdated), "12/14/2003 1:49:08 PM Local");
    // Each restored row goes to the outputs once, in file order, yet none of them counts as a
    // station heard now.
    EXPECT_EQ(uploads, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(heardCalls, 0);
    // The map model holds the real reception times: the first station is older than the others.
    ASSERT_EQ(restored.mapStations().count(), 3);
    // Heard at minute 70 and looked at in minute 130, hence 60 minutes. The tolerance of 1e-9 days
    // is about 0.09 ms and leaves room for rounding.
    EXPECT_NEAR(restored.mapStations().station(0).heardUtc, clock.utc - 60 * minute, 1e-9);
    EXPECT_EQ(restored.mapStations().station(1).name, "MARATHON");

    // Written again, the file is the same bytes.
    EXPECT_EQ(stationsFileText(keptStations(restored.table())), text);
}

// What was received live wins over the file: restoreStation returns false and leaves the live line
// and its track mark as they are.
TEST_F(StationsFileTest, AStationHeardBeforeItsRestoreKeepsWhatWasHeard)
{
    PacketPipeline pipeline(clock, locale, bias);
    pipeline.Processline("N0CALL>APRS:!4904.50N/07201.75W-live", "AGWPE");
    // Half a day old, at another position and with both marks set, so that its line or track mark
    // would show in row 1 if it were taken over.
    KeptStation old{"N0CALL>APRS:!4903.50N/07201.75W-old", "TNC", numberText(clock.utc - 0.5), true,
                    true};
    EXPECT_FALSE(pipeline.restoreStation(old));
    ASSERT_EQ(pipeline.table().rowCount(), 1);
    EXPECT_EQ(pipeline.table().cell(1, Line), "N0CALL>APRS:!4904.50N/07201.75W-live");
    EXPECT_EQ(pipeline.table().cell(1, Track), "0");
    KeptStation noPosition{"N0CALL>APRS:>status only", "TNC", numberText(clock.utc), false, false};
    EXPECT_FALSE(pipeline.restoreStation(noPosition));
}

// Guards the escaping. Tabs part the fields and line feeds part the records, so neither may stand
// raw inside a text.
TEST(StationsFileFormat, TextsWithAnyByteComeBackAsTheyWere)
{
    // The run starts at 1 and so leaves out NUL, but it holds tab, line feed, carriage return and
    // backslash.
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    // The second text already looks like an escape. Its backslash is written as \x5C, so the file
    // holds \x5Cx41 and reading gives \x41 back, not the letter A.
    const std::vector<KeptStation> stations = {
        {everyByte, "AGWPE\ttab", "37969.5", false, true},
        {"X>Y:\\x41 not an escape", "", "37969.25", true, false},
    };
    const std::string text = stationsFileText(stations);
    EXPECT_EQ(text.substr(0, 19), "Vistrel stations 1\n");
    // A record holds the time, the two marks as one field of two digits, the source and the line.
    // The empty source leaves two tabs side by side.
    EXPECT_NE(text.find("37969.25\t10\t\tX>Y:\\x5Cx41 not an escape\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 6), "end 2\n");
    const StationsFileContent read = parseStationsFile(text);
    ASSERT_TRUE(read.ok) << read.problem;
    EXPECT_EQ(read.stations, stations);
}

TEST(StationsFileFormat, ADamagedOrForeignFileIsRefusedAsAWhole)
{
    const std::string good = "Vistrel stations 1\n37969.5\t00\tAGWPE\tN0CALL>APRS:!\nend 1\n";
    // The unharmed text has to parse, or the refusals of its changed copies below would prove
    // nothing.
    ASSERT_TRUE(parseStationsFile(good).ok);
    // An end line without its line feed counts as cut off. The damaged texts include an escape
    // with one digit, an escape for the letter A, which needs none, a raw carriage return and an
    // empty line. The last case passes its length, 19 header bytes plus 4 NULs, because a plain
    // literal would stop at the first NUL.
    struct Case {
        std::string text;
        const char* problem;
    } cases[] = {
        {"", "not a stations file"},
        {"[General]\nkey=value\n", "not a stations file"},
        {"Vistrel stations 2\nend 0\n", "not a stations file"},
        {"Vistrel stations 1\n37969.5\t00\tAGWPE\tN0CALL>APRS:!\n", "the file ends early"},
        {"Vistrel stations 1\n37969.5\t00\tAGWPE\tN0CALL>APRS:!\nend 1", "the file ends early"},
        {"Vistrel stations 1\n37969.5\t00\tAGWPE\tN0CALL>APRS:!\nend 2\n",
         "the station count does not match"},
        {good + "more\n", "text after the end"},
        {"Vistrel stations 1\n37969.5\t00\tAGWPE\nend 1\n", "line 2: not four fields"},
        {"Vistrel stations 1\nsoon\t00\tAGWPE\tN0CALL>APRS:!\nend 1\n",
         "line 2: no reception time"},
        {"Vistrel stations 1\n37969.5\t02\tAGWPE\tN0CALL>APRS:!\nend 1\n",
         "line 2: no check marks"},
        {"Vistrel stations 1\n37969.5\t00\tAGWPE\tN0CALL>APRS:!\\x4\nend 1\n",
         "line 2: a damaged text"},
        {"Vistrel stations 1\n37969.5\t00\tAGWPE\tN0CALL>APRS:!\\x41\nend 1\n",
         "line 2: a damaged text"},
        {"Vistrel stations 1\n37969.5\t00\tAGWPE\tN0CALL>APRS:!\r\nend 1\n",
         "line 2: a damaged text"},
        {"Vistrel stations 1\n37969.5\t00\tAGWPE\t\nend 1\n", "line 2: a damaged text"},
        {std::string("Vistrel stations 1\n\0\0\0\0", 23), "the file ends early"},
    };
    for (const Case& c : cases) {
        const StationsFileContent read = parseStationsFile(c.text);
        EXPECT_FALSE(read.ok) << c.text;
        EXPECT_EQ(read.problem, c.problem) << c.text;
        EXPECT_TRUE(read.stations.empty());
    }
}

// The limit itself counts as expired: at 24 hours an age of 86399 s is kept and 86400 s is not. A
// limit of 0 turns expiry off, even after 365 days, and a station with a reception time ahead of
// now has not expired.
TEST(StationExpiry, AStationExpiresWhenItsAgeReachesTheExpiryAge)
{
    constexpr double heard = 37969.5;
    constexpr double second = 1.0 / 86400;
    struct Case {
        double ageDays;
        double expireHours;
        bool expired;
    } cases[] = {
        {1 - second, 24, false}, {1, 24, true},
        {2, 24, true},           {1, 0, false},
        {365, 0, false},         {0.5 - second, 12, false},
        {0.5, 12, true},         {1.5 / 24 - second, 1.5, false},
        {1.5 / 24, 1.5, true},   {-1, 24, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasExpired(heard, heard + c.ageDays, c.expireHours), c.expired)
            << c.ageDays * 86400 << " s at " << c.expireHours << " h";
}

TEST(StationExpiry, RestoreLeavesOutExpiredStationsButKeepsTrackedOnes)
{
    constexpr double now = 37969.5;
    // A is exactly 24 hours old and B one second younger, so only B passes by age. C and D are
    // both three days old and differ in the last mark, the track mark: it keeps C, while the other
    // mark alone does not keep D.
    const std::vector<KeptStation> stations = {
        {"A>APRS:!", "AGWPE", numberText(now - 1), false, false},
        {"B>APRS:!", "AGWPE", numberText(now - 1 + 1.0 / 86400), false, false},
        {"C>APRS:!", "AGWPE", numberText(now - 3), true, true},
        {"D>APRS:!", "AGWPE", numberText(now - 3), true, false},
    };
    const auto kept = stationsToRestore(stations, now, 24);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].line, "B>APRS:!");
    EXPECT_EQ(kept[1].line, "C>APRS:!");
    EXPECT_EQ(stationsToRestore(stations, now, 0).size(), 4u);
}

TEST_F(StationsFileTest, ExpiryTakesOldStationsOutOfTheTableTheMapAndTheOutput)
{
    PacketPipeline pipeline(clock, locale, bias);
    const double start = clock.local;
    pipeline.Processline("OLD>APRS:!4903.50N/07201.75W-", "AGWPE");
    pipeline.Processline("TRACKED>APRS:!4803.50N/07201.75W-", "AGWPE");
    clock.set(start + 60 * minute);
    pipeline.Processline("NEW>APRS:!4703.50N/07201.75W-", "AGWPE");
    // OLD and TRACKED were heard at the same moment, so this mark alone sets them apart at the
    // limit.
    pipeline.table().setCell(2, Track, "1");
    std::vector<std::string> deleted;
    PipelineSpy spy(pipeline);
    spy.withdrawn = [&](const std::string& name) { deleted.push_back(name); };

    // One second short of 24 hours for OLD. At the full 24 hours OLD is due, TRACKED is as old but
    // marked, and NEW is only 23 hours old.
    clock.set(start + 24 * 60 * minute - 1.0 / 86400);
    EXPECT_TRUE(expiredStations(pipeline.table(), clock.utc, 24).empty());
    clock.set(start + 24 * 60 * minute);
    const std::vector<std::string> expired = expiredStations(pipeline.table(), clock.utc, 24);
    EXPECT_EQ(expired, std::vector<std::string>{"OLD"});
    // expiredStations only names the stations. removeStations takes them out, returns how many
    // went, and the outputs hear of the withdrawal once.
    EXPECT_EQ(pipeline.removeStations(expired), 1u);
    EXPECT_EQ(deleted, std::vector<std::string>{"OLD"});

    ASSERT_EQ(pipeline.table().rowCount(), 2);
    EXPECT_EQ(pipeline.table().cell(1, Name), "TRACKED");
    EXPECT_EQ(pipeline.table().cell(2, Name), "NEW");
    // OLD was row 1, so the rows behind it move up. The lookup by name has to follow, or it would
    // still give 3 for NEW.
    EXPECT_EQ(pipeline.table().FindStationRow("NEW"), 2);
    EXPECT_EQ(pipeline.mapStations().count(), 2);
    EXPECT_EQ(pipeline.mapStations().find("OLD"), -1);
    EXPECT_EQ(pipeline.mapStations().station(pipeline.mapStations().find("NEW")).name, "NEW");

    // After thirty days NEW is over the limit too, while TRACKED, an hour older, still stays.
    clock.set(start + 30 * 24 * 60 * minute);
    EXPECT_EQ(expiredStations(pipeline.table(), clock.utc, 24), std::vector<std::string>{"NEW"});
    EXPECT_TRUE(expiredStations(pipeline.table(), clock.utc, 0).empty());
}

TEST(StationsSettingsTest, DefaultsRoundTripAndTextsThatAreNotNumbers)
{
    MemorySettingsStore store;
    // Nothing is stored yet, so these are the values of a first start.
    const StationsSettings defaults = StationsSettings::read(store);
    EXPECT_TRUE(defaults.keep);
    EXPECT_EQ(defaults.expireHours, 24);
    EXPECT_FALSE(defaults.alertNew);
    EXPECT_EQ(defaults.alertRadiusKm, 0);
    EXPECT_FALSE(defaults.alertsDuringReplay);

    StationsSettings changed;
    // These values differ from the defaults checked above, so a setting lost in writing or reading
    // would show.
    changed.keep = false;
    changed.expireHours = 1.5;
    changed.ignore = "N0CALL DB0*";
    changed.alertNew = true;
    changed.alertRadiusKm = 12.5;
    changed.watch = "K1ABC-*";
    changed.alertDirect = true;
    changed.alertsDuringReplay = true;
    changed.write(store);
    EXPECT_EQ(store.values.at({"stations", "expire"}), "1.5");
    const StationsSettings read = StationsSettings::read(store);
    EXPECT_FALSE(read.keep);
    EXPECT_EQ(read.expireHours, 1.5);
    EXPECT_EQ(read.ignore, "N0CALL DB0*");
    EXPECT_TRUE(read.alertNew);
    EXPECT_EQ(read.alertRadiusKm, 12.5);
    EXPECT_EQ(read.watch, "K1ABC-*");
    EXPECT_TRUE(read.alertDirect);
    EXPECT_TRUE(read.alertsDuringReplay);

    // A text that is no number, a number below zero and a text that is neither yes nor no. Each
    // gives the default and not the value written before: keep is true again although false had
    // been stored.
    store.write("stations", "expire", "a day");
    store.write("stations", "alertRadius", "-3");
    store.write("stations", "keep", "maybe");
    const StationsSettings fallback = StationsSettings::read(store);
    EXPECT_EQ(fallback.expireHours, 24);
    EXPECT_EQ(fallback.alertRadiusKm, 0);
    EXPECT_TRUE(fallback.keep);
}

}  // namespace
