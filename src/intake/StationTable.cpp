/*
 * Keeps one row of text cells per station name, finds rows through a hash index of case-folded
 * names and tells one observer what changes. UpdateStation looks the name up, appends a row when
 * there is none, overwrites the position cells and then hands the row number to OziUpload.
 * Sorting, removing and renaming only mark the index dirty, and the next lookup in a table with
 * rows rebuilds it. Row and column numbers are 1-based for callers but 0-based inside, hence the
 * recurring subtraction of 1.
 */
#include "intake/StationTable.h"

#include "base/LocaleTexts.h"
#include "base/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace {

// Changes only A to Z, so the bytes of non-ASCII characters stay as they are and the C locale has
// no influence.
unsigned char foldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

std::string foldedName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(foldAscii(static_cast<unsigned char>(c)));
    return folded;
}

// Must agree with foldedName: setCell leaves the index alone when this says two names are equal,
// which is right only if both fold to the same key.
bool equalFolded(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldAscii(static_cast<unsigned char>(x)) ==
                      foldAscii(static_cast<unsigned char>(y));
           });
}

// Negative, zero or positive like strcmp, bytes compared as unsigned, ASCII letters folded.
int compareFolded(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = foldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = foldAscii(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The common part is equal, so the shorter text comes first: "AB" before "abc".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The number a cell starts with, 0 when none. Locale-free; never NaN or infinite, so that
// the sort keys are totally ordered whatever the user typed into a cell.
double cellNumber(std::string_view text)
{
    // from_chars accepts neither leading spaces nor a plus sign, so both are stepped over here.
    // Text after the number is ignored: " +12.5 km" gives 12.5.
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return 0;
    if (text[start] == '+')
        ++start;
    double value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // Both tests are needed: 1e999 comes back as a range error, while "inf" and "nan" parse
    // without one.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

// cell() returns a reference, so its empty answer must be an object that outlives the call.
const std::string emptyCell;

// Copies received text into a long-lived cell. A plain copy assignment keeps the cell's buffer
// whenever the text fits and doubles it whenever the text is a byte longer, so over hours a
// cell would hold twice the longest text its station ever sent. Here the buffer is reused only
// while it wastes little; otherwise the cell gets one made to measure.
void assignCell(std::string& cell, const std::string& text)
{
    // For a text of 100 bytes the buffer is kept while its capacity is between 100 and 157 (100 +
    // 25 + 32).
    if (text.size() <= cell.capacity() && cell.capacity() <= text.size() + text.size() / 4 + 32)
        cell.assign(text);
    else
        cell = std::string(text);
}

}  // namespace

StationTable::StationTable(const LocaleTexts& locale, std::int32_t timeZoneBias)
    : locale_(locale),
      timeZoneBias_(timeZoneBias)
{ }

const std::array<std::string_view, StationColumn::Count>& StationTable::headerTexts()
{
    // In the order of StationColumn, so the header of column c is at index c - 1.
    static constexpr std::array<std::string_view, StationColumn::Count> texts{
        "OziExplorer ID", "Monitor",    "Track",       "Name",    "Symbol Number", "Latitude",
        "Longitude",      "Altitude",   "Speed",       "Heading", "Status",        "Description",
        "Last Updated",   "DateSerial", "Data Source", "Line",    "Detail",        "Colour"};
    return texts;
}

// Decides how sortByColumn compares. Last Updated counts as text here; sortByColumn replaces it
// with DateSerial before asking.
bool StationTable::isNumericColumn(int column)
{
    using namespace StationColumn;
    switch (column) {
    case OziExplorerId:
    case SymbolNumber:
    case Latitude:
    case Longitude:
    case Altitude:
    case Speed:
    case Heading:
    case DateSerial:
    case Colour:
        return true;
    default:
        return false;
    }
}

const std::string& StationTable::cell(int row, int column) const
{
    if (row < 1 || row > rowCount() || column < 1 || column > StationColumn::Count)
        return emptyCell;
    // The reference points into the row itself, so it must not be held across a sort, a removal or
    // a clear.
    return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void StationTable::setCell(int row, int column, std::string text)
{
    if (row < 1 || row > rowCount() || column < 1 || column > StationColumn::Count)
        return;
    std::string& target =
        rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    // A new spelling of the same name leaves the index as it is; another name may change
    // which row comes first for two keys.
    if (column == StationColumn::Name && !equalFolded(target, text))
        indexDirty_ = true;
    target = std::move(text);
    if (observer_)
        observer_->rowChanged(row);
}

// try_emplace keeps the entry already there, so going from the top down leaves the topmost row in
// the index when names repeat. A const lookup may end up here and write the index, so lookups from
// several threads need a lock outside.
void StationTable::rebuildIndex() const
{
    index_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        index_.try_emplace(foldedName(rows_[i][StationColumn::Name - 1]), static_cast<int>(i));
    indexDirty_ = false;
}

int StationTable::FindStationRow(std::string_view name) const
{
    if (rows_.empty())
        return 0;
    if (indexDirty_)
        rebuildIndex();
    const auto found = index_.find(foldedName(name));
    // The index holds 0-based positions; adding 1 gives the row number and leaves 0 free to mean
    // not found.
    return found == index_.end() ? 0 : found->second + 1;
}

void StationTable::UpdateStation(const std::string& name, std::int16_t symbolNumber,
                                 double latitude, double longitude, double altitude, double speed,
                                 double course, const std::string& description,
                                 const std::string& datasource, const std::string& line,
                                 std::int32_t colour, double receivedAt, double offsetMinutes,
                                 const double* receivedAtUtc)
{
    using namespace StationColumn;
    int row = FindStationRow(name);
    if (row == 0) {
        row = rowCount() + 1;
        // Announced while rowCount() still has the old value. At rowAdded the row has its name and
        // check boxes but no position yet; the rowChanged further down covers the rest.
        if (observer_)
            observer_->rowAboutToBeAdded(row);
        StationRow added;
        added[OziExplorerId - 1] = "0";
        added[Monitor - 1] = "0";
        added[Track - 1] = "0";
        added[Name - 1] = name;
        rows_.push_back(std::move(added));
        // FindStationRow returns early from an empty table without rebuilding, so the index may
        // still be dirty after the last rows were removed. It is then left alone, and the next
        // lookup rebuilds it with this row included.
        if (!indexDirty_)
            index_.try_emplace(foldedName(name), row - 1);
        if (observer_)
            observer_->rowAdded(row);
    }

    StationRow& cells = rows_[static_cast<std::size_t>(row - 1)];
    // The row was found by this name without regard to case, so the index stays right.
    assignCell(cells[Name - 1], name);
    // Monitor, Track, OziExplorer ID, Status and Detail are not written here, so what they hold in
    // an existing row survives a new position.
    cells[SymbolNumber - 1] = numberText(symbolNumber);
    cells[Latitude - 1] = numberText(latitude);
    cells[Longitude - 1] = numberText(longitude);
    cells[Altitude - 1] = numberText(altitude);
    cells[Speed - 1] = numberText(speed);
    cells[Heading - 1] = numberText(course);
    assignCell(cells[Description - 1], description);
    const double shownLocal = receivedAt - offsetMinutes / 1440 + timeZoneBias_ / 1440.0;
    cells[LastUpdated - 1] = locale_.generalDate(shownLocal) + " Local";
    // Dates are counted in days, so minutes are divided by 1440: an offset of 60 adds about
    // 0.0417.
    cells[DateSerial - 1] =
        numberText(receivedAtUtc ? *receivedAtUtc : receivedAt + offsetMinutes / 1440);
    assignCell(cells[DataSource - 1], datasource);
    assignCell(cells[Line - 1], line);
    cells[Colour - 1] = numberText(colour);
    if (observer_)
        observer_->rowChanged(row);

    // Comes last, so the upload finds the row complete and the observer already told.
    if (OziUpload)
        OziUpload(row);
}

void StationTable::sortByColumn(int column, bool ascending)
{
    using namespace StationColumn;
    if (column < 1 || column > Count || rows_.size() < 2)
        return;
    // Last Updated is formatted text, whose alphabetical order need not be the order of time;
    // DateSerial holds the moment as a number.
    const int keyColumn = column == LastUpdated ? DateSerial : column;
    const std::size_t keyIndex = static_cast<std::size_t>(keyColumn - 1);

    // Positions are sorted first and the rows moved once afterwards. Keys 3, 1, 2 in ascending
    // order give 1, 2, 0: the row at position 1 becomes the top one.
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (isNumericColumn(keyColumn)) {
        // Each cell is parsed once here instead of at every comparison.
        std::vector<double> keys(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            keys[i] = cellNumber(rows_[i][keyIndex]);
        // Descending swaps the operands rather than negating the result, so equal keys compare
        // false both ways. The sort requires that, and it keeps such rows in their order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = compareFolded(rows_[a][keyIndex], rows_[b][keyIndex]);
            return ascending ? c < 0 : c > 0;
        });
    }

    std::deque<StationRow> sorted;
    for (std::size_t i : order)
        sorted.push_back(std::move(rows_[i]));
    rows_ = std::move(sorted);
    // Set before the observer is told, so a lookup from its callback already sees the new
    // positions.
    indexDirty_ = true;
    if (observer_)
        observer_->rowsReordered();
}

void StationTable::clear()
{
    if (observer_)
        observer_->tableAboutToBeCleared();
    rows_.clear();
    index_.clear();
    // An empty index matches an empty table, so nothing is left to rebuild.
    indexDirty_ = false;
    if (observer_)
        observer_->tableCleared();
}

void StationTable::removeRows(std::vector<int> rows)
{
    // Numbers outside the table go first, since those left are used as positions unchecked.
    // Sorting then brings duplicates together for std::unique and makes runs visible as
    // neighbours.
    std::erase_if(rows, [this](int row) { return row < 1 || row > rowCount(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    // Counts rows, not runs: 65 adjacent rows also go this way, though they would form a single
    // run.
    if (rows.size() > removalRunLimit) {
        // One pass over the table, whatever the number of rows removed.
        if (observer_)
            observer_->tableAboutToBeCleared();
        std::vector<bool> removed(rows_.size(), false);
        for (int row : rows)
            removed[static_cast<std::size_t>(row - 1)] = true;
        std::deque<StationRow> kept;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (!removed[i])
                kept.push_back(std::move(rows_[i]));
        rows_ = std::move(kept);
        indexDirty_ = true;
        if (observer_)
            observer_->tableCleared();
        return;
    }
    // Bottom run first, so the numbers of the runs above stay right.
    std::size_t end = rows.size();
    // Each pass takes the longest run of consecutive numbers ending at end - 1. For rows 2, 3 and
    // 7 it removes 7 first, then 2 to 3.
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
            --begin;
        const int first = rows[begin];
        const int last = rows[end - 1];
        if (observer_)
            observer_->rowsAboutToBeRemoved(first, last);
        // The range excludes its end, so the 1-based last serves as it is: rows 2 to 3 erase
        // positions 1 and 2.
        rows_.erase(rows_.begin() + (first - 1), rows_.begin() + last);
        indexDirty_ = true;
        if (observer_)
            observer_->rowsRemoved(first, last);
        end = begin;
    }
}
