// The stations over time in the running main window: alerts for a watched callsign arriving
// through the AGWPE link, the stations file kept across windows (and a damaged one set
// aside), a large file restored in batches, the ignore entry of the grid's row menu, SIGTERM.

#include "AppTestSupport.h"
#include "BridgeFolder.h"

#include "../ozi/OziTestSupport.h"

#include "support/AgwpeTestFrames.h"
#include "support/TestPeers.h"

#include "app/map/MapCanvas.h"
#include "app/map/frmMap.h"
#include "app/stations/StationsDialogs.h"
#include "app/stations/StationsOverTime.h"
#include "app/stations/frmAlerts.h"
#include "base/NumberText.h"
#include "platform/StationGridView.h"
#include "platform/StationTableModel.h"
#include "stations/AtomicWrite.h"
#include "stations/StationsFile.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// Drives a whole main window against a clock the test sets, and checks the outcome in the grid's
// model, the alerts, the settings file and the stations file. A test first writes the settings or
// stations file it needs into the fixture's folder, then calls open(), then restored() where a
// stations file is in use. Packets enter through Processline() or through a socket that plays the
// AGWPE engine. Clock values count days, so n minutes are n / 1440. Closing a window with a
// stations file set writes that file, which the next window or parseStationsFile() then reads.
struct StationsFixture : WindowFixture {
    QString stationsFile() const { return folder.filePath(QStringLiteral("stations.txt")); }

    // Without `stationsFile` in the options, as with plain options(), a test does not use the kept
    // stations at all; tests of saving and restoring start from here.
    frmMainOptions keepingOptions() const
    {
        frmMainOptions o = options();
        o.stationsFile = stationsFile();
        return o;
    }

    // The temporary QSettings writes its change to disk when it is destroyed at the end of the
    // statement. Call this before open(), so that the window finds the value when it starts.
    void setStationsSetting(const QString& key, const QString& value) const
    {
        QSettings(folder.filePath(QStringLiteral("Harlune.conf")), QSettings::IniFormat)
            .setValue(QStringLiteral("stations/") + key, value);
    }

    // The new window is built before the assignment destroys the one held so far. A test that
    // opens a second window therefore resets `window` first, or two windows would share the
    // settings and the stations file for a moment.
    void open(const frmMainOptions& o)
    {
        window = std::make_unique<frmMain>(o);
        window->stations().alerts().setSoundEnabled(false);
    }

    // Rows and columns count from 1 here, as in the StationColumn constants, while the model
    // counts from 0: cell(2, StationColumn::Name) reads model row 1. A row past the end gives an
    // empty string, not a failure, so tests check rows() as well.
    QString cell(int row, int column) const
    {
        StationTableModel& model = window->stationModel();
        return model.data(model.index(row - 1, column - 1), StationTableModel::CellTextRole)
            .toString();
    }
    int rows() const { return window->stationModel().rowCount(); }

    // One text for each alert in the window's list, its three columns joined by " | ". The alerts
    // window may not exist yet, and that counts as no alerts.
    QStringList alertRows() const
    {
        QStringList texts;
        const frmAlerts* alerts = window->stations().alertsWindow();
        if (!alerts)
            return texts;
        for (int i = 0; i < alerts->lstAlerts->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = alerts->lstAlerts->topLevelItem(i);
            texts << item->text(0) + QStringLiteral(" | ") + item->text(1) + QStringLiteral(" | ") +
                         item->text(2);
        }
        return texts;
    }

    // Keeps the event loop turning until the restore has ended, and gives false after 20 seconds.
    // The restore needs that loop to advance, so the table must not be checked for kept stations
    // before this returns.
    bool restored() const
    {
        return waitFor([&] { return !window->stations().keeper().restoring(); }, 20000);
    }
};

