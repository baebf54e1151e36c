#pragma once
// The main window's controls at the places of its first design, given in twips and turned
// into pixels at the screen's dots per inch: the grid and the activity indicator above the
// divider, the buttons and the player below it, each where it would be without a divider,
// and the player's size following the window.

#include <QObject>
#include <QRect>

class GridSplitter;
class MediaPlayer;
class QLabel;
class QMainWindow;
class QPushButton;
class QWidget;
class StationGridView;
struct TwipsRect;

struct MainWindowControls {
    GridSplitter* gridSplitter;
    StationGridView* vaSpread1;
    QLabel* Label1;
    QPushButton* Command1;
    QPushButton* Command4;
    QPushButton* Command5;
    MediaPlayer* MediaPlayer1;
};

class ControlLayout final : public QObject {
public:
    ControlLayout(QMainWindow& window, const MainWindowControls& controls, double dotsPerInch);

    int toPixels(int twips) const;
    int toTwips(int pixels) const;

    // Makes the divider the window's central widget and puts the controls into its panes.
    void placeControls();
    // Once the window has its start-up size: the divider fills the strip between the grid's
    // bottom and the buttons' top, and a double click on it shows every row.
    void placeDivider();
    // At a first start: the window and the grid grow by as much as the grid needs to show
    // `rows` rows; the controls below the divider move down with it, the player keeps its
    // size. The window stays within `screenHeight`.
    void growGridToShow(int rows, int screenHeight);
    // The player's size for the window's size and the player's place below the divider.
    void applyPlayerSizeRule();
    // The window's start-up place on that screen: at the left, above the bottom.
    void moveToStartPosition(const QRect& screen);

private:
    // Puts `control` into `pane`, whose top lies `paneTop` pixels down the client area.
    void place(QWidget* pane, int paneTop, QWidget* control, const char* name,
               const TwipsRect& twips) const;

    QMainWindow& window_;
    MainWindowControls controls_;
    double dotsPerInch_;
};
