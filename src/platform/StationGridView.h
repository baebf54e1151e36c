#pragma once

#include <QTableView>

class StationTableModel;

// The station grid: a table view over StationTableModel that reports check-box clicks and
// double clicks in the table's own coordinates (columns and rows from 1, row 0 = header).
class StationGridView final : public QTableView {
    Q_OBJECT
public:
    explicit StationGridView(QWidget* parent = nullptr);

    void setStationModel(StationTableModel* model);
    StationTableModel* stationModel() const { return model_; }

    // No rows yet, the two check-box columns, the DateSerial column hidden.
    void applyStartupLayout();

    // The height that shows the header and every row, with the scroll bar below them when
    // the columns do not fit.
    int heightForAllRows() const;
    // The height that shows the header and `rows` rows of the default height, with the scroll
    // bar when the columns are wider than the grid; also before the grid is first shown.
    int heightForRows(int rows) const;

signals:
    // After the check box at (col, row) changed.
    void buttonClicked(int col, int row);
    // A double click on a station's cell (row >= 1) or on a column header (row 0).
    void dblClick(int col, int row);

private:
    StationTableModel* model_ = nullptr;
};
