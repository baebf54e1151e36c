/*
 * Checks the station table by writing stations through UpdateStation and reading back cells,
 * look-ups, sort order and observer events. Rows are numbered from 1, and 0 is the answer for a
 * name or id that is not there. The fixture attaches a recording observer, and its update() fills
 * in the values a test does not care about and notes the row each write returned. The simple tests
 * state exact cells and event lists; three random ones run long mixes of operations and compare
 * the look-ups with a plain scan after every step.
 */
#include "intake/StationTable.h"

#include "base/DateValue.h"
#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "support/FixedClock.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace StationColumn;

// Turns each notification into a short text with its row number, so a test can compare the whole
// sequence, order included, with one vector.
class RecordingObserver final : public StationTableObserver {
public:
    void rowAboutToBeAdded(int row) override { events.push_back("about " + std::to_string(row)); }
    void rowAdded(int row) override { events.push_back("added " + std::to_string(row)); }
    void rowChanged(int row) override { events.push_back("changed " + std::to_string(row)); }
    void rowsReordered() override { events.push_back("reordered"); }
    std::vector<std::string> events;
};

constexpr int bias = 300;  // New York standard time
// Date values count days: dec14 + 1 is the same time a day later, and a minute is 1 / 1440.
const double dec14 = dateValueFromCivil({2003, 12, 14, 13, 42, 7});

class StationTableTest : public testing::Test {
protected:
    // Attached before a test begins, so the events of its setup are recorded too. A test that
    // looks at a single call clears the list first.
    StationTableTest() { table.setObserver(&observer); }

    std::vector<std::string>& events() { return observer.events; }

    // Everything but the name, time and line fixed; `seed` varies the numbers.
    void update(const std::string& name, double receivedAt = dec14, double seed = 1,
                const std::string& line = "line")
    {
        // A seed of 1 gives 49.5 and -72.25, and 0 makes all five numbers zero. With mixed seeds
        // the number columns sort into another order than the names.
        written.push_back(table.UpdateStation(name, 0, 49.5 * seed, -72.25 * seed, 1234 * seed,
                                              36 * seed, 90 * seed, "description " + name, "AGWPE",
                                              line, 65535, receivedAt, bias));
    }

    // The yardstick for FindStationRow: it goes through the rows from the top and returns the
    // first match, so of two rows with the same name the upper one counts. Case is ignored for A
    // to Z only.
    int linearFind(std::string_view name) const
    {
        for (int row = 1; row <= table.rowCount(); ++row) {
            const std::string& cellName = table.cell(row, Name);
            // The sizes go first because std::equal, given only the start of name, reads as many
            // characters from it as cellName has.
            if (cellName.size() == name.size() &&
                std::equal(cellName.begin(), cellName.end(), name.begin(), [](char a, char b) {
                    auto lower = [](char c) {
                        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                    };
                    return lower(a) == lower(b);
                }))
                return row;
        }
        return 0;
    }

    std::vector<std::string> column(int col) const
    {
        // Copies, so a result stays as it was when the table is sorted again.
        std::vector<std::string> texts;
        for (int row = 1; row <= table.rowCount(); ++row)
            texts.push_back(table.cell(row, col));
        return texts;
    }

    // The table takes the locale, so the locale has to be constructed first.
    EnglishUsLocaleTexts locale;
    StationTable table{locale, bias};
    RecordingObserver observer;
    // The rows update() wrote, as UpdateStation returned them.
    std::vector<int> written;
};

