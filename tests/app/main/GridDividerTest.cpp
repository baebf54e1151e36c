// The divider between the station grid and the controls below it: dragged, it shows more
// rows and the player follows its size rule; double-clicked, it shows every row. The grid
// scrolls sideways and its columns resize by their header edges.

#include "AppTestSupport.h"

#include "app/main/GridSplitter.h"
#include "layout/WindowGeometry.h"
#include "platform/MediaPlayer.h"
#include "platform/StationGridView.h"
#include "platform/StationTableModel.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct GridDividerFixture : WindowFixture {
    // An empty `size` leaves the window at its first-start size.
    void open(int stations, QSize size = QSize(1000, 700))
    {
        window = std::make_unique<frmMain>(options());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        if (size.isValid()) {
            window->resize(size);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }));
        }
        for (int i = 1; i <= stations; ++i)
            window->Processline("ST" + std::to_string(i) + ">APRS:!4903.50N/07201.75W>", "AGWPE");
        ASSERT_EQ(window->pipeline().table().rowCount(), stations);
    }

    // The whole row is inside the grid's visible area.
    bool rowShown(int row) const
    {
        StationGridView* view = window->vaSpread1;
        // Table rows and columns count from 1, those of the model from 0. A row that is cut off at
        // the edge counts as not shown.
        const QRect cell = view->visualRect(view->model()->index(row - 1, StationColumn::Name - 1));
        return view->viewport()->rect().contains(cell);
    }

    QPoint inClient(const QWidget* control) const
    {
        return control->mapTo(window->gridSplitter, QPoint(0, 0));
    }

    // The player's size by the window's resize rule, for its place now.
    QSize playerSizeByTheRule() const
    {
        // The rule works in twips, so the window's size and the player's place are converted on
        // the way in and the result on the way back to pixels.
        const QPoint at = inClient(window->MediaPlayer1);
        const TwipsSize twips =
            mediaPlayerSize({window->toTwips(window->width()), window->toTwips(window->height())},
                            {window->toTwips(at.x()), window->toTwips(at.y())}, {});
        return {window->toPixels(twips.width), window->toPixels(twips.height)};
    }
};

}  // namespace

// Without a stored place the grid shows its first eight rows, also once the window is made
// larger or smaller; the window fits the screen.
TEST_F(GridDividerFixture, AtTheFirstStartEightRowsShow)
{
    for (const QSize size : {QSize(), QSize(1000, 600), QSize(642, 330)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        open(10, size);
        for (int row = 1; row <= frmMain::firstStartRows; ++row)
            EXPECT_TRUE(rowShown(row)) << row;
        EXPECT_FALSE(rowShown(10));
        if (!size.isValid()) {
            EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(window->frameGeometry()));
        }
    }
}

TEST_F(GridDividerFixture, DraggingTheDividerShowsMoreRowsAndMovesThePlayerDown)
{
    open(12);
    GridSplitter* splitter = window->gridSplitter;
    // The divider where the design had it: the grid holds its header and scroll bar only.
    splitter->setGridPaneHeight(41);
    EXPECT_EQ(splitter->gridPaneHeight(), 41);
    EXPECT_FALSE(rowShown(1));
    EXPECT_FALSE(rowShown(5));

    const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
    splitter->setSizes({250, total - 250});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowShown(5); }, 2000));
    EXPECT_TRUE(rowShown(8));
    EXPECT_EQ(window->vaSpread1->geometry(), QRect(16, 8, 1000 - 20, 250 - 8));
    // The buttons and the player moved below the divider; the player keeps its size rule.
    EXPECT_EQ(inClient(window->Command1), QPoint(8, 250 + 7));
    EXPECT_EQ(inClient(window->MediaPlayer1), QPoint(72, 250 + 7));
    EXPECT_EQ(window->MediaPlayer1->size(), playerSizeByTheRule());

    // A taller window gives the room to the player; the grid keeps its height.
    window->resize(1000, 760);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == 760; }));
    EXPECT_EQ(splitter->gridPaneHeight(), 250);
    EXPECT_EQ(window->MediaPlayer1->size(), playerSizeByTheRule());
}

TEST_F(GridDividerFixture, DoubleClickingTheDividerShowsEveryRowUpToTheWindow)
{
    // 12 and 3 rows fit into the window, so the grid becomes just as high as they need. 200 rows
    // do not fit, and the grid then takes all the room there is.
    const struct {
        int stations;
        bool allShown;
    } cases[] = {{12, true}, {3, true}, {200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stations);
        // Replaces the window of the case before, so each case starts with the start-up divider.
        open(c.stations);
        GridSplitter* splitter = window->gridSplitter;
        const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
        // Handle 1 lies between the two panes; handle 0 stands before the first one and is always
        // hidden.
        QTest::mouseDClick(splitter->handle(1), Qt::LeftButton, {}, QPoint(300, 3));

        StationGridView* view = window->vaSpread1;
        if (c.allShown) {
            // The view's own offset in the pane has to be added, or the last row would be cut off
            // by that much.
            EXPECT_EQ(splitter->gridPaneHeight(), view->y() + view->heightForAllRows());
            ASSERT_TRUE(QTest::qWaitFor([&] { return rowShown(c.stations); }, 2000));
            EXPECT_TRUE(rowShown(1));
            EXPECT_FALSE(view->verticalScrollBar()->isVisible());
        } else {
            // The lower pane shrinks to nothing, and even so the last row stays out of sight.
            EXPECT_EQ(splitter->sizes(), (QList<int>{total, 0}));
            EXPECT_FALSE(rowShown(c.stations));
        }
        EXPECT_EQ(window->MediaPlayer1->size().width(), playerSizeByTheRule().width());
    }
}

TEST_F(GridDividerFixture, ColumnsResizeByTheirHeaderEdgeAndScrollSideways)
{
    // Narrow enough that the columns do not fit side by side, which brings up the horizontal
    // scroll bar.
    open(2, QSize(642, 323));
    StationGridView* view = window->vaSpread1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->horizontalScrollBar()->isVisible(); }, 2000));
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);

    QHeaderView* header = view->horizontalHeader();
    const int column = StationColumn::Name - 1;
    const int before = header->sectionSize(column);
    // The last pixel that belongs to the column, where the header takes a press as resizing. A
    // column at 100 that is 80 wide has its edge at 179.
    const int edge = header->sectionViewportPosition(column) + before - 1;
    const int y = header->height() / 2;
    // Sent to the viewport, because that is the widget of a header that receives the mouse. The
    // column must grow by exactly the 40 pixels of the drag.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    EXPECT_EQ(header->sectionSize(column), before + 40);

    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    // The header has to scroll along with the cells, or the captions would stand over the wrong
    // columns.
    EXPECT_GT(header->offset(), 0);
}
