/*
 * Splits an area into two panes and ties the grid's geometry to the upper one. The splitter
 * filters its panes' events: a resize of the upper pane refits the grid, and a move of the lower
 * pane is passed on as a signal. Double clicks on the handle come out as the splitter's own
 * signal, so the response is left to whoever connects to it.
 */
#include "app/main/GridSplitter.h"

#include <QEvent>
#include <QSplitterHandle>

#include <algorithm>

namespace {

class GridSplitterHandle final : public QSplitterHandle {
public:
    GridSplitterHandle(GridSplitter* splitter)
        : QSplitterHandle(Qt::Vertical, splitter),
          splitter_(splitter)
    {
        setObjectName(QStringLiteral("gridDivider"));
        setToolTip(QObject::tr("Drag to show more stations; double-click to show them all"));
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit splitter_->handleDoubleClicked(); }

private:
    GridSplitter* const splitter_;
};

}  // namespace

GridSplitter::GridSplitter(QWidget* parent)
    : QSplitter(Qt::Vertical, parent),
      gridPane_(new QWidget),
      lowerPane_(new QWidget)
{
    setObjectName(QStringLiteral("gridSplitter"));
    gridPane_->setObjectName(QStringLiteral("gridPane"));
    lowerPane_->setObjectName(QStringLiteral("lowerPane"));
    // Adding a widget makes QSplitter call createHandle, which already reaches the override here
    // because the base class is constructed.
    addWidget(gridPane_);
    addWidget(lowerPane_);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setChildrenCollapsible(false);
    gridPane_->installEventFilter(this);
    lowerPane_->installEventFilter(this);
}

QSplitterHandle* GridSplitter::createHandle()
{
    return new GridSplitterHandle(this);
}

void GridSplitter::setGridMargins(QWidget* grid, const QMargins& margins)
{
    grid_ = grid;
    gridMargins_ = margins;
    fitGrid();
}

void GridSplitter::setGridPaneHeight(int height)
{
    // The handle's share comes off first: 600 pixels with a 6 pixel handle leave 594, so a request
    // for 200 gives the panes 200 and 394.
    const int room = std::max(0, this->height() - handleWidth());
    const int gridHeight = std::clamp(height, gridPane_->minimumHeight(), room);
    setSizes({gridHeight, room - gridHeight});
}

int GridSplitter::gridPaneHeight() const
{
    return sizes().value(0);
}

bool GridSplitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gridPane_ && event->type() == QEvent::Resize)
        fitGrid();
    if (watched == lowerPane_ && event->type() == QEvent::Move)
        emit lowerPaneMoved();
    return QSplitter::eventFilter(watched, event);
}

void GridSplitter::fitGrid()
{
    // The pane can be resized before setGridMargins has named a grid.
    if (grid_)
        grid_->setGeometry(gridPane_->rect().marginsRemoved(gridMargins_));
}