// The engine is a local server on a free port, so the packets take the real path through the
// socket and the frame decoder. Three packets at minutes 0, 9 and 10 then show where the ten
// minutes begin and end.
TEST_F(StationsFixture, AWatchedCallsignThroughAgwpeAlertsOnceInTenMinutes)
{
    // The pattern covers N0CALL-9, the station sent below, but not K1ABC.
    setStationsSetting(QStringLiteral("watch"), QStringLiteral("N0CALL-*"));
    QTcpServer engine;
    ASSERT_TRUE(engine.listen(QHostAddress::LocalHost, 0));
    frmMainOptions o = options();
    o.agwpePort = engine.serverPort();
    open(o);
    window->menuItem(QStringLiteral("mnuServerAGWPE"))->trigger();
    QByteArray request;
    QTcpSocket* peer = acceptAgwpeClient(engine, request);
    ASSERT_NE(peer, nullptr);

    const auto send = [&](const char* information) {
        const std::string frame = monitoredFrame(
            "N0CALL-9 To APRS Via WIDE1-1 <UI pid=F0 Len=20 >[12:00:00]", information);
        peer->write(frame.data(), qint64(frame.size()));
    };
    send("!4903.50N/07201.75W>first");
    const std::string other = monitoredFrameFrom("K1ABC", "!4803.50N/07201.75W>not watched");
    peer->write(other.data(), qint64(other.size()));
    // Waiting for both rows makes sure that K1ABC has been handled too. Otherwise the single alert
    // expected next could just mean that its packet had not arrived yet.
    ASSERT_TRUE(waitFor([&] { return rows() == 2; }, 5000));

    // Local time 1:42:07 PM: the window shows alerts on the local clock.
    const QStringList first = {
        QStringLiteral("12/14/2003 1:42:07 PM | N0CALL-9 | watched callsign")};
    EXPECT_EQ(alertRows(), first);
    ASSERT_NE(window->stations().alertsWindow(), nullptr);
    // The offscreen desktop has no tray: the notification is the status text.
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("Alert: N0CALL-9: watched callsign"));

    // Nine minutes after the first alert: the packet updates the row but must raise no alert. The
    // wait for "second" in the row's line proves that the packet was handled before the alerts are
    // counted.
    clock.set(clock.local + 9.0 / 1440);
    send("!4904.50N/07201.75W>second");
    ASSERT_TRUE(waitFor([&] { return cell(1, StationColumn::Line).endsWith("second"); }, 5000));
    EXPECT_EQ(alertRows(), first);
    EXPECT_EQ(window->stations().alerts().alerts().size(), 1u);

    // Now 9 + 1 = 10 minutes after the first alert, so the next packet alerts again. The time runs
    // from the last alert, not from the last packet, which came one minute ago.
    clock.set(clock.local + 1.0 / 1440);
    send("!4905.50N/07201.75W>third");
    ASSERT_TRUE(waitFor([&] { return cell(1, StationColumn::Line).endsWith("third"); }, 5000));
    EXPECT_EQ(alertRows().size(), 2);

    // View > Alerts shows the window; a click on an alert centres the map on the station.
    window->menuItem(QStringLiteral("mnuViewAlerts"))->trigger();
    frmAlerts* alerts = window->stations().alertsWindow();
    EXPECT_TRUE(alerts->isVisible());
    // Emitting the signal stands in for a mouse click, so the list needs no real pointer position.
    // The map window is looked up afterwards because the click is what must bring it up.
    emit alerts->lstAlerts->itemClicked(alerts->lstAlerts->topLevelItem(0), 1);
    ASSERT_NE(window->findChild<frmMap*>(), nullptr);
    EXPECT_TRUE(window->findChild<frmMap*>()->isVisible());
}

// With alerts for new stations switched on, a station first heard in playback raises none. The
// live packet comes from another callsign, so that it is new in any case and the one alert must be
// its own.
TEST_F(StationsFixture, NoAlertsDuringReplayUnlessAskedFor)
{
    setStationsSetting(QStringLiteral("alertNew"), QStringLiteral("1"));
    open(options());
    window->frmModePlayback_Click();
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    EXPECT_TRUE(window->stations().alerts().alerts().empty());
    window->frmModeLive_Click();
    window->Processline("K1ABC>APRS:!4903.50N/07201.75W-", "AGWPE");
    EXPECT_EQ(window->stations().alerts().alerts().size(), 1u);
}

