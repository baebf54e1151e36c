#include "intake/StationTable.h"

#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "base/RunsFromBottom.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <unordered_set>

namespace {

bool equalFolded(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldedStationChar(x) == foldedStationChar(y);
           });
}

// Negative, zero or positive like strcmp, bytes compared as unsigned, ASCII letters folded.
int compareFolded(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = foldedStationChar(a[i]);
        const unsigned char y = foldedStationChar(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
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

// A number column's sort key, from the record; never NaN or infinite, so that the keys are
// totally ordered.
double sortNumber(const StationRecord& record, int column)
{
    using namespace StationColumn;
    double value = 0;
    switch (column) {
    case OziExplorerId:
        value = record.oziExplorerId;
        break;
    case SymbolNumber:
        value = record.symbolNumber;
        break;
    case Latitude:
        value = record.latitude;
        break;
    case Longitude:
        value = record.longitude;
        break;
    case Altitude:
        value = record.altitude;
        break;
    case Speed:
        value = record.speed;
        break;
    case Heading:
        value = record.course;
        break;
    case DateSerial:
        value = record.heardUtc;
        break;
    case Colour:
        value = record.colour;
        break;
    default:
        break;
    }
    return std::isfinite(value) ? value : 0;
}

const std::string emptyCell;
const StationRecord emptyRecord;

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

const std::string& StationTable::cellOf(const Row& row, int column)
{
    using namespace StationColumn;
    switch (column) {
    case Name:
        return row.record.name;
    case Description:
        return row.record.description;
    case DataSource:
        return row.record.datasource;
    case Line:
        return row.record.line;
    default:
        return row.cells[static_cast<std::size_t>(column - 1)];
    }
}

const std::string& StationTable::cell(int row, int column) const
{
    if (row < 1 || row > rowCount() || column < 1 || column > StationColumn::Count)
        return emptyCell;
    return cellOf(rows_[static_cast<std::size_t>(row - 1)], column);
}

const StationRecord& StationTable::record(int row) const
{
    if (row < 1 || row > rowCount())
        return emptyRecord;
    return rows_[static_cast<std::size_t>(row - 1)].record;
}

void StationTable::setCell(int row, int column, std::string text)
{
    using namespace StationColumn;
    if (row < 1 || row > rowCount() || column < 1 || column > Count)
        return;
    Row& target = rows_[static_cast<std::size_t>(row - 1)];
    StationRecord& record = target.record;
    switch (column) {
    case Name:
        // A new spelling of the same name leaves the index as it is; another name may change
        // which row comes first for two keys.
        if (!equalFolded(record.name, text))
            indexDirty_ = true;
        record.foldedName = foldedStationName(text);
        record.name = std::move(text);
        break;
    case Description:
        record.description = std::move(text);
        break;
    case DataSource:
        record.datasource = std::move(text);
        break;
    case Line:
        record.line = std::move(text);
        break;
    default: {
        const double number = cellNumber(text);
        switch (column) {
        case OziExplorerId:
            record.oziExplorerId = number;
            break;
        case Monitor:
            record.monitor = number == 1;
            break;
        case Track:
            record.track = number == 1;
            break;
        case SymbolNumber:
            record.symbolNumber =
                number >= -32768 && number <= 32767 ? static_cast<std::int16_t>(number) : 0;
            break;
        case Latitude:
            record.latitude = number;
            break;
        case Longitude:
            record.longitude = number;
            break;
        case Altitude:
            record.altitude = number;
            break;
        case Speed:
            record.speed = number;
            break;
        case Heading:
            record.course = number;
            break;
        case DateSerial:
            record.heardUtc = number;
            break;
        case Colour:
            record.colour = number >= -2147483648.0 && number <= 2147483647.0
                                ? static_cast<std::int32_t>(number)
                                : 0;
            break;
        default:
            break;
        }
        target.cells[static_cast<std::size_t>(column - 1)] = std::move(text);
    }
    }
    if (observer_) {
        observer_->rowChanged(row);
        observer_->cellEdited(row, column);
    }
}

void StationTable::markMoved(int row)
{
    if (row >= 1 && row <= rowCount())
        rows_[static_cast<std::size_t>(row - 1)].record.hasMoved = true;
}

std::size_t StationTable::indexOfKey(std::uint64_t key) const
{
    const auto gone = std::lower_bound(keyGaps_.begin(), keyGaps_.end(), key) - keyGaps_.begin();
    return static_cast<std::size_t>(key - static_cast<std::uint64_t>(gone));
}

void StationTable::renumberKeys()
{
    std::uint64_t key = 0;
    for (Row& row : rows_)
        row.positionKey = key++;
    nextKey_ = key;
    keyGaps_.clear();
}

void StationTable::noteKeysGone(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const std::uint64_t key = rows_[static_cast<std::size_t>(row - 1)].positionKey;
        keyGaps_.insert(std::lower_bound(keyGaps_.begin(), keyGaps_.end(), key), key);
    }
}

void StationTable::compactKeysIfMany()
{
    if (keyGaps_.size() <= maxKeyGaps)
        return;
    // Each key becomes its row's index, which is what the renumbering gives that row.
    if (!indexDirty_)
        for (auto& entry : index_)
            entry.second = indexOfKey(entry.second);
    if (!idIndexDirty_)
        for (auto& entry : idIndex_)
            entry.second = indexOfKey(entry.second);
    renumberKeys();
}

void StationTable::rebuildIndex() const
{
    index_.clear();
    index_.reserve(rows_.size());
    namesUnique_ = true;
    for (const Row& row : rows_)
        if (!index_.try_emplace(row.record.foldedName, row.positionKey).second)
            namesUnique_ = false;
    indexDirty_ = false;
}

void StationTable::rebuildIdIndex() const
{
    idIndex_.clear();
    idIndex_.reserve(rows_.size());
    for (const Row& row : rows_)
        idIndex_.emplace(row.record.id, row.positionKey);
    idIndexDirty_ = false;
}

int StationTable::FindStationRow(std::string_view name) const
{
    return rows_.empty() ? 0 : findFoldedRow(foldedStationName(name));
}

int StationTable::findFoldedRow(const std::string& foldedName) const
{
    if (rows_.empty())
        return 0;
    if (indexDirty_)
        rebuildIndex();
    const auto found = index_.find(foldedName);
    return found == index_.end() ? 0 : static_cast<int>(indexOfKey(found->second)) + 1;
}

int StationTable::rowInRefillOrder(const std::string& foldedName) const
{
    // A seek feeds the stations in the order they stand (first heard), each with one or two
    // lines: the station a line writes is usually the next row, or the one just written. A
    // match by name is the row the index holds as long as no two rows share a name.
    if (indexDirty_ || !namesUnique_)
        return 0;
    const std::size_t next = refillWrites_;
    if (next < rows_.size() && rows_[next].record.foldedName == foldedName)
        return static_cast<int>(next) + 1;
    if (next > 0 && next <= rows_.size() && rows_[next - 1].record.foldedName == foldedName)
        return static_cast<int>(next);
    return 0;
}

int StationTable::rowOfId(StationId id) const
{
    if (id == 0 || rows_.empty())
        return 0;
    if (idIndexDirty_)
        rebuildIdIndex();
    const auto found = idIndex_.find(id);
    return found == idIndex_.end() ? 0 : static_cast<int>(indexOfKey(found->second)) + 1;
}

int StationTable::UpdateStation(const std::string& name, std::int16_t symbolNumber, double latitude,
                                double longitude, double altitude, double speed, double course,
                                const std::string& description, const std::string& datasource,
                                const std::string& line, std::int32_t colour, double receivedAt,
                                double offsetMinutes, const double* receivedAtUtc)
{
    StationReport report;
    report.name = name;
    report.symbolNumber = symbolNumber;
    report.latitude = latitude;
    report.longitude = longitude;
    report.altitude = altitude;
    report.speed = speed;
    report.course = course;
    report.description = description;
    report.datasource = datasource;
    report.line = line;
    report.colour = colour;
    report.receivedAt = receivedAt;
    report.offsetMinutes = offsetMinutes;
    if (receivedAtUtc)
        report.receivedAtUtc = *receivedAtUtc;
    return UpdateStation(report);
}

int StationTable::UpdateStation(const StationReport& report)
{
    using namespace StationColumn;
    const std::string& name = report.name;
    std::string folded = foldedStationName(name);
    int row = refilling_ ? rowInRefillOrder(folded) : 0;
    if (row == 0)
        row = findFoldedRow(folded);
    const double heardUtc = report.receivedAtUtc ? *report.receivedAtUtc
                                                 : report.receivedAt + report.offsetMinutes / 1440;
    bool added = false;
    StationTableObserver* const observer = refilling_ ? nullptr : observer_;
    if (row == 0) {
        added = true;
        row = rowCount() + 1;
        if (observer)
            observer->rowAboutToBeAdded(row);
        Row fresh;
        StationRecord& record = fresh.record;
        const auto reused = reusedIds_.find(folded);
        if (reused != reusedIds_.end()) {
            record.id = reused->second;
            reusedIds_.erase(reused);
        } else {
            record.id = nextId_++;
        }
        record.name = name;
        record.firstHeardUtc = heardUtc;
        record.refill = refill_;
        fresh.refillOrder = refillWrites_++;
        fresh.cells[OziExplorerId - 1] = "0";
        fresh.cells[Monitor - 1] = "0";
        fresh.cells[Track - 1] = "0";
        fresh.positionKey = nextKey_++;
        if (!indexDirty_)
            index_.try_emplace(folded, fresh.positionKey);
        if (!idIndexDirty_)
            idIndex_.emplace(record.id, fresh.positionKey);
        record.foldedName = std::move(folded);
        rows_.push_back(std::move(fresh));
        if (observer)
            observer->rowAdded(row);
    }

    Row& target = rows_[static_cast<std::size_t>(row - 1)];
    StationRecord& record = target.record;
    StationRow& cells = target.cells;
    if (record.refill != refill_) {
        // The first write of a refill: the station starts as if new, its texts from before
        // kept aside (the buffers change places, so nothing is allocated).
        record.refill = refill_;
        target.refillOrder = refillWrites_++;
        target.existedBeforeRefill = true;
        target.lineBeforeRefill.swap(record.line);
        target.datasourceBeforeRefill.swap(record.datasource);
        record.hasMoved = false;
        record.symbolTable = 0;
        record.symbolCode = 0;
        record.firstHeardUtc = heardUtc;
        added = true;
    }
    // A second place or a reported speed makes the station a moving one for good.
    if (!added && (record.latitude != report.latitude || record.longitude != report.longitude))
        record.hasMoved = true;
    if (report.speed > 0)
        record.hasMoved = true;
    // The row was found by this name without regard to case, so the index and the folded
    // name stay right.
    assignCell(record.name, name);
    record.symbolNumber = report.symbolNumber;
    if (report.symbolCode != 0) {
        record.symbolTable = report.symbolTable;
        record.symbolCode = report.symbolCode;
    }
    record.latitude = report.latitude;
    record.longitude = report.longitude;
    record.altitude = report.altitude;
    record.speed = report.speed;
    record.course = report.course;
    assignCell(record.description, report.description);
    record.lastUpdatedLocal =
        report.receivedAt - report.offsetMinutes / 1440 + timeZoneBias_ / 1440.0;
    record.heardUtc = heardUtc;
    assignCell(record.datasource, report.datasource);
    assignCell(record.line, report.line);
    record.colour = report.colour;
    record.isObject = report.isObject;
    record.isItem = report.isItem;
    if (!report.comment.empty())
        record.comment = report.comment;

    cells[SymbolNumber - 1] = numberText(record.symbolNumber);
    cells[Latitude - 1] = numberText(record.latitude);
    cells[Longitude - 1] = numberText(record.longitude);
    cells[Altitude - 1] = numberText(record.altitude);
    cells[Speed - 1] = numberText(record.speed);
    cells[Heading - 1] = numberText(record.course);
    cells[LastUpdated - 1] = lastUpdatedText_.of(
        record.lastUpdatedLocal, [this](double at) { return locale_.generalDate(at) + " Local"; });
    cells[DateSerial - 1] =
        dateSerialText_.of(record.heardUtc, [](double at) { return numberText(at); });
    cells[Colour - 1] = numberText(record.colour);
    if (observer)
        observer->rowChanged(row);
    return row;
}

void StationTable::sortByColumn(int column, bool ascending)
{
    using namespace StationColumn;
    if (column < 1 || column > Count || rows_.size() < 2)
        return;
    const int keyColumn = column == LastUpdated ? DateSerial : column;

    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (isNumericColumn(keyColumn)) {
        std::vector<double> keys(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            keys[i] = sortNumber(rows_[i].record, keyColumn);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = compareFolded(cellOf(rows_[a], keyColumn), cellOf(rows_[b], keyColumn));
            return ascending ? c < 0 : c > 0;
        });
    }

    std::deque<Row> sorted;
    for (std::size_t i : order)
        sorted.push_back(std::move(rows_[i]));
    rows_ = std::move(sorted);
    renumberKeys();
    indexDirty_ = true;
    idIndexDirty_ = true;
    if (observer_)
        observer_->rowsReordered();
}

