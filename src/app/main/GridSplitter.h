#pragma once

#include <QMargins>
#include <QSplitter>

// The main window's client area cut in two by a divider the user drags: above it the station
// grid, below it the buttons and the player. The grid pane keeps its height when the window
// grows (the player below takes the rest); the grid fills its pane but for fixed margins, so
// it grows with the pane. MainWindowPlacement stores the divider's place.
class GridSplitter final : public QSplitter {
    Q_OBJECT
public:
    explicit GridSplitter(QWidget* parent = nullptr);

    QWidget* gridPane() const { return gridPane_; }
    QWidget* lowerPane() const { return lowerPane_; }

    // `grid` (a child of gridPane()) fills the pane inside `margins`.
    void setGridMargins(QWidget* grid, const QMargins& margins);
    // Puts the divider so that the grid pane is `height` pixels high, as far as the
    // splitter's own height allows.
    void setGridPaneHeight(int height);
    int gridPaneHeight() const;

signals:
    void handleDoubleClicked();
    // The divider moved, so the lower pane and everything in it did.
    void lowerPaneMoved();

protected:
    QSplitterHandle* createHandle() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitGrid();

    QWidget* const gridPane_;
    QWidget* const lowerPane_;
    QWidget* grid_ = nullptr;
    QMargins gridMargins_;
};
