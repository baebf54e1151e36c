/*
 * Writes the main window's geometry to the settings as whole numbers and reads it back. Saving
 * records the un-maximised rectangle even while the window is maximised. Restoring range-checks
 * each number, fits the rectangle to the given screens, then applies size, position, divider and
 * maximised state in that order.
 */
#include "app/main/MainWindowPlacement.h"

#include "app/main/GridSplitter.h"
#include "base/NumberText.h"
#include "base/SettingsStore.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Pixels of a window's title strip a screen must show for the user to grab and move it.
constexpr int grabWidth = 100;
constexpr int grabHeight = 20;

// The stored whole number from `low` to `high`; a stored text that is none is told to the
// store.
std::optional<int> whole(const SettingsStore& store, const char* key, int low, const char* instead,
                         int high = std::numeric_limits<int>::max())
{
    const std::string text = store.read(MainWindowPlacement::section, key, "");
    bool ok = false;
    const int value = QString::fromStdString(text).toInt(&ok);
    // A number out of range is treated like text that is no number: with a `low` of 100, a stored
    // 40 is reported and gives nothing. A missing key reads as empty text and gives nothing
    // without a report.
    if (ok && value >= low && value <= high)
        return value;
    if (!text.empty())
        store.reportUnusable(MainWindowPlacement::section, key, text, instead);
    return std::nullopt;
}

// Left and top can be negative on a screen beside or above the primary one.
constexpr int anywhere = std::numeric_limits<int>::min();
constexpr const char* firstStartPlace = "the first start's place";

}  // namespace

void MainWindowPlacement::save(const QWidget& window, const GridSplitter& splitter,
                               SettingsStore& store)
{
    const bool maximised = window.isMaximized();
    const QRect normal = maximised ? window.normalGeometry() : window.geometry();
    // pos() includes the window frame and geometry() does not. restore's move() and resize()
    // expect that same pairing, so the window does not shift by the frame's thickness.
    const QPoint at = maximised ? normal.topLeft() : window.pos();
    const auto write = [&store](const char* key, int value) {
        store.write(section, key, numberText(value));
    };
    write("left", at.x());
    write("top", at.y());
    write("width", normal.width());
    write("height", normal.height());
    write("maximized", maximised ? 1 : 0);
    write("divider", splitter.gridPaneHeight());
}

QRect MainWindowPlacement::onVisibleScreen(const QRect& stored, const QList<QRect>& screens)
{
    const QRect titleStrip(stored.left(), stored.top(), stored.width(), grabHeight);
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(titleStrip);
        // Where it is, but never larger than the screen that shows it.
        if (shown.width() >= std::min(grabWidth, stored.width()) && shown.height() >= grabHeight)
            return {stored.topLeft(), stored.size().boundedTo(screen.size())};
    }
    if (screens.isEmpty())
        return stored;
    const QRect& screen = screens.front();
    const QSize size = stored.size().boundedTo(screen.size());
    // The size is bounded first, so the upper limit cannot fall below the lower one, as std::clamp
    // requires. right() is the last pixel inside: on a screen from 0 to 1919, an 800 wide window
    // stored at 2500 lands at 1919 + 1 - 800 = 1120.
    const int left = std::clamp(stored.left(), screen.left(), screen.right() + 1 - size.width());
    const int top = std::clamp(stored.top(), screen.top(), screen.bottom() + 1 - size.height());
    return {QPoint(left, top), size};
}

bool MainWindowPlacement::restore(QWidget& window, GridSplitter& splitter,
                                  const SettingsStore& store, const QList<QRect>& screens)
{
    const auto left = whole(store, "left", anywhere, firstStartPlace);
    const auto top = whole(store, "top", anywhere, firstStartPlace);
    const auto width = whole(store, "width", 100, firstStartPlace);
    const auto height = whole(store, "height", 100, firstStartPlace);
    if (!left || !top || !width || !height)
        return false;
    const QRect place = onVisibleScreen(QRect(*left, *top, *width, *height), screens);
    window.resize(place.size());
    window.move(place.topLeft());
    if (const auto divider = whole(store, "divider", 1, "the first start's divider")) {
        // Laid out now, so the splitter has its height before the divider is put.
        if (window.layout())
            window.layout()->activate();
        splitter.setGridPaneHeight(*divider);
    }
    // Set last, over the normal size and place that the window returns to when un-maximised.
    if (whole(store, "maximized", 0, "0", 1).value_or(0) == 1)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}