TEST_F(StationTableTest, HeaderTexts)
{
    // The order matters: header i belongs to column i + 1, as columns are numbered from 1 to 18.
    const std::vector<std::string> expected{
        "OziExplorer ID", "Monitor",    "Track",       "Name",    "Symbol Number", "Latitude",
        "Longitude",      "Altitude",   "Speed",       "Heading", "Status",        "Description",
        "Last Updated",   "DateSerial", "Data Source", "Line",    "Detail",        "Colour"};
    const auto& headers = StationTable::headerTexts();
    // Stops the test on a different count, since the loop indexes headers by the size of expected.
    ASSERT_EQ(headers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(headers[i], expected[i]);
}

TEST_F(StationTableTest, FirstStationGetsRowOneWithClearBoxesAndIdZero)
{
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.FindStationRow("N0CALL"), 0);
    const int row = table.UpdateStation("N0CALL", 0, 49.5, -72.25, 1234.5, 36, 90.5, "desc", "TNC",
                                        "N0CALL>APRS:!4930.00N/07215.00W-", 8454016, dec14, bias);
    ASSERT_EQ(row, 1);
    ASSERT_EQ(table.rowCount(), 1);
    // A new row's ID is "0" until an upload writes the waypoint number.
    EXPECT_EQ(table.cell(row, OziExplorerId), "0");
    // A write through setCell is reported as well; it is the second "changed 1" in the list at the
    // end.
    table.setCell(row, OziExplorerId, "17");
    // In column order. The two zeros after the ID are the clear boxes, Status and Detail start
    // empty, and the serial is the local time plus 300 / 1440 of a day.
    const std::vector<std::string> expected{"17",
                                            "0",
                                            "0",
                                            "N0CALL",
                                            "0",
                                            "49.5",
                                            "-72.25",
                                            "1234.5",
                                            "36",
                                            "90.5",
                                            "",
                                            "desc",
                                            "12/14/2003 1:42:07 PM Local",
                                            numberText(dec14 + bias / 1440.0),
                                            "TNC",
                                            "N0CALL>APRS:!4930.00N/07215.00W-",
                                            "",
                                            "8454016"};
    for (int col = 1; col <= Count; ++col)
        EXPECT_EQ(table.cell(1, col), expected[static_cast<std::size_t>(col - 1)])
            << "column " << col;
    // A new row is announced before and after it is added, then reported as changed by the same
    // UpdateStation call.
    EXPECT_EQ(events(), (std::vector<std::string>{"about 1", "added 1", "changed 1", "changed 1"}));
}

TEST_F(StationTableTest, NamesDifferingInCaseShareOneRowShowingTheLatestForm)
{
    update("N0CALL");
    update("OTHER");
    update("n0call");
    EXPECT_EQ(table.rowCount(), 2);
    // The key ignores case, but the cell shows the name as it was written last.
    EXPECT_EQ(table.cell(1, Name), "n0call");
    EXPECT_EQ(table.FindStationRow("N0call"), 1);
    EXPECT_EQ(table.FindStationRow("other"), 2);
    // A name has to match in full; the beginning of one is not enough.
    EXPECT_EQ(table.FindStationRow("N0CAL"), 0);
    EXPECT_EQ(written, (std::vector<int>{1, 2, 1}));
}

TEST_F(StationTableTest, EmptyNameIsAKeyLikeAnyOther)
{
    // An empty name must find its own row again, or each such write would add another row.
    update("");
    update("");
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.FindStationRow(""), 1);
}

TEST_F(StationTableTest, UpdateReplacesTheStationColumnsAndKeepsTheUserColumns)
{
    update("A");
    update("B");
    // The columns an update leaves alone. What stands in them has to survive every later packet
    // from the station.
    const std::vector<int> kept{OziExplorerId, Monitor, Track, Status, Detail};
    for (int col : kept)
        table.setCell(2, col, "user " + std::to_string(col));
    // Filling those columns was reported too; from here on only the update is recorded.
    events().clear();

    // The small b finds the row of B. Zeros and the empty data source are values like any other
    // and replace the old ones.
    const int row = table.UpdateStation("b", 0, -1.25, 2.5, 0, 0, 0, "new description", "",
                                        "new line", 8421631, dec14 + 1, bias);

    EXPECT_EQ(table.rowCount(), 2);
    for (int col : kept)
        EXPECT_EQ(table.cell(2, col), "user " + std::to_string(col));
    EXPECT_EQ(table.cell(2, Name), "b");
    EXPECT_EQ(table.cell(2, SymbolNumber), "0");
    EXPECT_EQ(table.cell(2, Latitude), "-1.25");
    EXPECT_EQ(table.cell(2, Longitude), "2.5");
    EXPECT_EQ(table.cell(2, Altitude), "0");
    EXPECT_EQ(table.cell(2, Speed), "0");
    EXPECT_EQ(table.cell(2, Heading), "0");
    EXPECT_EQ(table.cell(2, Description), "new description");
    EXPECT_EQ(table.cell(2, LastUpdated), "12/15/2003 1:42:07 PM Local");
    EXPECT_EQ(table.cell(2, DataSource), "");
    EXPECT_EQ(table.cell(2, Line), "new line");
    EXPECT_EQ(table.cell(2, Colour), "8421631");
    EXPECT_EQ(table.cell(1, Name), "A");
    EXPECT_EQ(row, 2);
    // An existing row gives one event for the whole write, not one for each column, and nothing
    // about an added row.
    EXPECT_EQ(events(), (std::vector<std::string>{"changed 2"}));
}