TEST_F(StationsFixture, StationsComeBackInTheNextWindowWithTheirTimesAndMarks)
{
    open(keepingOptions());
    ASSERT_TRUE(restored());
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    // Three minutes between the packets, and a different source for the second, give the two rows
    // different values to carry through the file.
    clock.set(clock.local + 3.0 / 1440);
    window->Processline("K1ABC>APRS:!4803.50N/07201.75W-", "TNC");
    // A mark set by hand is not part of any packet, so it can come back only if the file stores it
    // beside the line.
    window->pipeline().table().setCell(2, StationColumn::Monitor, "1");
    const QString lastUpdated = cell(1, StationColumn::LastUpdated);
    window->close();
    window.reset();
    ASSERT_TRUE(QFile::exists(stationsFile()));

    // An hour passes between the windows. If the restore stamped stations with the current time
    // instead of the stored one, LastUpdated would differ from the value noted above.
    clock.set(clock.local + 60.0 / 1440);
    open(keepingOptions());
    EXPECT_EQ(rows(), 0);  // restored on the event loop, not in the constructor
    ASSERT_TRUE(restored());
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(cell(1, StationColumn::Name), QStringLiteral("N0CALL"));
    EXPECT_EQ(cell(1, StationColumn::LastUpdated), lastUpdated);
    EXPECT_EQ(cell(2, StationColumn::DataSource), QStringLiteral("TNC"));
    EXPECT_EQ(cell(2, StationColumn::Monitor), QStringLiteral("1"));

    // A day after the last one was heard, the expiry check takes both out.
    clock.set(clock.local + 24 * 60.0 / 1440);
    window->stations().keeper().expireNow();
    EXPECT_EQ(rows(), 0);
}

// The file is written before the window opens, so the stations come from the restore and not from
// live packets. They are half a day old, young enough not to expire.
TEST_F(StationsFixture, RestoredStationsBecomeWaypointsOfTheMapBridge)
{
    BridgeFolder& bridge = bridgeFolder();
    ASSERT_NE(bridge.port, 0);
    constexpr std::size_t count = 600;  // more than two batches
    std::vector<KeptStation> stations;
    for (std::size_t i = 0; i < count; ++i)
        stations.push_back({"W" + std::to_string(i) + ">APRS:!4903.50N/07201.75W-", "AGWPE",
                            numberText(clock.utc - 0.5), false, false});
    std::string error;
    ASSERT_TRUE(
        writeFileAtomically(stationsFile().toStdString(), stationsFileText(stations), error));
    frmMainOptions o = keepingOptions();
    o.oziLibrary = VISTREL_BRIDGE_LIBRARY;
    open(o);
    ASSERT_TRUE(restored());
    ASSERT_TRUE(window->OziExplorerRunning());
    ASSERT_EQ(rows(), int(count));
    // Each restored station was uploaded once the map program was found: its waypoint number.
    for (int row = 1; row <= int(count); ++row)
        ASSERT_EQ(window->pipeline().table().cell(row, StationColumn::OziExplorerId),
                  std::to_string(row))
            << row;
}

