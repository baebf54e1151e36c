#include "platform/StationGridView.h"

#include "intake/StationTable.h"
#include "platform/RowNumberHeader.h"
#include "platform/StationTableModel.h"

#include <QHeaderView>
#include <QScrollBar>

StationGridView::StationGridView(QWidget* parent) : QTableView(parent)
{
    setVerticalHeader(new RowNumberHeader(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    // Fixed row heights: sizing rows to their contents would measure every row of a large table.
    // Compact rows and header leave more of a low grid to the stations; the user widens the
    // grid with the main window's divider, resizes columns by their header edges, and
    // scrolls sideways with the scroll bar when the columns do not fit.
    const int lineHeight = fontMetrics().height();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(lineHeight + 2);
    verticalHeader()->setMinimumSectionSize(lineHeight + 2);
    horizontalHeader()->setFixedHeight(lineHeight + 2);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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

int StationGridView::heightForRows(int rows) const
{
    const int inside = width() - 2 * frameWidth() - verticalHeader()->sizeHint().width();
    const int scrollBar =
        horizontalHeader()->length() > inside ? horizontalScrollBar()->sizeHint().height() : 0;
    return 2 * frameWidth() + horizontalHeader()->sizeHint().height() +
           rows * verticalHeader()->defaultSectionSize() + scrollBar;
}

int StationGridView::heightForAllRows() const
{
    const int scrollBar = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0;
    return 2 * frameWidth() + horizontalHeader()->height() + verticalHeader()->length() + scrollBar;
}
