#pragma once

#include "intake/StationTable.h"

#include <QAbstractTableModel>
#include <QLocale>

#include <functional>

// The station table as a Qt model: row r and column c of the table are model row r - 1 and
// column c - 1. It follows the table through StationTableObserver, so an update of one
// station repaints that row alone and a new station inserts one row.
class StationTableModel final : public QAbstractTableModel, private StationTableObserver {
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

signals:
    // A check box changed by the user; table column and row, counted from 1.
    void buttonClicked(int col, int row);

private:
    void rowAboutToBeAdded(int row) override;
    void rowAdded(int row) override;
    void rowChanged(int row) override;
    void rowsReordered() override;
    void tableAboutToBeCleared() override;
    void tableCleared() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved(int first, int last) override;

    QString displayText(int tableRow, int tableColumn) const;

    StationTable& table_;
    QLocale locale_;
    bool sorting_ = false;
    bool removingRows_ = false;
};