TEST_F(StationTableTest, EveryUpdateTellsTheRowItWrote)
{
    update("A");
    update("B");
    update("C");
    // Drops the rows 1, 2 and 3 noted by the setup.
    written.clear();
    update("B");
    update("B");  // nothing changes but the row is written again
    update("c");
    EXPECT_EQ(written, (std::vector<int>{2, 2, 3}));
}

TEST_F(StationTableTest, LastUpdatedShowsTheReceptionTimeOnTheLocalClock)
{
    // A time of exactly midnight is left out of the text. One second later it reads 12:00:01 AM,
    // and noon reads 12:00:00 PM.
    struct Case {
        double receivedAt;
        double offsetMinutes;
        const char* text;
    };
    const Case cases[] = {
        {dec14, bias, "12/14/2003 1:42:07 PM Local"},
        // Received under another bias: shown moved by the difference.
        {dec14, bias + 60, "12/14/2003 12:42:07 PM Local"},
        {dec14, bias - 600, "12/14/2003 11:42:07 PM Local"},
        {dateValueFromCivil({2003, 12, 14, 0, 0, 0}), bias, "12/14/2003 Local"},
        {dateValueFromCivil({2003, 1, 2, 0, 0, 1}), bias, "1/2/2003 12:00:01 AM Local"},
        {dateValueFromCivil({2003, 1, 2, 12, 0, 0}), bias, "1/2/2003 12:00:00 PM Local"},
    };
    // The same station is rewritten each time, so the text to check is always in row 1.
    for (const Case& c : cases) {
        table.UpdateStation("A", 0, 1, 1, 0, 0, 0, "", "", "", 65535, c.receivedAt,
                            c.offsetMinutes);
        EXPECT_EQ(table.cell(1, LastUpdated), c.text);
    }
}

TEST_F(StationTableTest, DateSerialIsTheReceptionMomentInUtc)
{
    // Reads the cell back as a number and turns it into a calendar time, so the checks compare
    // whole seconds instead of digits. from_chars has to stop at the end of the text, otherwise
    // the cell holds more than the number.
    auto dateSerialAsCivil = [this] {
        const std::string& text = table.cell(1, DateSerial);
        double value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
        return civilFromDateValue(value);
    };
    // The reception moment in UTC, when the caller knows it.
    const double utc = dateValueFromCivil({2003, 12, 14, 18, 42, 7});
    table.UpdateStation("A", 0, 1, 1, 0, 0, 0, "", "", "", 65535, dec14, bias, &utc);
    EXPECT_EQ(table.cell(1, DateSerial), numberText(utc));
    EXPECT_EQ(dateSerialAsCivil(), (CivilTime{2003, 12, 14, 18, 42, 7}));

    // Otherwise the local time plus the bias it was received under.
    table.UpdateStation("A", 0, 1, 1, 0, 0, 0, "", "", "", 65535, dec14, -60);
    // 13:42:07 less 60 minutes.
    EXPECT_EQ(dateSerialAsCivil(), (CivilTime{2003, 12, 14, 12, 42, 7}));
    table.UpdateStation("A", 0, 1, 1, 0, 0, 0, "", "", "", 65535, dec14 + 0.5, 600);
    // Half a day after 13:42:07 is 1:42:07 on the 15th, and 600 minutes more make 11:42:07.
    EXPECT_EQ(dateSerialAsCivil(), (CivilTime{2003, 12, 15, 11, 42, 7}));
}

TEST_F(StationTableTest, NumericColumnsSortAsNumbersStably)
{
    // As texts 100 would come before 9. The two nines, b and d, show whether equal values keep
    // their places.
    const double latitudes[] = {10, 9, -5, 9, 100, 0.5};
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i)
        table.UpdateStation(names[i], 0, latitudes[i], 0, 0, 0, 0, "", "", "", 65535, dec14, bias);
    table.setCell(6, Latitude, "");  // an empty cell sorts as 0
    events().clear();

    table.sortByColumn(Latitude, true);
    EXPECT_EQ(column(Name), (std::vector<std::string>{"c", "f", "b", "d", "a", "e"}));
    // A sort is reported once, without row numbers, so an observer cannot tell from it where a row
    // went.
    EXPECT_EQ(events(), std::vector<std::string>{"reordered"});
    table.sortByColumn(Latitude, false);
    // Descending is not the ascending order read backwards: b still stands before d.
    EXPECT_EQ(column(Name), (std::vector<std::string>{"e", "a", "b", "d", "f", "c"}));
}

