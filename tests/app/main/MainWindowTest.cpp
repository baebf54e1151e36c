/*
 * Builds a real main window on a fixed clock and a chosen locale, then checks its menus, its
 * geometry, the station grid and the windows it opens. The fixture makes the window without
 * showing it; tests that depend on layout show it and wait until it is exposed. Received lines go
 * in through Processline, and their effect is read back from the grid's model, the activity label
 * and the statistics window. Rows and columns are counted from 1 in the helpers and turned into
 * the model's zero-based indexes there.
 */
#include "AppTestSupport.h"

#include "app/dialogs/frmAbout.h"
#include "app/dialogs/frmStats.h"
#include "app/main/GridSplitter.h"
#include "app/main/frmMain.h"
#include "base/NumberText.h"
#include "platform/MediaPlayer.h"
#include "platform/StationGridView.h"
#include "platform/StationTableModel.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVideoWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

struct MainWindowFixture : testing::Test {
    // Declared before the window so that it is destroyed after it: the window goes on reading this
    // clock, and a test moves time forward by changing `local` and `utc`. The -60 is what the
    // window reports as its time zone bias.
    FixedClock clock{FixedClock::defaultLocal(), -60};
    std::unique_ptr<frmMain> window;

    // The US locale fixes decimal points, month-first dates and the 12-hour clock in the expected
    // texts. A test of another locale replaces this window.
    void SetUp() override { window = std::make_unique<frmMain>(options(QStringLiteral("en_US"))); }

    frmMainOptions options(const QString& locale) { return testWindowOptions(clock, locale); }

    // Reads one cell as text, with row and column counted from 1 as the StationColumn constants
    // are. By default it is the text the grid displays; another role can give the stored form.
    QString shown(int row, int column, int role = Qt::DisplayRole) const
    {
        StationTableModel& model = window->stationModel();
        return model.data(model.index(row - 1, column - 1), role).toString();
    }

    // Takes every column, hidden ones too, in the stored form and not the displayed one. The two
    // differ for the description, which is stored with line breaks and displayed on one line.
    std::vector<QString> shownRow(int row) const
    {
        std::vector<QString> texts;
        for (int column = 1; column <= StationColumn::Count; ++column)
            texts.push_back(shown(row, column, StationTableModel::CellTextRole));
        return texts;
    }
};

// A control's place in the main window's client area, whichever side of the divider it is on.
QRect inClient(const QWidget* control)
{
    // mapTo needs an ancestor of the control. The splitter is one for both panes, so places above
    // and below the divider share one origin.
    const QWidget* client = control->window()->findChild<QWidget*>(QStringLiteral("gridSplitter"));
    return QRect(control->mapTo(client, QPoint(0, 0)), control->size());
}

// One expected menu item: its object name and its caption, where `&` marks the access key.
struct MenuEntry {
    const char* name;
    const char* caption;  // null for a separator
};

}  // namespace