// N0CALL and DB0ABC are heard at hour 0, W1AW and the 100 X stations at hour 1. One is then
// ignored, one expires at hour 24 and the other 101 expire together at hour 25. The library double
// records the calls, which must be one deletion by name for each station removed.
TEST_F(StationsFixture, IgnoredAndExpiredStationsLoseTheirWaypoints)
{
    OziDouble library(VISTREL_OZI_DOUBLE);
    library.reset("3.95.4", 1);
    frmMainOptions o = options();
    o.oziLibrary = VISTREL_OZI_DOUBLE;
    open(o);
    // The map program has to be found before the packets come in, so that their uploads fall
    // before the reset below and the calls compared later are deletions alone.
    ASSERT_TRUE(waitFor([&] { return window->OziExplorerRunning(); }, 5000));
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W>", "AGWPE");
    window->Processline("DB0ABC>APRS:!5231.50N/01323.40E#", "AGWPE");
    clock.set(clock.local + 60.0 / 1440);
    window->Processline("W1AW>APRS:!4142.76N/07243.64W>", "AGWPE");
    for (int i = 0; i < 100; ++i)
        window->Processline("X" + std::to_string(i) + ">APRS:!4142.76N/07243.64W>", "AGWPE");
    library.reset("3.95.4", 1);
    // In Fatal mode the tester aborts the program as soon as the model's row signals disagree with
    // its rows, both for single removals and for the removal of 101 rows.
    QAbstractItemModelTester tester(&window->stationModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);

    window->stations().ignoreStation("DB0*");
    EXPECT_EQ(library.calls(), std::vector<std::string>{"oziDeleteWpByName|DB0ABC"});
    library.reset("3.95.4", 1);

    // 1 + 23 = 24 hours after N0CALL was heard, but 23 after W1AW and the X stations. N0CALL goes,
    // and 1 + 100 = 101 rows stay.
    clock.set(clock.local + 23 * 60.0 / 1440);
    window->stations().keeper().expireNow();
    EXPECT_EQ(library.calls(), std::vector<std::string>{"oziDeleteWpByName|N0CALL"});
    ASSERT_EQ(rows(), 101);
    EXPECT_EQ(cell(1, StationColumn::Name), QStringLiteral("W1AW"));

    // Many stations at once: one change of the whole grid.
    library.reset("3.95.4", 1);
    // One more hour brings the remaining stations to 24 hours as well, so a single check empties
    // the grid.
    clock.set(clock.local + 60.0 / 1440);
    window->stations().keeper().expireNow();
    EXPECT_EQ(library.calls().size(), 101u);
    EXPECT_EQ(rows(), 0);
}

TEST_F(StationsFixture, ADamagedFileIsSetAsideAndTheTableStartsEmpty)
{
    QFile damaged(stationsFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file holds one station line, but its end line announces 7. That mismatch is what makes
    // it damaged, whatever the station line itself says.
    damaged.write("Vistrel stations 1\n37969.5\t00\tAGWPE\tN0CALL>APRS:!\nend 7\n");
    damaged.close();
    open(keepingOptions());
    QStringList messages;
    // Connecting after open() is early enough, since the file is read on the event loop and not in
    // the constructor. Empty texts are skipped because the status bar also emits the signal when a
    // message is cleared.
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
        if (!text.isEmpty())
            messages << text;
    });
    ASSERT_TRUE(restored());
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }, 5000));
    const QStringList expected = {
        QStringLiteral("Stations: %1 is damaged (the station count does not match) and was set "
                       "aside as %1.damaged; the table starts empty")
            .arg(stationsFile())};
    // Comparing the whole list also proves that the message appears once and that no other status
    // text comes with it.
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(QFile::exists(stationsFile()));
    EXPECT_TRUE(QFile::exists(stationsFile() + QStringLiteral(".damaged")));
    // The program goes on and writes a good file at its end.
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    // The damaged file was moved away, so its name is free again and closing writes a new file
    // there.
    window->close();
    std::string error;
    const auto text = readWholeFile(stationsFile().toStdString(), error);
    ASSERT_TRUE(text);
    EXPECT_TRUE(parseStationsFile(*text).ok);
}

