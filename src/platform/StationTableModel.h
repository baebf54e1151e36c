#pragma once

#include "intake/StationChanges.h"
#include "intake/StationTable.h"

#include <QAbstractTableModel>
#include <QLocale>

#include <functional>
#include <vector>

// The station table as a Qt model: row r and column c of the table are model row r - 1 and
// column c - 1. It learns of the stations as every other reader does, from the batches of
// changes by id (subscribe it to the pipeline first, so the grid shows a batch before anyone
// reads it): a new station inserts one row, an update repaints that row alone, a station that
// left removes its row. Sorts and single cells written outside a line (check marks, waypoint
// numbers) are no change of a station, so it also watches the table for those two alone.
class StationTableModel final : public QAbstractTableModel,
                                public StationSubscriber,
                                private StationTableObserver {
    Q_OBJECT
public:
    // The cell's text as the table holds it (numbers with "."), for tests and copy actions.
    static constexpr int CellTextRole = Qt::UserRole + 1;

    StationTableModel(StationTable& table, const QLocale& locale, QObject* parent = nullptr);
    ~StationTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Check-box columns only: writes "1" or "0" into the cell, then emits buttonClicked.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    static bool isCheckBoxColumn(int tableColumn);
    // Installed by the main window: a plain-text tooltip of the Name cell of a table row
    // (counted from 1); empty for none.
    std::function<QString(int tableRow)> nameToolTip;
    // Bytes of a cell as text: UTF-8 when they are valid UTF-8 (locale texts), else one
    // character per byte (packet text from the air).
    static QString cellText(const std::string& bytes);

    // True while rows leave the table: a view's current row that moves now moves because its
    // station left, not because the user chose another.
    bool removingRows() const { return removingRows_; }

    void stationsChanged(const StationChanges& changes) override;

signals:
    // A check box changed by the user; table column and row, counted from 1.
    void buttonClicked(int col, int row);

private:
    // Rows added, written and removed come in the batches.
    void rowAboutToBeAdded(int) override { }
    void rowAdded(int) override { }
    void rowChanged(int) override { }
    void cellEdited(int row, int column) override;
    void rowsReordered() override;

    // The rows the view knows of, as the last batch left them.
    void showTableAnew();
    // Removes the rows of these ids, run by run from the bottom; false when they are too
    // many to tell one by one.
    bool removeShown(const std::vector<RemovedStation>& removed);
    // Whether the table's rows are the ones shown (in order) followed by new ones.
    bool tableExtendsShown(const StationChanges& changes) const;
    // The table's row of a model row, 0 when its station left.
    int tableRowOf(int modelRow) const;

    QString displayText(int tableRow, int tableColumn) const;

    StationTable& table_;
    QLocale locale_;
    // The ids of the rows shown, top to bottom: between a change of the table and its batch
    // the view still sees these.
    std::vector<StationId> shown_;
    bool sorting_ = false;
    bool removingRows_ = false;
};
