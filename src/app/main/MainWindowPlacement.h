#pragma once

#include <QList>
#include <QRect>

class GridSplitter;
class QWidget;
class SettingsStore;

// The main window as the user left it: its size, position, maximised state and the grid
// divider, kept in the settings' [window] section on exit and restored at the next start.
// A stored place that no screen shows any more is moved onto the first screen.
class MainWindowPlacement {
public:
    static constexpr const char* section = "window";

    static void save(const QWidget& window, const GridSplitter& splitter, SettingsStore& store);
    // Restores what `save` stored; false (the window left as it is) when nothing usable was.
    // `screens` are the available areas of the screens, the first the primary one.
    static bool restore(QWidget& window, GridSplitter& splitter, const SettingsStore& store,
                        const QList<QRect>& screens);
    // Where a window of `stored` place is shown: as it is when a screen shows enough of its
    // title strip to grab it, else moved (and shrunk if need be) onto the first screen.
    static QRect onVisibleScreen(const QRect& stored, const QList<QRect>& screens);
};