// A file that is there but whose stations cannot be read is never written over: it is set
// aside under a free name, or where it cannot be (no regular file), saving is off.
TEST_F(StationsFixture, AFileThatCannotBeReadIsNeverWrittenOver)
{
    // One way for the stations file to be unusable: `make` puts it at the given path, and the
    // other fields say what the user is told and where the file must end up.
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        QString message;    // %1 the stations file
        const char* aside;  // where the file is afterwards; empty: left in place, not written
    };
    // The message carries the system's own text for the error, which depends on the language and
    // the C library, so it is asked for here instead of being written out.
    const QString ioError = QString::fromLocal8Bit(std::strerror(EIO));
    const std::vector<Case> cases = {
        {"a FIFO nobody writes to",
         [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         QStringLiteral("Stations: %1 could not be read (not a regular file); the table starts "
                        "empty and is not saved until the program starts again"),
         ""},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         QStringLiteral("Stations: %1 could not be read (not a regular file); the table starts "
                        "empty and is not saved until the program starts again"),
         ""},
        // A regular file whose first read fails with an I/O error.
        {"a file that fails to read",
         [](const std::string& path) { std::filesystem::create_symlink("/proc/self/mem", path); },
         QStringLiteral("Stations: %1 could not be read (cannot read the file: %2) and was set "
                        "aside as %1.unreadable; the table starts empty"),
         ".unreadable"},
        {"a second damaged file",
         [](const std::string& path) {
             std::string error;
             // With ".damaged" already taken, the file has to move on to ".damaged.2". The word
             // "earlier" is looked for again at the end, to prove that the older file was not
             // replaced.
             ASSERT_TRUE(writeFileAtomically(path + ".damaged", "earlier", error));
             ASSERT_TRUE(writeFileAtomically(path, "Vistrel stations 1\nend 3\n", error));
         },
         QStringLiteral("Stations: %1 is damaged (the station count does not match) and was set "
                        "aside as %1.damaged.2; the table starts empty"),
         ".damaged.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = stationsFile().toStdString();
        // Clears what the case before left at the path: the FIFO, the folder, or the good file its
        // window wrote on closing. Files set aside have other names and stay for the checks after
        // the loop.
        std::filesystem::remove_all(path);
        c.make(path);
        open(keepingOptions());
        QStringList messages;
        QObject::connect(window->statusBar(), &QStatusBar::messageChanged,
                         [&](const QString& text) {
                             if (!text.isEmpty())
                                 messages << text;
                         });
        ASSERT_TRUE(restored());
        ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }, 5000));
        // A text without %2 is given one argument, because Qt warns when an argument has no place
        // marker to fill.
        const QString expected = c.message.contains(QStringLiteral("%2"))
                                     ? c.message.arg(stationsFile(), ioError)
                                     : c.message.arg(stationsFile());
        EXPECT_EQ(messages, QStringList{expected});
        window->Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
        window->close();
        // The status bar's connection refers to this round's `messages`, so the window goes before
        // that list does, and before the next case opens its own.
        window.reset();
        std::string error;
        // The window closed with a station in its table, yet the path still holds the FIFO or the
        // folder: a save would have put a regular file there or failed.
        if (*c.aside == '\0') {
            EXPECT_TRUE(std::filesystem::exists(path));
            EXPECT_FALSE(isRegularFile(path));
        } else {
            // Setting aside renames the link itself, not the file it points to, so a link under
            // the new name is accepted as well as a regular file.
            EXPECT_TRUE(std::filesystem::is_symlink(path + c.aside) ||
                        std::filesystem::is_regular_file(path + c.aside));
            const auto text = readWholeFile(path, error);
            ASSERT_TRUE(text);
            // Exactly the one station heard in this window: nothing was taken over from the file
            // set aside, and saving stayed on.
            EXPECT_EQ(parseStationsFile(*text).stations.size(), 1u);
        }
    }
    std::string error;
    EXPECT_EQ(readWholeFile(stationsFile().toStdString() + ".damaged", error), "earlier");
    EXPECT_EQ(std::filesystem::read_symlink(stationsFile().toStdString() + ".unreadable"),
              "/proc/self/mem");
}

// Station i was heard 30000 - i seconds ago: R0 about 8 hours 20 minutes, R29999 one second. None
// is a day old, so none expires and the full count must arrive.
TEST_F(StationsFixture, ThirtyThousandStationsAreRestoredInBatchesOnTheEventLoop)
{
    constexpr std::size_t count = 30000;
    std::vector<KeptStation> stations;
    for (std::size_t i = 0; i < count; ++i)
        stations.push_back({"R" + std::to_string(i) + ">APRS:!4903.50N/07201.75W-", "AGWPE",
                            numberText(clock.utc - double(count - i) / 86400), false, false});
    std::string error;
    ASSERT_TRUE(
        writeFileAtomically(stationsFile().toStdString(), stationsFileText(stations), error));
    open(keepingOptions());
    // The event loop turns between batches: a timer of 0 ms fires many times meanwhile, and
    // each time the table holds a part of the stations.
    QTimer turn;
    turn.setInterval(0);
    std::vector<int> rowsSeen;
    QObject::connect(&turn, &QTimer::timeout, [&] { rowsSeen.push_back(rows()); });
    turn.start();
    ASSERT_TRUE(restored());
    turn.stop();
    EXPECT_EQ(rows(), int(count));
    EXPECT_EQ(window->stations().keeper().restored(), count);
    // Counts the timer calls that saw a table partly filled. The timer need not fire after each
    // batch, so the bound is a modest 10; a restore in one go would give 0.
    const auto partial = std::count_if(rowsSeen.begin(), rowsSeen.end(),
                                       [&](int seen) { return seen > 0 && seen < int(count); });
    EXPECT_GE(partial, 10);
    // The last row holds the last station of the file, so the batches were added in file order.
    EXPECT_EQ(cell(int(count), StationColumn::Name), QStringLiteral("R29999"));
}