TEST_F(MainWindowFixture, MenuBarCaptionsNamesAndOrder)
{
    // The order here is the order on screen. An empty item list stands for a command placed
    // directly on the bar. Separators have names too, because the product profiles show and hide
    // them like other items.
    const std::vector<std::pair<const char*, std::vector<MenuEntry>>> expected = {
        {"&File",
         {{"mnuFileLoad", "&Load"},
          {"mnuFileSave", "&Save"},
          {"mnuFileImport", "&Import log..."},
          {"mnuFileExport", "&Export"}}},
        {"&Options",
         {{"mnuServerAGWPE", "Connect to &AGWPE"},
          {"mnuKissTcp", "Connect to &KISS over TCP"},
          {"mnuKissSerial", "Connect to KISS on a serial &port"},
          {"mnuAprsIs", "Connect to APRS-&IS"},
          {"mnuNetworkSettings", "&Network Settings..."},
          {"mnujunk5", nullptr},
          {"mnuTncCom", "&Set TNC Com Port"},
          {"mnuTncConnect", "&Connect to TNC"},
          {"mnujunk8", nullptr},
          {"mnuTestClear", "Clear &Waypoints"},
          {"mnuIgnoredStations", "I&gnored stations..."},
          {"mnuAlertOptions", "Ale&rts..."}}},
        {"&Connect to OziExplorer", {}},
        {"&Product",
         {{"mnuProductBasic", "Vistrel &Basic"},
          {"mnuProductPro", "Vistrel &Pro"},
          {"mnuProductEncoder", "Vistrel Digital &Encoder"},
          {"mnuProductPlayer", "Vistrel &Digital Player"}}},
        {"&Mode",
         {{"frmModeLive", "&Live"},
          {"frmModePlayback", "&Playback"},
          {"frmModeRecording", "&Recording"}}},
        {"&View", {{"mnuViewMap", "&Map"}, {"mnuViewAlerts", "&Alerts"}}},
        {"&Help", {{"frmHelpStats", "&Stats"}, {"mnujunk43", nullptr}, {"mnuHelpAbout", "&About"}}},
    };
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vistrel"));
    const QList<QAction*> bar = window->menuBar()->actions();
    // Stops the test on a different count, since the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(bar.size(), qsizetype(expected.size()));
    for (std::size_t m = 0; m < expected.size(); ++m) {
        SCOPED_TRACE(expected[m].first);
        EXPECT_EQ(bar[m]->text(), QString::fromLatin1(expected[m].first));
        EXPECT_TRUE(bar[m]->isVisible());
        const std::vector<MenuEntry>& items = expected[m].second;
        if (items.empty()) {
            // A command on the menu bar itself.
            EXPECT_EQ(bar[m]->menu(), nullptr);
            EXPECT_EQ(bar[m]->objectName(), QStringLiteral("mnuOzi"));
            // The lookup by name has to give the very action on the bar, because triggering what
            // menuItem returns is how tests choose a command.
            EXPECT_EQ(bar[m], window->menuItem(QStringLiteral("mnuOzi")));
            continue;
        }
        ASSERT_NE(bar[m]->menu(), nullptr);
        const QList<QAction*> actions = bar[m]->menu()->actions();
        ASSERT_EQ(actions.size(), qsizetype(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(items[i].name);
            EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(items[i].name));
            EXPECT_EQ(actions[i], window->menuItem(QString::fromLatin1(items[i].name)));
            EXPECT_EQ(actions[i], window->findChild<QAction*>(QString::fromLatin1(items[i].name)));
            EXPECT_EQ(actions[i]->isSeparator(), items[i].caption == nullptr);
            if (items[i].caption) {
                EXPECT_EQ(actions[i]->text(), QString::fromLatin1(items[i].caption));
            }
            EXPECT_TRUE(actions[i]->isVisible());
            // Basic and Live are the two items checked in a new window. The QByteArray makes `==`
            // compare the characters; two plain `const char*` would compare addresses.
            const bool checkedAtStart = QByteArray(items[i].name) == "mnuProductBasic" ||
                                        QByteArray(items[i].name) == "frmModeLive";
            EXPECT_EQ(actions[i]->isChecked(), checkedAtStart);
        }
        // Each item of a menu has its own access key: one press chooses it.
        std::set<QChar> keys;
        for (const QAction* action : actions) {
            const QString text = action->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            // Separators and captions without a marked letter have no key to compare. The size
            // test keeps `amp + 1` inside the text.
            if (action->isSeparator() || amp < 0 || amp + 1 >= text.size())
                continue;
            // Keys are compared in upper case, as the keyboard does not tell `&p` from `&P`. The
            // insertion reports false when the letter is already taken.
            EXPECT_TRUE(keys.insert(text[amp + 1].toUpper()).second)
                << text.toStdString() << " shares its access key";
        }
    }
}

