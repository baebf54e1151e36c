/*
 * Turns clicks on the station grid into uploads, moving-map starts and sorts. Rows count from 1,
 * and row 0 stands for the header, which leads to a sort and no upload. Check-box states live in
 * the table as cell texts, so the handlers read and write them there. A double click passes its
 * name to OziUploadByName through `callsign`.
 */
#include "ozi/GridActions.h"

#include "intake/StationTable.h"
#include "ozi/ConnectionCheck.h"
#include "ozi/OziApi.h"

#include <charconv>

namespace {

// The whole text must parse as 1: "1" and "01" count, while "", " 1" and "1.0" do not.
bool isChecked(const std::string& text)
{
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && value == 1;
}

}  // namespace

GridActions::GridActions(StationTable& table, OziApi& api, const ConnectionCheck& link,
                         std::function<void(std::int32_t row)> upload)
    : table_(table),
      api_(api),
      link_(link),
      upload_(std::move(upload))
{ }

void GridActions::vaSpread1_ButtonClicked(std::int32_t col, std::int32_t row)
{
    if (row < 1 || row > table_.rowCount())
        return;
    if (col == StationColumn::Monitor)
        upload_(row);
    if (col == StationColumn::Track && isChecked(table_.cell(row, StationColumn::Track))) {
        if (link_.OziExplorerRunning()) {
            const int result = api_.oziStartMMapi();
            if (movingMapStarted)
                movingMapStarted(result);
        }
        // Runs with or without a connection. An empty cell also differs from "0" and is set.
        for (std::int32_t other = 1; other <= table_.rowCount(); ++other) {
            if (other != row && table_.cell(other, StationColumn::Track) != "0")
                table_.setCell(other, StationColumn::Track, "0");
        }
    }
    upload_(row);
}

void GridActions::vaSpread1_DblClick(std::int32_t col, std::int32_t row)
{
    if (row == 0) {
        if (col == StationColumn::DateSerial)
            col = StationColumn::LastUpdated;
        if (col < 1 || col > StationColumn::Count)
            return;
        // Compared after the column swap above, so both date headers toggle one direction. A new
        // column keeps the direction last used.
        if (col == sortColumn_)
            sortAscending_ = !sortAscending_;
        sortColumn_ = col;
        table_.sortByColumn(col, sortAscending_);
        return;
    }
    if (row < 1 || row > table_.rowCount())
        return;
    callsign = table_.cell(row, StationColumn::Name);
    OziUploadByName();
    upload_(row);
}

void GridActions::OziUploadByName()
{
    const int row = table_.FindStationRow(callsign);
    if (row > 0)
        upload_(row);
}