TEST_F(StationsFixture, IgnoreThisStationInTheGridsRowMenu)
{
    open(options());
    window->show();
    // Every change the grid's model announces is checked against what it then holds.
    QAbstractItemModelTester tester(&window->stationModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    window->Processline("K1ABC>APRS:!4803.50N/07201.75W-", "AGWPE");
    // Model index (1, 3) is the second row, K1ABC, and its fourth column. The window is shown
    // first because the rectangle of a cell depends on the view's layout.
    const QRect row2 = window->vaSpread1->visualRect(window->stationModel().index(1, 3));
    // Stands in for a right click at that point. The emit returns with the menu open, which lets
    // the test find the menu and its entry by object name.
    emit window->vaSpread1->customContextMenuRequested(row2.center());
    auto* menu = window->vaSpread1->findChild<QMenu*>(QStringLiteral("mnuStationRow"));
    ASSERT_NE(menu, nullptr);
    auto* ignore = menu->findChild<QAction*>(QStringLiteral("mnuIgnoreStation"));
    ASSERT_NE(ignore, nullptr);
    ignore->trigger();
    menu->close();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(1, StationColumn::Name), QStringLiteral("N0CALL"));
    // A fresh QSettings reads the value back, which shows that the ignored callsign was stored and
    // not just applied to the running window.
    EXPECT_EQ(QSettings(folder.filePath(QStringLiteral("Harlune.conf")), QSettings::IniFormat)
                  .value(QStringLiteral("stations/ignore"))
                  .toString(),
              QStringLiteral("K1ABC"));
    // A further packet from K1ABC must not bring its row back; it is counted as ignored instead.
    window->Processline("K1ABC>APRS:!4803.50N/07201.75W-", "AGWPE");
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(window->pipeline().ignoredPackets(), 1u);
}

TEST_F(StationsFixture, IgnoreThisStationInTheMapsContextMenu)
{
    // Written before open(), so that the map starts with it. The tile cache is also pointed at a
    // temporary folder, which keeps the test away from the user's own.
    QSettings(folder.filePath(QStringLiteral("Harlune.conf")), QSettings::IniFormat)
        .setValue(QStringLiteral("map/online"), QStringLiteral("0"));
    QTemporaryDir tiles;
    frmMainOptions o = options();
    o.map.tileCacheFolder = tiles.path();
    o.map.batchMs = 20;
    open(o);
    window->show();
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    window->Processline("K1ABC>APRS:!4803.50N/07201.75W-", "AGWPE");
    window->menuItem(QStringLiteral("mnuViewMap"))->trigger();
    auto* map = window->findChild<frmMap*>(QStringLiteral("frmMap"));
    ASSERT_NE(map, nullptr);
    // Fitting the view brings both stations onto the canvas, so that K1ABC's screen position is a
    // point that can be clicked. The flush applies waiting changes at once instead of after the
    // batch time.
    map->canvas->fitAllStations();
    map->canvas->flushChanges();
    const int station = window->pipeline().mapStations().find("K1ABC");
    ASSERT_GE(station, 0);
    emit map->canvas->customContextMenuRequested(map->canvas->screenPosition(station).toPoint());
    auto* menu = map->findChild<QMenu*>(QStringLiteral("mapContextMenu"));
    ASSERT_NE(menu, nullptr);
    auto* ignore = menu->findChild<QAction*>(QStringLiteral("mnuIgnoreStation"));
    ASSERT_NE(ignore, nullptr);
    ignore->trigger();
    menu->close();
    // The station has to leave the grid and the map's own list alike; find() gives -1 for a name
    // that is not there.
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(1, StationColumn::Name), QStringLiteral("N0CALL"));
    EXPECT_EQ(window->pipeline().mapStations().count(), 1);
    EXPECT_EQ(window->pipeline().mapStations().find("K1ABC"), -1);
}

