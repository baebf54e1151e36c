#pragma once
// The stations heard: one row per station or object name that came with a position.
// Each row is a typed record (intake/StationRecord.h) with an id of its own; the 18 cells the
// grid shows are texts rendered from it. Rows are numbered from 1, columns from 1 to 18. The
// check-box columns Monitor and Track hold "1" when checked and "0" when clear; a new row
// starts with both clear and OziExplorer ID "0".

#include "base/LastValueText.h"
#include "intake/StationRecord.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class LocaleTexts;

namespace StationColumn {
constexpr int OziExplorerId = 1;
constexpr int Monitor = 2;
constexpr int Track = 3;
constexpr int Name = 4;
constexpr int SymbolNumber = 5;
constexpr int Latitude = 6;
constexpr int Longitude = 7;
constexpr int Altitude = 8;
constexpr int Speed = 9;
constexpr int Heading = 10;
constexpr int Status = 11;
constexpr int Description = 12;
constexpr int LastUpdated = 13;
constexpr int DateSerial = 14;
constexpr int DataSource = 15;
constexpr int Line = 16;
constexpr int Detail = 17;
constexpr int Colour = 18;
constexpr int Count = 18;
}  // namespace StationColumn

using StationRow = std::array<std::string, StationColumn::Count>;

// One decoded position as the table writes it.
struct StationReport {
    std::string name;
    std::int16_t symbolNumber = 0;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double speed = 0;
    double course = 0;
    std::string description;
    std::string datasource;
    std::string line;
    std::int32_t colour = 0;
    double receivedAt = 0;
    double offsetMinutes = 0;
    // The reception moment in UTC when known; otherwise receivedAt + offsetMinutes / 1440.
    std::optional<double> receivedAtUtc;
    // The decoder's symbol bytes, 0 when the report carried none.
    char symbolTable = 0;
    char symbolCode = 0;
    bool isObject = false;
    bool isItem = false;
    // What the station said with this packet; empty keeps the one it said last.
    std::string comment;
};

// Told about every change, so that a view can repaint exactly what changed.
class StationTableObserver {
public:
    virtual ~StationTableObserver() = default;
    virtual void rowAboutToBeAdded(int row) = 0;  // row = the new row's number
    virtual void rowAdded(int row) = 0;
    virtual void rowChanged(int row) = 0;  // any cells of that row
    // A cell written by setCell (a check mark, a waypoint number: edits that no line makes),
    // told after rowChanged.
    virtual void cellEdited(int /*row*/, int /*column*/) { }
    virtual void rowsReordered() = 0;  // after a sort
    // Around a clear of every row, and around a removal of many rows at once.
    virtual void tableAboutToBeCleared() { }
    virtual void tableCleared() { }
    // Around the removal of the rows first to last (numbers before the removal).
    virtual void rowsAboutToBeRemoved(int /*first*/, int /*last*/) { }
    virtual void rowsRemoved(int /*first*/, int /*last*/) { }
};

class StationTable {
public:
    StationTable(const LocaleTexts& locale, std::int32_t timeZoneBias);

    static const std::array<std::string_view, StationColumn::Count>& headerTexts();
    static bool isNumericColumn(int column);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Empty text for a cell outside the table.
    const std::string& cell(int row, int column) const;
    // Ignored for a cell outside the table. A number column's record field becomes the number
    // the text starts with (0 when none); the cell shows the text as given.
    void setCell(int row, int column, std::string text);

    // The record of a row; an empty record (id 0) outside the table.
    const StationRecord& record(int row) const;
    // The row of the station with that id; 0 when it is not in the table.
    int rowOfId(StationId id) const;
    // The station of that row counts as moving from now on (a rebuild that feeds only a
    // station's last lines knows it moved before them). Ignored outside the table.
    void markMoved(int row);
    // The id the next new station gets.
    StationId nextId() const { return nextId_; }
    // While set, a station first written under one of these folded names takes the id given
    // there instead of a new one: a rebuild brings back the stations it had.
    void reuseIds(std::unordered_map<std::string, StationId> ids) { reusedIds_ = std::move(ids); }

    // The first row from the top whose Name equals `name` without regard to (ASCII) case; 0 when
    // none.
    int FindStationRow(std::string_view name) const;
    // The same for a name already folded (foldedStationName).
    int findFoldedRow(const std::string& foldedName) const;

    // Writes one decoded position into the row of its name, adding the row when the name is
    // new, and returns the row's number. `receivedAtUtc`, when given, is the reception moment in
    // UTC for the DateSerial column; otherwise it is receivedAt + offsetMinutes / 1440.
    int UpdateStation(const std::string& name, std::int16_t symbolNumber, double latitude,
                      double longitude, double altitude, double speed, double course,
                      const std::string& description, const std::string& datasource,
                      const std::string& line, std::int32_t colour, double receivedAt,
                      double offsetMinutes, const double* receivedAtUtc = nullptr);
    int UpdateStation(const StationReport& report);