TEST_F(StationTableTest, TextColumnsSortWithoutRegardToCaseStably)
{
    // The last name ends in a space, so with case ignored it is the longer one and follows Bravo.
    for (const char* name : {"charlie", "Bravo", "ALPHA", "alpha2", "bravo "})
        update(name);
    table.setCell(1, Description, "same");
    table.setCell(2, Description, "SAME");
    table.setCell(3, Description, "Same");
    table.setCell(4, Description, "b");
    table.setCell(5, Description, "");

    table.sortByColumn(Name, true);
    EXPECT_EQ(column(Name),
              (std::vector<std::string>{"ALPHA", "alpha2", "Bravo", "bravo ", "charlie"}));
    // The sort by name set the order this one starts from: ALPHA has Same, Bravo has SAME and
    // charlie has same. Without case the three are equal, so they keep that order, both here and
    // in the descending sort.
    table.sortByColumn(Description, true);
    EXPECT_EQ(column(Description), (std::vector<std::string>{"", "b", "Same", "SAME", "same"}));
    table.sortByColumn(Description, false);
    EXPECT_EQ(column(Description), (std::vector<std::string>{"Same", "SAME", "same", "b", ""}));
}

TEST_F(StationTableTest, LastUpdatedSortsByTheDateNotByItsText)
{
    // As text "12/9/2003" would come after "12/10/2003".
    update("ninth", dateValueFromCivil({2003, 12, 9, 8, 0, 0}));
    update("tenth", dateValueFromCivil({2003, 12, 10, 7, 0, 0}));
    update("ninth-pm", dateValueFromCivil({2003, 12, 9, 20, 0, 0}));
    // Midnight, so the cell is the bare date 12/31/2002. As text it would stand between the 10th
    // and the 9th; by date it comes first.
    update("2002", dateValueFromCivil({2002, 12, 31, 0, 0, 0}));

    // Both columns are filled from the same reception moment, so either one has to give the same
    // order.
    for (int key : {LastUpdated, DateSerial}) {
        table.sortByColumn(key, true);
        EXPECT_EQ(column(Name), (std::vector<std::string>{"2002", "ninth", "ninth-pm", "tenth"}));
        table.sortByColumn(key, false);
        EXPECT_EQ(column(Name), (std::vector<std::string>{"tenth", "ninth-pm", "ninth", "2002"}));
    }
}

TEST_F(StationTableTest, CellsOutsideTheTableReadEmptyAndIgnoreWrites)
{
    // One row and 18 columns: rows 0 and 2 and columns 0 and 19 lie just outside.
    update("A");
    EXPECT_EQ(table.cell(0, Name), "");
    EXPECT_EQ(table.cell(2, Name), "");
    EXPECT_EQ(table.cell(1, 0), "");
    EXPECT_EQ(table.cell(1, 19), "");
    events().clear();
    table.setCell(2, Name, "x");
    table.setCell(1, 19, "x");
    table.setCell(-1, Name, "x");
    // A write that is ignored must not be reported either.
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(table.rowCount(), 1);
    // Sorting by a column that does not exist leaves the row as it is.
    table.sortByColumn(0, true);
    table.sortByColumn(19, true);
    EXPECT_EQ(table.cell(1, Name), "A");
}

// Sorting, renaming through setCell (duplicates included) and updating in a random mix:
// the fast lookup must always answer what a scan from the top answers.
TEST_F(StationTableTest, FindStationRowAgreesWithAScanFromTheTop)
{
    // std::mt19937 gives the same numbers for the same seed, so a failing step comes back on every
    // run.
    std::mt19937 random(20031214);
    // Holds pairs that differ only in case, names that begin alike such as K1ABC and k1abc-9, and
    // the empty name.
    const std::vector<std::string> pool{"N0CALL", "n0call", "K1ABC",  "k1abc-9",  "W2XYZ", "",
                                        "DL1ABC", "dl1abc", "VE3AAA", "BASECAMP", "x",     "X-1"};
    auto pick = [&] { return pool[random() % pool.size()]; };
    for (int step = 0; step < 3000; ++step) {
        // Updates take two of the six values. The value 5 does nothing, so the look-up is also
        // repeated on an unchanged table.
        switch (random() % 6) {
        case 0:
        case 1:
            update(pick(), dec14 + step, step % 7);
            break;
        case 2:
            table.sortByColumn(1 + static_cast<int>(random() % Count), random() % 2 == 0);
            break;
        case 3:
            // An empty table has no row to pick, and the remainder would be a division by zero.
            if (table.rowCount() > 0)
                table.setCell(1 + static_cast<int>(random() % table.rowCount()), Name, pick());
            break;
        case 4:
            if (table.rowCount() > 0)  // another column: the lookup must not care
                table.setCell(1 + static_cast<int>(random() % table.rowCount()), Description,
                              pick());
            break;
        default:
            break;
        }
        // The whole pool is checked after each step, so the first failure points at the operation
        // that caused it.
        for (const std::string& name : pool)
            ASSERT_EQ(table.FindStationRow(name), linearFind(name))
                << "step " << step << " name '" << name << "'";
        ASSERT_EQ(table.FindStationRow("absent"), 0);
    }
}

