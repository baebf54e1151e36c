/*
 * Turns the twips constants of the design into pixel places inside the two panes of the splitter.
 * placeControls() comes first, because it makes the splitter the central widget and gives the
 * controls their panes. placeDivider() then works out the handle and the grid's margins from the
 * window's current width, and connects the splitter's signals, so that each move of the divider
 * runs applyPlayerSizeRule() again. The remaining methods measure the live widgets and convert
 * back to twips where a layout rule expects them.
 */
#include "app/main/ControlLayout.h"

#include "app/main/GridSplitter.h"
#include "layout/WindowGeometry.h"
#include "platform/MediaPlayer.h"
#include "platform/StationGridView.h"

#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPushButton>

#include <algorithm>

ControlLayout::ControlLayout(QMainWindow& window, const MainWindowControls& controls,
                             double dotsPerInch)
    : QObject(&window),
      window_(window),
      controls_(controls),
      dotsPerInch_(dotsPerInch)
{ }

int ControlLayout::toPixels(int twips) const
{
    return twipsToPixels(twips, dotsPerInch_);
}

int ControlLayout::toTwips(int pixels) const
{
    return pixelsToTwips(pixels, dotsPerInch_);
}

void ControlLayout::place(QWidget* pane, int paneTop, QWidget* control, const char* name,
                          const TwipsRect& twips) const
{
    control->setParent(pane);
    control->setObjectName(QLatin1String(name));
    // The constants count from the top of the client area, but a child's geometry counts from its
    // pane. With the lower pane's top at 480, a button designed at 500 gets y = 20.
    control->setGeometry(toPixels(twips.left), toPixels(twips.top) - paneTop, toPixels(twips.width),
                         toPixels(twips.height));
}

void ControlLayout::placeControls()
{
    GridSplitter* splitter = controls_.gridSplitter;
    window_.setCentralWidget(splitter);
    // The player's top serves as the top of the whole lower pane; placeDivider() sizes the handle
    // so that the pane really begins there.
    const int lowerTop = toPixels(MainWindowLayout::MediaPlayer1.top);
    place(splitter->gridPane(), 0, controls_.vaSpread1, "vaSpread1", MainWindowLayout::vaSpread1);
    place(splitter->gridPane(), 0, controls_.Label1, "Label1", MainWindowLayout::Label1);
    place(splitter->lowerPane(), lowerTop, controls_.Command1, "Command1",
          MainWindowLayout::Command1);
    place(splitter->lowerPane(), lowerTop, controls_.Command4, "Command4",
          MainWindowLayout::Command4);
    place(splitter->lowerPane(), lowerTop, controls_.Command5, "Command5",
          MainWindowLayout::Command5);
    place(splitter->lowerPane(), lowerTop, controls_.MediaPlayer1, "MediaPlayer1",
          MainWindowLayout::MediaPlayer1);
    // The indicator lies under the grid's left edge; its caption, drawn at its left, shows
    // in the strip beside the grid without covering the row numbers.
    controls_.Label1->setTextFormat(Qt::PlainText);
    controls_.Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The two overlap, so the stacking order decides which one is seen where they meet.
    controls_.Label1->stackUnder(controls_.vaSpread1);
}

void ControlLayout::placeDivider()
{
    GridSplitter* splitter = controls_.gridSplitter;
    StationGridView* grid = controls_.vaSpread1;
    const QRect gridPlace(
        toPixels(MainWindowLayout::vaSpread1.left), toPixels(MainWindowLayout::vaSpread1.top),
        toPixels(MainWindowLayout::vaSpread1.width), toPixels(MainWindowLayout::vaSpread1.height));
    const int gridBottom = gridPlace.top() + gridPlace.height();
    // The handle fills the gap exactly: with the grid ending at 460 and the player designed at 480
    // it is 20 pixels high, and the lower pane starts at 480, as placeControls() assumed.
    splitter->setHandleWidth(toPixels(MainWindowLayout::MediaPlayer1.top) - gridBottom);
    // Sized now, so that the controls stand at their places before the window is shown.
    window_.layout()->activate();
    splitter->setGridPaneHeight(gridBottom);
    // Left, top and right margins reproduce the designed rectangle at the current window width.
    // The bottom margin is 0, so the grid reaches down to the divider.
    splitter->setGridMargins(grid,
                             QMargins(gridPlace.left(), gridPlace.top(),
                                      window_.width() - gridPlace.left() - gridPlace.width(), 0));
    connect(splitter, &GridSplitter::lowerPaneMoved, this, [this] { applyPlayerSizeRule(); });
    connect(splitter, &GridSplitter::handleDoubleClicked, this, [splitter, grid] {
        // The pane must also hold the space above the grid, hence its y is added to the height of
        // the rows.
        splitter->setGridPaneHeight(grid->y() + grid->heightForAllRows());
    });
}

void ControlLayout::growGridToShow(int rows, int screenHeight)
{
    GridSplitter* splitter = controls_.gridSplitter;
    StationGridView* grid = controls_.vaSpread1;
    // The room the window's frame takes on the screen, as the start position leaves it.
    const int room = screenHeight - toPixels(mainWindowBottomMargin) - window_.height();
    // The smaller of need and room wins: a grid lacking 120 pixels on a screen with 50 left grows
    // by 50. A grid that is high enough already, or a full screen, gives zero or less and changes
    // nothing.
    const int extra = std::min(grid->heightForRows(rows) - grid->height(), room);
    if (extra <= 0)
        return;
    // Read before the resize, so that the new height builds on the divider's old place whatever
    // the resize does to it.
    const int paneHeight = splitter->gridPaneHeight();
    window_.resize(window_.width(), window_.height() + extra);
    window_.layout()->activate();
    splitter->setGridPaneHeight(paneHeight + extra);
}

void ControlLayout::applyPlayerSizeRule()
{
    // The rule reads the player's place in the client area, below the divider wherever the
    // user put it.
    MediaPlayer* player = controls_.MediaPlayer1;
    // player->pos() would count from the lower pane; mapping to the central widget includes the
    // divider's current place.
    const QPoint at = player->mapTo(window_.centralWidget(), QPoint(0, 0));
    const TwipsSize size = mediaPlayerSize({toTwips(window_.width()), toTwips(window_.height())},
                                           {toTwips(at.x()), toTwips(at.y())},
                                           {toTwips(player->width()), toTwips(player->height())});
    player->resize(toPixels(size.width), toPixels(size.height));
}

void ControlLayout::moveToStartPosition(const QRect& screen)
{
    const TwipsPoint position =
        mainWindowPosition(toTwips(screen.height()), toTwips(window_.height()));
    // The computed position counts from the screen's corner, so the corner is added for a screen
    // that does not begin at 0, 0.
    window_.move(screen.left() + toPixels(position.x), screen.top() + toPixels(position.y));
}
