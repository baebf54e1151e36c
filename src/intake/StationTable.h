#pragma once
// The stations heard: one row per station or object name that came with a position.
// Rows are numbered from 1, columns from 1 to 18; every cell holds text. The check-box
// columns Monitor and Track hold "1" when checked and "0" when clear; a new row starts
// with both clear and OziExplorer ID "0".

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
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

// Told about every change, so that a view can repaint exactly what changed.
class StationTableObserver {
public:
    virtual ~StationTableObserver() = default;
    virtual void rowAboutToBeAdded(int row) = 0;  // row = the new row's number
    virtual void rowAdded(int row) = 0;
    virtual void rowChanged(int row) = 0;  // any cells of that row
    virtual void rowsReordered() = 0;      // after a sort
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
    // Ignored for a cell outside the table.
    void setCell(int row, int column, std::string text);

    // The first row from the top whose Name equals `name` without regard to (ASCII) case; 0 when
    // none.
    int FindStationRow(std::string_view name) const;

    // Writes one decoded position into the row of its name, adding the row when the name is
    // new, then calls OziUpload(row). `receivedAtUtc`, when given, is the reception moment in
    // UTC for the DateSerial column; otherwise it is receivedAt + offsetMinutes / 1440.
    void UpdateStation(const std::string& name, std::int16_t symbolNumber, double latitude,
                       double longitude, double altitude, double speed, double course,
                       const std::string& description, const std::string& datasource,
                       const std::string& line, std::int32_t colour, double receivedAt,
                       double offsetMinutes, const double* receivedAtUtc = nullptr);

    // Removes every row.
    void clear();
    // Removes the rows of these numbers (any order, duplicates and numbers outside the table
    // ignored); the rows below move up. Few rows are announced run by run, many as one change
    // of the whole table.
    void removeRows(std::vector<int> rows);
    // Past this many rows a removal is announced as a change of the whole table.
    static constexpr std::size_t removalRunLimit = 64;

    // Sorts all rows by one column, whole rows moving; equal keys keep their order.
    // Numeric columns compare as numbers, Last Updated by its DateSerial value, text
    // columns without regard to case. Column 14 sorts like column 13.
    void sortByColumn(int column, bool ascending);

    // Installed by the main window: the waypoint upload of the row just written.
    std::function<void(std::int32_t row)> OziUpload;

    void setObserver(StationTableObserver* observer) { observer_ = observer; }

    std::int32_t timeZoneBias() const { return timeZoneBias_; }

private:
    void rebuildIndex() const;

    const LocaleTexts& locale_;
    std::int32_t timeZoneBias_;
    // A deque: adding a row never moves the others, so the table does not stop to copy
    // megabytes of cells whenever it outgrows its storage, and references to rows stay good.
    std::deque<StationRow> rows_;
    // Folded name -> 0-based row index of the first row from the top with that name.
    mutable std::unordered_map<std::string, int> index_;
    mutable bool indexDirty_ = false;
    StationTableObserver* observer_ = nullptr;
};