TEST_F(MainWindowFixture, ProductProfilesShowAndHideTheRadioLinkItems)
{
    // The network links and their settings come and go with "Connect to AGWPE".
    const QStringList agwpeItems = {"mnuServerAGWPE", "mnuKissTcp",         "mnuKissSerial",
                                    "mnuAprsIs",      "mnuNetworkSettings", "mnujunk5"};
    // All ten items whose visibility depends on the product. A name missing from a step's
    // `visible` list is expected to be hidden.
    const QStringList options =
        agwpeItems + QStringList{"mnuTncCom", "mnuTncConnect", "mnujunk8", "mnuTestClear"};
    struct Step {
        const char* item;
        QStringList visible;
    };
    // The steps run on one window, so each starts from the state the one before left. Going from
    // Player to Pro shows that hidden items return, and Basic after Encoder hides the three TNC
    // entries again. Basic twice in a row shows that choosing the current product does not uncheck
    // it.
    const std::vector<Step> steps = {
        {"mnuProductPlayer", {"mnuTestClear"}},
        {"mnuProductPro", options},
        {"mnuProductPlayer", {"mnuTestClear"}},
        {"mnuProductEncoder", options},
        {"mnuProductBasic", agwpeItems + QStringList{"mnuTestClear"}},
        {"mnuProductBasic", agwpeItems + QStringList{"mnuTestClear"}},
        {"mnuProductPro", options},
    };
    const QStringList products = {"mnuProductBasic", "mnuProductPro", "mnuProductEncoder",
                                  "mnuProductPlayer"};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.item);
        window->menuItem(QString::fromLatin1(step.item))->trigger();
        for (const QString& name : options)
            EXPECT_EQ(window->menuItem(name)->isVisible(), step.visible.contains(name))
                << name.toStdString();
        // The products exclude one another: after each step the chosen one is checked and the
        // other three are not.
        for (const QString& name : products)
            EXPECT_EQ(window->menuItem(name)->isChecked(), name == QLatin1String(step.item))
                << name.toStdString();
    }
}

TEST_F(MainWindowFixture, ControlsAtTheirPlacesAndThePlacementAboveTheBottom)
{
    // At a first start the grid is taller than its design by as much as eight rows need; the
    // window with it, and everything below the divider stands that much lower.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // 41 pixels is the grid pane's height in the design: the grid's top at 8 plus its height of
    // 33. `grown` is measured and not written down, because the height of eight rows depends on
    // the font and style.
    const int grown = window->gridSplitter->gridPaneHeight() - 41;
    ASSERT_GT(grown, 0);
    struct Control {
        const char* name;
        // Relative to the splitter. `grown` is added to the grid's height and to the top of
        // whatever lies below the divider, while Label1 keeps its place.
        QRect pixels;  // twips / 15 at 96 dots per inch
    };
    // The player stands by its size rule, as large as at the design's size.
    const Control controls[] = {
        {"vaSpread1", {16, 8, 622, 33 + grown}}, {"Label1", {8, 16, 17, 17}},
        {"Command1", {8, 48 + grown, 57, 49}},   {"Command4", {8, 104 + grown, 57, 49}},
        {"Command5", {8, 160 + grown, 57, 49}},  {"MediaPlayer1", {72, 48 + grown, 531, 208}}};
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name);
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(control.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(inClient(widget), control.pixels);
    }
    // The divider fills the strip between the grid and the buttons.
    ASSERT_EQ(window->gridSplitter->count(), 2);
    // The strip starts where the grid pane ends and is 7 pixels high, so the buttons and the
    // player begin at 41 + 7 = 48, plus the growth.
    EXPECT_EQ(window->gridSplitter->handle(1)->geometry(), QRect(0, 41 + grown, 642, 7));
    EXPECT_EQ(window->findChild<QLabel*>("Label1")->text(), QStringLiteral("-"));
    EXPECT_EQ(window->findChild<QPushButton*>("Command1")->text(), QStringLiteral("Live"));
    EXPECT_EQ(window->findChild<QPushButton*>("Command4")->text(), QStringLiteral("Record"));
    EXPECT_EQ(window->findChild<QPushButton*>("Command5")->text(), QStringLiteral("Play"));
    EXPECT_NE(window->MediaPlayer1->findChild<QVideoWidget*>(), nullptr);
    auto* timer = window->findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    // The timer exists with its interval of 100 ms from the start, but it is not running in a
    // window that has just been opened.
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_FALSE(timer->isActive());

    // 9636 x 4848 twips and the grid's growth; on a screen 11520 twips (768 pixels) high the
    // bottom stays 1000 twips (67 pixels) above the screen's.
    EXPECT_EQ(window->size(), QSize(642, 323 + grown));
    // The window stands at the screen's left edge, and its top follows from its height: with no
    // growth it would be 768 - 323 - 67 = 378. Each added pixel of height moves the top up by one,
    // so the gap below stays the same.
    EXPECT_EQ(window->pos(), QPoint(0, 768 - 323 - grown - 67));

    // A screen that does not begin at 0 shows that the place is counted from the screen's own
    // corner. The window is placed when it is constructed, so this one is never shown.
    frmMainOptions onSecondScreen = options(QStringLiteral("en_US"));
    onSecondScreen.screenGeometry = QRect(1920, 0, 1920, 1080);
    EXPECT_EQ(frmMain(onSecondScreen).pos(), QPoint(1920, 1080 - 323 - grown - 67));
}

