#pragma once
// What the station grid does on a check-box click, a double click on a station's cell and a
// double click on a column header. The main window's grid handlers call these.

#include <cstdint>
#include <functional>
#include <string>

class ConnectionCheck;
class OziApi;
class StationTable;

class GridActions {
public:
    // `upload` sends one row to the map program again, as the map output does.
    GridActions(StationTable& table, OziApi& api, const ConnectionCheck& link,
                std::function<void(std::int32_t row)> upload);

    // After a check box changed. Monitor (column 2) uploads the row twice, Track (column 3)
    // once; checking Track starts the moving map when connected and clears every other
    // row's Track box, so that one station at most feeds the moving map.
    void vaSpread1_ButtonClicked(std::int32_t col, std::int32_t row);
    // row 0 is the header row: sorts by that column (14 is taken as 13), reversing the
    // direction when it already is the sort key. Otherwise remembers the row's Name in
    // `callsign`, uploads the first row of that name, then the row itself.
    void vaSpread1_DblClick(std::int32_t col, std::int32_t row);
    void OziUploadByName();
    // "Clear &Waypoints": removes every station's waypoint from the map, one delete by name
    // a row while connected, and writes 0 into every ID cell. The rows stay.
    void clearWaypoints();

    // The Name of the row last double-clicked.
    std::string callsign;
    // Told the result of every start of the moving map (0: started), so the window can report
    // a failure; may be empty.
    std::function<void(int result)> movingMapStarted;

    // 0 before the first header double click; the first sort is ascending.
    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return sortAscending_; }

private:
    StationTable& table_;
    OziApi& api_;
    const ConnectionCheck& link_;
    std::function<void(std::int32_t row)> upload_;
    int sortColumn_ = 0;
    bool sortAscending_ = true;
};