void StationTable::clear()
{
    if (observer_)
        observer_->tableAboutToBeCleared();
    rows_.clear();
    renumberKeys();
    index_.clear();
    indexDirty_ = false;
    idIndex_.clear();
    idIndexDirty_ = false;
    if (observer_)
        observer_->tableCleared();
}

void StationTable::beginRefill()
{
    if (observer_)
        observer_->tableAboutToBeCleared();
    ++refill_;
    refilling_ = true;
    refillWrites_ = 0;
    for (Row& row : rows_)
        row.existedBeforeRefill = false;
    if (indexDirty_ && !rows_.empty())
        rebuildIndex();
}

std::vector<std::string> StationTable::endRefill()
{
    refilling_ = false;
    std::vector<std::string> removed;
    std::vector<Row*> kept;
    kept.reserve(rows_.size());
    for (Row& row : rows_)
        if (row.record.refill == refill_)
            kept.push_back(&row);
    const auto firstWritten = [](const Row* a, const Row* b) {
        return a->refillOrder < b->refillOrder;
    };
    // Written in the order they stand, as a seek writes them: nothing to sort.
    if (!std::is_sorted(kept.begin(), kept.end(), firstWritten))
        std::stable_sort(kept.begin(), kept.end(), firstWritten);
    // A row no line wrote whose name a written row has (the user typed it into the grid)
    // leaves, but its name stays on the map.
    if (kept.size() < rows_.size()) {
        std::unordered_set<std::string_view> keptNames;
        keptNames.reserve(kept.size());
        for (const Row* row : kept)
            keptNames.insert(row->record.foldedName);
        for (const Row& row : rows_)
            if (row.record.refill != refill_ && !keptNames.contains(row.record.foldedName))
                removed.push_back(row.record.name);
    }
    // Usually the rows kept are the top ones in their order already (a seek back drops the
    // stations heard last, one forward adds them below): then only the rest goes.
    bool inPlace = true;
    for (std::size_t i = 0; i < kept.size() && inPlace; ++i)
        inPlace = kept[i] == &rows_[i];
    if (inPlace) {
        forgetRemovedTail(kept.size());
        rows_.erase(rows_.begin() + std::ptrdiff_t(kept.size()), rows_.end());
        // The keys gone were the highest: those of later rows follow the last that stays.
        nextKey_ = rows_.empty() ? 0 : rows_.back().positionKey + 1;
        keyGaps_.erase(std::lower_bound(keyGaps_.begin(), keyGaps_.end(), nextKey_),
                       keyGaps_.end());
    } else {
        std::deque<Row> ordered;
        for (Row* row : kept)
            ordered.push_back(std::move(*row));
        rows_ = std::move(ordered);
        renumberKeys();
        indexDirty_ = true;
        idIndexDirty_ = true;
    }
    if (observer_)
        observer_->tableCleared();
    return removed;
}