TEST_F(MainWindowFixture, TheMediaPlayerFollowsTheWindowSize)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The window and the divider at their design's places, as the user can put them.
    window->resize(642, 323);
    // A resize passes through the window system and may take effect later, so each size is awaited
    // before anything is measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(642, 323); }));
    // The first start made the grid pane taller than this. At 41 the player's top is at 48 pixels,
    // the 720 twips used in the sums below.
    window->gridSplitter->setGridPaneHeight(41);
    QWidget* player = window->MediaPlayer1;
    // 642 x 323 pixels are 9630 x 4845 twips: 9630 - 2160 + 500 = 7970, 4845 - 720 - 1000 = 3125.
    EXPECT_EQ(inClient(player), QRect(72, 48, 531, 208));

    // 10500 x 6000 twips: 8840 x 4280. The grid keeps its height and widens with the window.
    window->resize(700, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(700, 400); }));
    // Twips are turned into whole pixels at 15 to one: 8840 / 15 = 589.3 gives 589, and 4280 / 15
    // = 285.3 gives 285.
    EXPECT_EQ(inClient(player), QRect(72, 48, 589, 285));
    EXPECT_EQ(inClient(window->vaSpread1), QRect(16, 8, 680, 33));

    // 1200 twips high: the height would be negative and stays; the width is still set.
    window->resize(800, 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(800, 80); }));
    // The width is 12000 - 2160 + 500 = 10340 twips, 689 pixels. The height would be 1200 - 720 -
    // 1000 = -520, so the 285 of the step before remains; a size set as a whole would lose it.
    EXPECT_EQ(player->size(), QSize(689, 285)) << window->width() << "x" << window->height();
}

TEST_F(MainWindowFixture, TheGridStartsEmptyWithItsLayout)
{
    EXPECT_EQ(window->vaSpread1->model()->rowCount(), 0);
    // The count includes the hidden DateSerial column: hiding is done in the view, and the model
    // still has that column.
    EXPECT_EQ(window->vaSpread1->model()->columnCount(), 18);
    EXPECT_TRUE(window->vaSpread1->isColumnHidden(StationColumn::DateSerial - 1));
    EXPECT_EQ(window->vaSpread1->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("OziExplorer ID"));
    EXPECT_EQ(window->pipeline().decoder().dataTypeTable().empty(), false);
    // This is the fixture clock's bias, so the result does not depend on the time zone of the
    // machine running the test.
    EXPECT_EQ(window->timeZoneBias(), -60);
    EXPECT_FALSE(window->OziExplorerRunning());
}