// Removals keep the name and id look-ups right without a rebuild: the rows below shift up,
// a name standing twice is found at its next row, and an id that left is found nowhere.
TEST_F(StationTableTest, LookupsStayRightAcrossRemovals)
{
    std::mt19937 random(20270101);
    std::vector<std::string> pool{"N0CALL", "n0call", "K1ABC", "W2XYZ", "", "DL1ABC", "x"};
    for (int n = 0; n < 90; ++n)
        pool.push_back("ST" + std::to_string(n));
    auto pick = [&] { return pool[random() % pool.size()]; };
    auto anyRow = [&] { return 1 + static_cast<int>(random() % std::size_t(table.rowCount())); };
    std::vector<StationId> gone;
    for (int step = 0; step < 2000; ++step) {
        // Five draws in ten write a station, three remove rows, one renames and one sorts. An
        // empty table gets a write whatever was drawn, because anyRow() divides by the row count.
        const unsigned what = random() % 10;
        if (what < 5 || table.rowCount() == 0) {
            update(pick(), dec14 + step, step % 5);
        } else if (what < 8) {
            // A few rows, often next to each other, now and then more than the run limit.
            std::vector<int> rows;
            const int first = anyRow();
            // A draw of 7 in every third step gives a list 5 longer than the run limit; otherwise
            // it has 1 to 3 entries.
            const std::size_t count =
                what == 7 && step % 3 == 0 ? StationTable::removalRunLimit + 5 : 1 + random() % 3;
            // first + k gives neighbours and anyRow() gives strays, so the list can be out of
            // order, repeat a row or run past the last one. removeRows has to cope with all three.
            for (std::size_t k = 0; k < count; ++k)
                rows.push_back(random() % 2 == 0 ? first + static_cast<int>(k) : anyRow());
            // The ids are noted before the removal, because afterwards the same numbers stand for
            // other rows. Numbers past the end have no record to note.
            for (int row : rows)
                if (row <= table.rowCount())
                    gone.push_back(table.record(row).id);
            table.removeRows(rows);
        } else if (what == 8) {
            table.setCell(anyRow(), Name, pick());  // names may now stand twice
        } else {
            table.sortByColumn(1 + static_cast<int>(random() % Count), random() % 2 == 0);
        }
        for (const std::string& name : pool)
            ASSERT_EQ(table.FindStationRow(name), linearFind(name))
                << "step " << step << " name '" << name << "'";
        // Each row that is left must be found by its id at its present place, also after moving
        // up.
        for (int row = 1; row <= table.rowCount(); ++row)
            ASSERT_EQ(table.rowOfId(table.record(row).id), row) << "step " << step;
        // Removed ids are checked to the end of the run, so an id given out again to a new station
        // would fail here.
        for (StationId id : gone)
            ASSERT_EQ(table.rowOfId(id), 0) << "step " << step << " id " << id;
    }
}