TEST_F(StationsFixture, TheDialogsEditTheIgnoreListAndTheAlerts)
{
    open(options());
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    window->Processline("DB0ABC>APRS:!4803.50N/07201.75W#", "AGWPE");

    window->menuItem(QStringLiteral("mnuIgnoredStations"))->trigger();
    auto* ignored = window->findChild<IgnoredStationsDialog*>();
    ASSERT_NE(ignored, nullptr);
    // A pattern in small letters must still match DB0ABC. The blank line is dropped, and the two
    // patterns are stored on one line with a space between them.
    ignored->txtIgnored->setPlainText(QStringLiteral("db0*\n\nTEST?\n"));
    ignored->accept();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(1, StationColumn::Name), QStringLiteral("N0CALL"));
    QSettings stored(folder.filePath(QStringLiteral("Harlune.conf")), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("stations/ignore")).toString(),
              QStringLiteral("db0* TEST?"));

    window->menuItem(QStringLiteral("mnuAlertOptions"))->trigger();
    auto* alerts = window->findChild<AlertOptionsDialog*>();
    ASSERT_NE(alerts, nullptr);
    EXPECT_FALSE(alerts->chkNew->isChecked());
    alerts->chkDirect->setChecked(true);
    // The comma and the two spaces both separate callsigns; the stored value below has a single
    // space.
    alerts->txtWatch->setText(QStringLiteral("K1ABC,  W1AW"));
    alerts->spnRadius->setValue(12.5);
    alerts->accept();
    // The dialog writes through another QSettings object, so this one is synchronized before its
    // values are read.
    stored.sync();
    EXPECT_EQ(stored.value(QStringLiteral("stations/alertDirect")).toString(), QStringLiteral("1"));
    EXPECT_EQ(stored.value(QStringLiteral("stations/watch")).toString(),
              QStringLiteral("K1ABC W1AW"));
    EXPECT_EQ(stored.value(QStringLiteral("stations/alertRadius")).toString(),
              QStringLiteral("12.5"));
    // The asterisk marks a packet that a digipeater has repeated, so W1AW was not heard direct and
    // the watch list is the one reason left.
    window->Processline("W1AW>APRS,WIDE1*:!4803.50N/07201.75W-", "AGWPE");
    ASSERT_EQ(window->stations().alerts().alerts().size(), 1u);
    EXPECT_EQ(window->stations().alerts().alerts()[0].reason, "watched callsign");
    // WIDE1-1 without an asterisk is a requested hop not yet used, so this packet came straight
    // from the station. K9XYZ is not watched, which leaves "heard direct".
    window->Processline("K9XYZ>APRS,WIDE1-1:!4803.50N/07201.75W-", "AGWPE");
    ASSERT_EQ(window->stations().alerts().alerts().size(), 2u);
    EXPECT_EQ(window->stations().alerts().alerts()[1].reason, "heard direct");
}

TEST_F(StationsFixture, SigtermClosesTheWindowAndKeepsTheStations)
{
    open(keepingOptions());
    window->show();
    ASSERT_TRUE(restored());
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    // The signal does not end the test program, because the running window handles it. The closing
    // itself happens on the event loop, hence the wait below.
    std::raise(SIGTERM);
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }, 5000));
    std::string error;
    // Read while the window object still exists: the stations must be on disk by the time the
    // window is hidden, not when it is destroyed.
    const auto text = readWholeFile(stationsFile().toStdString(), error);
    ASSERT_TRUE(text);
    const StationsFileContent content = parseStationsFile(*text);
    ASSERT_TRUE(content.ok);
    ASSERT_EQ(content.stations.size(), 1u);
    EXPECT_EQ(content.stations[0].line, "N0CALL>APRS:!4903.50N/07201.75W-");
}

}  // namespace