TEST_F(MainWindowFixture, AReceivedLineBecomesARowAndTheNextPacketUpdatesIt)
{
    const std::string first = "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234";
    EXPECT_TRUE(window->Processline(first, "AGWPE"));
    ASSERT_EQ(window->vaSpread1->model()->rowCount(), 1);
    // The stored texts in column order. 4903.50N is 49 + 3.5 / 60 = 49.0583333333333 and 07201.75W
    // is -(72 + 1.75 / 60) = -72.0291666666667, both to 15 significant digits. 090/036 gives
    // course 90 and speed 36, which stand in the reverse order in the row, and A=001234 loses its
    // leading zeros.
    const std::vector<QString> expected = {
        "0",
        "0",
        "0",
        "N0CALL",
        "0",
        "49.0583333333333",
        "-72.0291666666667",
        "1234",
        "36",
        "90",
        "",
        "\r\nN0CALL>APRS,WIDE2-1:!4903.50\r\n   N/07201.75W>090/036/A=001234\r\n"
        "Speed 36 knots, Course 90 degrees, Altitude 1234 \r\n"
        "Last Heard: 12/14/2003 1:42:07 PM\r\n",
        "12/14/2003 1:42:07 PM Local",
        QString::fromStdString(numberText(clock.utc)),  // the moment in UTC
        "AGWPE",
        QString::fromStdString(first),
        "",
        "8454016"};
    EXPECT_EQ(shownRow(1), expected);
    // The displayed form of the same description: the line breaks between its parts become " | ",
    // and those at both ends disappear.
    EXPECT_EQ(shown(1, StationColumn::Description),
              QStringLiteral("N0CALL>APRS,WIDE2-1:!4903.50 | N/07201.75W>090/036/A=001234 | "
                             "Speed 36 knots, Course 90 degrees, Altitude 1234 | "
                             "Last Heard: 12/14/2003 1:42:07 PM"));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("\\"));

    // The clock counts in days, so 65 seconds are 65 / 86400, and 1:42:07 becomes 1:43:12. Both
    // values move together because the row stores the local and the UTC moment.
    clock.local += 65.0 / 86400;
    clock.utc += 65.0 / 86400;
    const std::string second = "N0CALL>APRS,WIDE2-1:!4903.60N/07201.70W>095/040/A=001250";
    window->Processline(second, "TNC");
    // The sender's name is the same, so the packet overwrites the existing row, including its
    // source and raw line, and adds none.
    ASSERT_EQ(window->vaSpread1->model()->rowCount(), 1);
    EXPECT_EQ(shown(1, StationColumn::Latitude), QStringLiteral("49.06"));
    EXPECT_EQ(shown(1, StationColumn::Longitude), QStringLiteral("-72.0283333333333"));
    EXPECT_EQ(shown(1, StationColumn::Altitude), QStringLiteral("1250"));
    EXPECT_EQ(shown(1, StationColumn::Speed), QStringLiteral("40"));
    EXPECT_EQ(shown(1, StationColumn::Heading), QStringLiteral("95"));
    EXPECT_EQ(shown(1, StationColumn::LastUpdated), QStringLiteral("12/14/2003 1:43:12 PM Local"));
    EXPECT_EQ(shown(1, StationColumn::DataSource), QStringLiteral("TNC"));
    EXPECT_EQ(shown(1, StationColumn::Line), QString::fromStdString(second));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("|"));

    window->Processline("DL1ABC>APRS:=5231.50N/01323.40E-", "AGWPE");
    ASSERT_EQ(window->vaSpread1->model()->rowCount(), 2);
    EXPECT_EQ(shown(2, StationColumn::Name), QStringLiteral("DL1ABC"));
    EXPECT_EQ(shown(2, StationColumn::Colour), QStringLiteral("65535"));
}

TEST_F(MainWindowFixture, AnObjectNamedLikeAStationHeardDirectlyIsKeptOffItsRowAndCountedThere)
{
    // VICTIM gets its row from its own packet before the objects arrive; it is that row which the
    // objects must leave alone.
    window->Processline("VICTIM>APRS:!4903.50N/07201.75W-", "AGWPE");
    window->Processline("K1ABC>APRS:=5231.50N/01323.40E-", "AGWPE");
    const QAbstractItemModel* model = window->vaSpread1->model();
    const auto nameTip = [&](int row) {
        return model->data(model->index(row - 1, StationColumn::Name - 1), Qt::ToolTipRole)
            .toString();
    };
    // A station without such objects has no tooltip at all, not one with a count of 0.
    EXPECT_EQ(nameTip(1), QString());

    // An object's name fills nine characters, hence the three spaces after VICTIM. The second one
    // differs in letter case and arrives from another source, yet the count below is 2, so neither
    // difference matters.
    window->Processline("EVIL>APRS:;VICTIM   *092345z5000.00N/00800.00E>", "AGWPE");
    window->Processline("EVIL>APRS:;victim   *092345z5000.00N/00800.00E>", "APRS-IS");

    ASSERT_EQ(model->rowCount(), 2);
    // The objects give 50 degrees north. The row still has the latitude of the station's own
    // packet, and no third row has appeared.
    EXPECT_EQ(shown(1, StationColumn::Latitude), QStringLiteral("49.0583333333333"));
    const QString counted = QStringLiteral(
        "Objects and items of other senders under this name kept off this station's row: 2");
    EXPECT_EQ(nameTip(1), counted);
    EXPECT_EQ(nameTip(2), QString());
    // The count follows its station when the rows are sorted.
    window->vaSpread1->model()->sort(StationColumn::Name - 1, Qt::AscendingOrder);
    EXPECT_EQ(shown(1, StationColumn::Name), QStringLiteral("K1ABC"));
    // K1ABC sorts before VICTIM, so the two change places. A count tied to the row number would
    // now show at the wrong station.
    EXPECT_EQ(nameTip(1), QString());
    EXPECT_EQ(nameTip(2), counted);
}