void StationTable::forgetRemovedTail(std::size_t kept)
{
    // The rows above stay where they are: only the names and ids of those going leave the
    // indices, which are not built anew on the next look-up.
    for (std::size_t i = kept; i < rows_.size(); ++i)
        forgetRow(i, rows_.size());
}

void StationTable::forgetRow(std::size_t i, std::size_t staysFrom)
{
    const Row& leaving = rows_[i];
    const StationRecord& record = leaving.record;
    if (!idIndexDirty_)
        idIndex_.erase(record.id);
    if (indexDirty_)
        return;
    const auto found = index_.find(record.foldedName);
    // A row above of the same name stays the one the name finds.
    if (found == index_.end() || found->second != leaving.positionKey)
        return;
    if (!namesUnique_) {
        // The name may stand lower down too: its next row that stays becomes the first.
        for (std::size_t below = staysFrom; below < rows_.size(); ++below) {
            if (rows_[below].record.foldedName == record.foldedName) {
                found->second = rows_[below].positionKey;
                return;
            }
        }
    }
    index_.erase(found);
}

bool StationTable::showsWhatItShowedBeforeRefill(int row) const
{
    if (row < 1 || row > rowCount())
        return false;
    const Row& target = rows_[static_cast<std::size_t>(row - 1)];
    return target.existedBeforeRefill && target.record.line == target.lineBeforeRefill &&
           target.record.datasource == target.datasourceBeforeRefill;
}