// Single removals without a sort between them, past the number of removed keys after which
// the keys are numbered afresh, with stations written between them and a name standing twice.
TEST_F(StationTableTest, LookupsStayRightWhenManyRemovalsRenumberTheKeys)
{
    std::mt19937 random(20270102);
    std::vector<std::string> names;
    for (int n = 0; n < 700; ++n)
        names.push_back("ST" + std::to_string(n));
    for (const std::string& name : names)
        update(name, dec14, 0);
    // ST3 already stands in row 4, so the name now stands twice. ST499, which was in row 500, is
    // gone until it is written again.
    table.setCell(500, Name, "ST3");
    std::vector<StationId> gone;
    for (std::size_t step = 0; step < 2 * StationTable::maxKeyGaps + 10; ++step) {
        const int row = 1 + static_cast<int>(random() % std::size_t(table.rowCount()));
        gone.push_back(table.record(row).id);
        table.removeRows({row});
        // Every seventh step writes a name. A station still present is updated in its place, while
        // a removed one comes back as a new row under an id that is not among the gone ones.
        if (step % 7 == 0)
            update(names[random() % names.size()], dec14 + double(step), 1);
        // Each check scans the rows from the top, so only every 13th name is sampled. ST3 is not
        // among them and has a check of its own.
        for (std::size_t n = 0; n < names.size(); n += 13)
            ASSERT_EQ(table.FindStationRow(names[n]), linearFind(names[n]))
                << "step " << step << " name " << names[n];
        ASSERT_EQ(table.FindStationRow("ST3"), linearFind("ST3")) << "step " << step;
        for (int r = 1; r <= table.rowCount(); ++r)
            ASSERT_EQ(table.rowOfId(table.record(r).id), r) << "step " << step;
        for (StationId id : gone)
            ASSERT_EQ(table.rowOfId(id), 0) << "step " << step << " id " << id;
    }
}

// A station's text cells are rewritten with every packet; their memory follows the texts
// instead of ratcheting up to twice the longest text ever written.
TEST_F(StationTableTest, TextCellsGrowingByAByteStayNearTheirLength)
{
    for (std::size_t length = 200; length <= 260; ++length) {
        const std::string line(length, 'L');
        const std::string description(length + 40, 'D');
        // The same station each time, so the same two cells take one byte more in every round.
        table.UpdateStation("N0CALL", 0, 49.5, -72.25, 0, 0, 0, description, "APRS-IS", line, 65535,
                            dec14, bias);
        // Pairs of column and pointer, so the two texts are not copied.
        for (const auto& [col, text] : {std::pair{Line, &line}, {Description, &description}}) {
            const std::string& cell = table.cell(1, col);
            ASSERT_EQ(cell, *text) << "length " << length;
            // At 201 bytes the limit is 201 + 50 + 32 = 283. A cell that doubled its 200 bytes to
            // take in one more would hold 400 and fail.
            ASSERT_LE(cell.capacity(), text->size() + text->size() / 4 + 32)
                << "column " << col << " length " << length;
        }
    }
    EXPECT_EQ(table.rowCount(), 1);
}

TEST_F(StationTableTest, AShortLineAfterALongOneGivesTheLongOnesMemoryBack)
{
    update("N0CALL", dec14, 1, std::string(64 * 1024, 'x'));
    EXPECT_EQ(table.cell(1, Line).size(), 64u * 1024);
    update("N0CALL", dec14, 1, "N0CALL>APRS:!4903.50N/07201.75W-short");
    EXPECT_EQ(table.cell(1, Line), "N0CALL>APRS:!4903.50N/07201.75W-short");
    // The text has 37 characters. Assigning a short text to a std::string need not free the old
    // memory, so a cell that was merely assigned could still hold the 65536 bytes of the long
    // line.
    EXPECT_LE(table.cell(1, Line).capacity(), 100u);
}

TEST_F(StationTableTest, HoldsMoreRowsThanA16BitNumberWithoutMovingThem)
{
    // Each new row causes three events, so a recording observer would collect 120000 texts here.
    table.setObserver(nullptr);
    // A signed 16-bit number ends at 32767, so the row count and the rows looked up below lie
    // beyond it.
    constexpr int stations = 40000;
    update("S1");
    // Growing never moves the rows already there: the first row's cell stays where it was.
    const std::string* firstName = &table.cell(1, StationColumn::Name);
    // Names and rows run in step, S2 in row 2 and so on, which gives the expected row numbers
    // below.
    for (int i = 2; i <= stations; ++i)
        update("S" + std::to_string(i));
    EXPECT_EQ(table.rowCount(), stations);
    // First the address is compared, then the text is read through the old pointer.
    EXPECT_EQ(&table.cell(1, StationColumn::Name), firstName);
    EXPECT_EQ(*firstName, "S1");
    EXPECT_EQ(table.FindStationRow("s40000"), stations);
    EXPECT_EQ(table.FindStationRow("S32768"), 32768);
    // A station far down, written in small letters, has to be found again and must not add a row.
    update("s33000");
    EXPECT_EQ(table.rowCount(), stations);
}

}  // namespace