TEST_F(MainWindowFixture, TheActivityIndicatorTurnsWithEveryLine)
{
    // A new window shows "-", so the first line turns it to "\\". Six lines over four captions
    // also cover the step from the last one back to the first.
    const char* const cycle[] = {"\\", "|", "/", "-", "\\", "|"};
    for (const char* caption : cycle) {
        window->Processline(">status without position", "AGWPE");
        EXPECT_EQ(window->Label1->text(), QString::fromLatin1(caption));
    }
    // The line carries no position, so it adds no row. The indicator therefore shows that
    // something was received, not that a station was updated.
    EXPECT_EQ(window->vaSpread1->model()->rowCount(), 0);
}

TEST_F(MainWindowFixture, AGermanDesktopShowsDecimalCommasAndItsDateForm)
{
    // Destroys the US window first. Without this, make_unique would build the German one while the
    // old one still exists.
    window.reset();
    window = std::make_unique<frmMain>(options(QStringLiteral("de_DE")));
    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    ASSERT_EQ(window->vaSpread1->model()->rowCount(), 1);
    EXPECT_EQ(shown(1, StationColumn::Latitude), QStringLiteral("49,0583333333333"));
    // The date order, the dots and the 24-hour clock come from the locale, while the word "Local"
    // stays as it is.
    EXPECT_EQ(shown(1, StationColumn::LastUpdated), QStringLiteral("14.12.2003 13:42:07 Local"));
    EXPECT_TRUE(shown(1, StationColumn::Description)
                    .contains(QStringLiteral("Last Heard: 14.12.2003 13:42:07")));
}

TEST_F(MainWindowFixture, TheStatisticsWindowFollowsTheCounters)
{
    window->show();
    window->menuItem(QStringLiteral("frmHelpStats"))->trigger();
    frmStats* stats = window->statsWindow();
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->isVisible());
    EXPECT_EQ(stats->windowTitle(), QStringLiteral("Form2"));
    // Text1 shows the packets received and Text2 the good ones; both are 0 before the first line.
    EXPECT_EQ(stats->Text1->text(), QStringLiteral("0"));
    EXPECT_EQ(stats->Text2->text(), QStringLiteral("0"));

    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    // A line that cannot be decoded still counts as received but not as good, which makes the two
    // counters differ: 2 and 1.
    window->Processline("not a packet at all", "AGWPE");
    ASSERT_EQ(window->pipeline().decoder().packetsReceived(), 2);
    ASSERT_EQ(window->pipeline().decoder().goodPackets(), 1);
    // The window picks up the counters a little later, so the test waits for up to 2 seconds.
    // Text2 is then read without a wait of its own, so both fields have to be refreshed together.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stats->Text1->text() == QLatin1String("2"); }, 2000));
    EXPECT_EQ(stats->Text2->text(), QStringLiteral("1"));

    // Help > Stats again shows the same window.
    window->menuItem(QStringLiteral("frmHelpStats"))->trigger();
    EXPECT_EQ(window->statsWindow(), stats);
    // Close destroys it; the next touch makes a new one.
    QTest::mouseClick(stats->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    // The destruction is only queued by the click, and no event loop is running here to carry it
    // out. Delivering the queued deletions makes the window go away now; `stats` must not be used
    // after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->statsWindow(), nullptr);
}

TEST_F(MainWindowFixture, ClosingTheMainWindowClosesTheOthers)
{
    window->show();
    window->menuItem(QStringLiteral("frmHelpStats"))->trigger();
    window->menuItem(QStringLiteral("mnuHelpAbout"))->trigger();
    // A QPointer turns null when its object is destroyed, so these can be checked after the close,
    // where plain pointers would dangle.
    QPointer<QWidget> stats = window->statsWindow();
    QPointer<QWidget> about = window->aboutWindow();
    QPointer<QWidget> status = window->statusWindow();
    status->show();
    ASSERT_TRUE(stats && about && status);
    ASSERT_TRUE(stats->isVisible() && about->isVisible() && status->isVisible());

    EXPECT_TRUE(window->close());
    // The main window is only hidden by the close. The fixture's unique_ptr still owns it, so it
    // must not delete itself.
    EXPECT_FALSE(window->isVisible());
    // Runs the queued deletions of the three other windows; until then they may be closed but
    // still exist, and the null checks would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(stats.isNull());
    EXPECT_TRUE(about.isNull());
    EXPECT_TRUE(status.isNull());
}
