#include "platform/StationGridView.h"

#include "intake/StationTable.h"
#include "platform/StationTableModel.h"

#include <QHeaderView>

StationGridView::StationGridView(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    // Fixed row heights: sizing rows to their contents would measure every row of a large table.
    // Compact rows and header let the main window's low grid show a station under its header;
    // the columns scroll sideways with the keyboard and Alt + wheel instead of a scroll bar.
    const int lineHeight = fontMetrics().height();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(lineHeight + 2);
    verticalHeader()->setMinimumSectionSize(lineHeight + 2);
    horizontalHeader()->setFixedHeight(lineHeight + 2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->setHighlightSections(false);

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        emit dblClick(index.column() + 1, index.row() + 1);
    });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int logicalIndex) { emit dblClick(logicalIndex + 1, 0); });
}

void StationGridView::setStationModel(StationTableModel* model)
{
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    setModel(model);
    if (model_)
        connect(model_, &StationTableModel::buttonClicked, this, &StationGridView::buttonClicked);
}

void StationGridView::applyStartupLayout()
{
    // Check boxes come from the model's flags for the Monitor and Track columns.
    for (int column = 1; column <= StationColumn::Count; ++column)
        setColumnHidden(column - 1, column == StationColumn::DateSerial);
}