    // Removes every row.
    void clear();

    // A refill writes the table again from a list of lines, in place: each row's first write
    // since beginRefill starts its history anew (kind, symbol, first heard), as a new row's
    // would, and endRefill removes the rows no line wrote and puts the others in the order of
    // their first write, so the table ends as clearing it and feeding the lines would leave it,
    // but for the rows' ids, check marks and waypoint numbers, which stay. The observer hears
    // of it as one change of the whole table. endRefill returns the names of the stations
    // removed (none whose name another row still has), top to bottom.
    void beginRefill();
    std::vector<std::string> endRefill();
    bool refilling() const { return refilling_; }
    // After a refill: whether the row shows what it showed before it (its line and data
    // source; the rest follows from the line), so its waypoint need not be sent again.
    bool showsWhatItShowedBeforeRefill(int row) const;
    // Removes the rows of these numbers (any order, duplicates and numbers outside the table
    // ignored); the rows below move up. Few rows are announced run by run, many as one change
    // of the whole table.
    void removeRows(std::vector<int> rows);
    // Past this many rows a removal is announced as a change of the whole table.
    static constexpr std::size_t removalRunLimit = 64;
    // Rows removed one run at a time keep the others' look-ups; past this many since the
    // last sort the rows' keys are numbered afresh.
    static constexpr std::size_t maxKeyGaps = 256;

    // Sorts all rows by one column, whole rows moving; equal keys keep their order.
    // Numeric columns compare as numbers, Last Updated by its DateSerial value, text
    // columns without regard to case. Column 14 sorts like column 13.
    void sortByColumn(int column, bool ascending);

    void setObserver(StationTableObserver* observer) { observer_ = observer; }

    std::int32_t timeZoneBias() const { return timeZoneBias_; }

private:
    struct Row {
        StationRecord record;
        // The texts of the columns not held by the record's own strings, rendered when written.
        StationRow cells;
        // Kept from before the running or last refill, to tell whether it changed.
        bool existedBeforeRefill = false;
        std::string lineBeforeRefill;
        std::string datasourceBeforeRefill;
        std::size_t refillOrder = 0;
        // Grows from the top row down; a removal leaves the others' keys as they were, so the
        // indices, which hold keys, stay right without a rebuild.
        std::uint64_t positionKey = 0;
    };
    // The 0-based index of the row holding that key: the key less the keys gone below it.
    std::size_t indexOfKey(std::uint64_t key) const;
    // Keys 0, 1, 2... from the top, after rows changed places.
    void renumberKeys();
    // Notes the keys of the rows first to last (1-based), about to leave; past
    // maxKeyGaps the keys are numbered afresh and the indices' keys with them.
    void noteKeysGone(int first, int last);
    void compactKeysIfMany();
    // Drops the name and id of the row at index i, about to leave, from the indices; the rows
    // from index staysFrom down stay.
    void forgetRow(std::size_t i, std::size_t staysFrom);
    void rebuildIndex() const;
    void rebuildIdIndex() const;
    int rowInRefillOrder(const std::string& foldedName) const;
    void forgetRemovedTail(std::size_t kept);
    static const std::string& cellOf(const Row& row, int column);

    const LocaleTexts& locale_;
    std::int32_t timeZoneBias_;
    // A deque: adding a row never moves the others, so the table does not stop to copy
    // megabytes of cells whenever it outgrows its storage, and references to rows stay good.
    std::deque<Row> rows_;
    // Folded name -> position key of the first row from the top with that name.
    mutable std::unordered_map<std::string, std::uint64_t> index_;
    mutable bool indexDirty_ = false;
    // No two rows share a folded name (as of the last index build; rows added since are new
    // names), so a row whose name matches is the row the index would give.
    mutable bool namesUnique_ = true;
    // Id -> position key; rebuilt after a sort or a removal of many rows.
    mutable std::unordered_map<StationId, std::uint64_t> idIndex_;
    mutable bool idIndexDirty_ = false;
    // Every key below nextKey_ is a row's, but for those in keyGaps_ (sorted): the keys of
    // rows removed since the keys were last numbered afresh.
    std::uint64_t nextKey_ = 0;
    std::vector<std::uint64_t> keyGaps_;
    StationId nextId_ = 1;
    std::uint64_t refill_ = 0;
    bool refilling_ = false;
    std::size_t refillWrites_ = 0;
    std::unordered_map<std::string, StationId> reusedIds_;
    StationTableObserver* observer_ = nullptr;
    LastValueText lastUpdatedText_;
    LastValueText dateSerialText_;
};