void StationTable::removeRows(std::vector<int> rows)
{
    std::erase_if(rows, [this](int row) { return row < 1 || row > rowCount(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    if (rows.size() > removalRunLimit) {
        // One pass over the table, whatever the number of rows removed.
        if (observer_)
            observer_->tableAboutToBeCleared();
        std::vector<bool> removed(rows_.size(), false);
        for (int row : rows)
            removed[static_cast<std::size_t>(row - 1)] = true;
        std::deque<Row> kept;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (!removed[i])
                kept.push_back(std::move(rows_[i]));
        rows_ = std::move(kept);
        renumberKeys();
        indexDirty_ = true;
        idIndexDirty_ = true;
        if (observer_)
            observer_->tableCleared();
        return;
    }
    forEachRunFromBottom(rows, [this](int first, int last) {
        if (observer_)
            observer_->rowsAboutToBeRemoved(first, last);
        // The rows below keep their keys, so the indices need only forget the rows going.
        for (int row = first; row <= last; ++row)
            forgetRow(static_cast<std::size_t>(row - 1), static_cast<std::size_t>(last));
        noteKeysGone(first, last);
        rows_.erase(rows_.begin() + (first - 1), rows_.begin() + last);
        if (observer_)
            observer_->rowsRemoved(first, last);
    });
    compactKeysIfMany();
}
