// The map link in the running main window: the start-up check, uploads and the grid's
// actions, with the program's own bridge library and without any library.

#include "AppTestSupport.h"
#include "BridgeFolder.h"

#include "../ozi/OziTestSupport.h"

#include "support/TestPeers.h"

#include "app/dialogs/frmSplash.h"
#include "ozi/OziUpload.h"
#include "platform/StationGridView.h"
#include "platform/StationTableModel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Waypoint {
    QString name;
    double latitude;
    double longitude;
    QString description;
};

// Returns the waypoints in file order. A file that can't be opened gives an empty list, and broken
// XML ends the loop early with what was read so far, because atEnd() is also true after an error.
// Tests that read while the file may still change therefore poll until the content is what they
// expect.
std::vector<Waypoint> readGpx(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<Waypoint> waypoints;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("wpt"))
            continue;
        // The attributes are read before the inner loop moves the reader on, since they belong to
        // the current start element. A missing lat or lon becomes 0.
        Waypoint w{{},
                   xml.attributes().value("lat").toDouble(),
                   xml.attributes().value("lon").toDouble(),
                   {}};
        // The loop stops at the end tag of wpt. A child has to be consumed whole, by
        // readElementText() or skipCurrentElement(); otherwise that child's own end tag would stop
        // the loop and the rest of the waypoint would be lost.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("name"))
                w.name = xml.readElementText();
            else if (xml.name() == QLatin1String("desc"))
                w.description = xml.readElementText();
            else
                xml.skipCurrentElement();
        }
        waypoints.push_back(w);
    }
    return waypoints;
}

struct MapLinkFixture : WindowFixture {
    void open(frmMainOptions options)
    {
        options.splashIntervals = {300, 400};
        window = std::make_unique<frmMain>(options);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Room for a few rows, so that the test can click them.
        window->vaSpread1->resize(900, 200);
    }

    // The menu text is how the tests follow the link: it starts with an ampersand, loses it when
    // the check fails, and begins with "Disconnect" while the link is up.
    QString caption() const { return window->menuItem(QStringLiteral("mnuOzi"))->text(); }
    frmSplash* splash() const { return window->findChild<frmSplash*>(); }
    // Reads the pipeline's table, where rows and columns count from 1, whereas the model behind
    // the grid counts from 0: cell (1, 3) here is index (0, 2) there while the grid is unsorted.
    std::string cell(int row, int column) const
    {
        return window->pipeline().table().cell(row, column);
    }

    void clickCheckBox(int row, int column)
    {
        StationGridView* view = window->vaSpread1;
        const QModelIndex index = view->model()->index(row - 1, column - 1);
        // Scrolling comes before visualRect(): a cell outside the viewport has a rectangle outside
        // it too, and the click would miss.
        view->scrollTo(index);
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = view->visualRect(index);
        // The style lays out a check box for an item said to have one; without this flag the
        // rectangle asked for below would not be that of the box.
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QPoint box =
            view->style()
                ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view)
                .center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box);
    }

    void doubleClickHeader(int column)
    {
        QHeaderView* header = window->vaSpread1->horizontalHeader();
        // The middle of the section, away from the edges, where a press would grab the resize
        // handle. A section at 120 that is 80 wide gives 120 + 80 / 2 = 160.
        const int x =
            header->sectionViewportPosition(column - 1) + header->sectionSize(column - 1) / 2;
        QTest::mouseDClick(
            window->windowHandle(), Qt::LeftButton, {},
            header->viewport()->mapTo(window.get(), QPoint(x, header->height() / 2)));
    }
};

}  // namespace

TEST_F(MapLinkFixture, WithTheBridgeStationsBecomeWaypointsAndTheTrackedOneFeedsTheMovingMap)
{
    BridgeFolder& bridge = bridgeFolder();
    ASSERT_NE(bridge.port, 0);
    frmMainOptions options = this->options();
    options.oziLibrary = VISTREL_BRIDGE_LIBRARY;
    open(options);

    ASSERT_NE(splash(), nullptr);
    EXPECT_TRUE(splash()->isVisible());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return caption() == QLatin1String("Disconnect OziExplorer"); }, 5000))
        << caption().toStdString();
    EXPECT_TRUE(window->OziExplorerRunning());
    // Looked up again, because the splash closes itself by a timer and may have gone during the
    // wait.
    ASSERT_NE(splash(), nullptr);
    EXPECT_EQ(splash()->Status->text(), QStringLiteral("OziExplorer is Running."));

    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    window->Processline("DL1ABC>APRS:=5231.50N/01323.40E-Going <home>", "AGWPE");
    EXPECT_EQ(cell(1, StationColumn::OziExplorerId), "1");
    EXPECT_EQ(cell(2, StationColumn::OziExplorerId), "2");
    // The bridge writes its file on its own thread, soon after the changes.
    std::vector<Waypoint> waypoints;
    ASSERT_TRUE(waitFor(
        [&] {
            waypoints = readGpx(bridge.gpxPath());
            return waypoints.size() == 2;
        },
        5000))
        << bridge.gpxPath().toStdString();
    EXPECT_EQ(waypoints[0].name, QStringLiteral("N0CALL"));
    // Degrees and minutes become decimal degrees: 4903.50N is 49 + 3.50 / 60 = 49.0583333, and
    // 07201.75W is -(72 + 1.75 / 60) = -72.0291667.
    EXPECT_NEAR(waypoints[0].latitude, 49.0583333, 1e-6);
    EXPECT_NEAR(waypoints[0].longitude, -72.0291667, 1e-6);
    EXPECT_EQ(waypoints[1].name, QStringLiteral("DL1ABC"));
    // What the station said closes its waypoint's description.
    EXPECT_TRUE(waypoints[1].description.endsWith(QStringLiteral("\nGoing <home>")))
        << waypoints[1].description.toStdString();
    EXPECT_FALSE(waypoints[0].description.contains(QStringLiteral("Going")));

    clickCheckBox(1, StationColumn::Track);
    ASSERT_EQ(cell(1, StationColumn::Track), "1");
    QTcpSocket mapProgram;
    mapProgram.connectToHost(QStringLiteral("127.0.0.1"), bridge.port);
    ASSERT_TRUE(mapProgram.waitForConnected(5000)) << mapProgram.errorString().toStdString();

    // The untracked station updates its waypoint only; the tracked one also feeds the map.
    window->Processline("DL1ABC>APRS:=5232.50N/01323.40E-", "AGWPE");
    // The tracked station comes last: a sentence sent by mistake for the untracked one would then
    // stand ahead of the expected bytes and break the comparison.
    window->Processline("N0CALL>APRS,WIDE2-1:!4904.50N/07201.75W>090/036/A=001234", "AGWPE");
    const std::string rmc = onTheWire(gprmcSentence(window->pipeline().table(), 1));
    const std::string gga = onTheWire(gpggaSentence(window->pipeline().table(), 1));
    // The expected sentences come from the program's own builders, so this line pins their fields
    // independently. The packet's 090/036 is course then speed, while RMC has speed before course:
    // 36,90.
    EXPECT_NE(rmc.find(",A,4904.500,N,07201.750,W,36,90,"), std::string::npos) << rmc;
    // An upload sends both sentences twice, the RMC pair ahead of the GGA pair.
    const std::string expected = rmc + rmc + gga + gga;
    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            received += mapProgram.readAll();
            return received.size() >= qsizetype(expected.size());
        },
        5000));
    // Bytes that arrive in the meantime are picked up by the second readAll(), so a third copy of
    // a sentence would fail the comparison.
    expectNothingMore(200);
    received += mapProgram.readAll();
    EXPECT_EQ(received.toStdString(), expected);

    // The size is tested first, since a read during a write may give fewer waypoints. The values
    // wanted are 49 + 4.50 / 60 = 49.075 and 52 + 32.50 / 60 = 52.5416667.
    EXPECT_TRUE(waitFor(
        [&] {
            waypoints = readGpx(bridge.gpxPath());
            return waypoints.size() == 2 && std::fabs(waypoints[0].latitude - 49.075) < 1e-6 &&
                   std::fabs(waypoints[1].latitude - 52.5416667) < 1e-6;
        },
        5000));

    // Disconnecting calls nothing: the waypoints stay, later uploads write ID 0.
    window->menuItem(QStringLiteral("mnuOzi"))->trigger();
    EXPECT_EQ(caption(), QStringLiteral("Connect to OziExplorer"));
    window->Processline("N0CALL>APRS,WIDE2-1:!4905.50N/07201.75W>090/036/A=001234", "AGWPE");
    EXPECT_EQ(cell(1, StationColumn::OziExplorerId), "0");
    // The packet just processed would have moved the waypoint to 49 + 5.50 / 60 = 49.0916667; the
    // file keeps the position from before the disconnect. at() throws if the file gave no
    // waypoint.
    EXPECT_NEAR(readGpx(bridge.gpxPath()).at(0).latitude, 49.075, 1e-6);
}

TEST_F(MapLinkFixture, AMovingMapPortHeldByAnotherProgramIsNamedInTheStatusBar)
{
    // Another program listens on the port the bridge is set to.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
    // A bridge of its own: a copy of the library is a separate instance, which reads the
    // settings named by XDG_CONFIG_HOME at its first call, the start-up check.
    QTemporaryDir own;
    const QString library = own.filePath(QStringLiteral("liboziapi.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VISTREL_BRIDGE_LIBRARY), library));
    QDir().mkpath(own.filePath(QStringLiteral("config/Harlune")));
    QFile settings(own.filePath(QStringLiteral("config/Harlune/Harlune.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[bridge]\nfolder=%1\nport=%2\n")
                       .arg(own.filePath(QStringLiteral("data")))
                       .arg(other.serverPort())
                       .toUtf8());
    settings.close();
    // The environment belongs to the whole test process, so the earlier value is kept and put back
    // for the tests that follow.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", own.filePath(QStringLiteral("config")).toLocal8Bit());
    frmMainOptions options = this->options();
    options.oziLibrary = library.toStdString();
    open(options);
    // The outcome is stored and asserted after the environment is restored. An ASSERT at this
    // point could leave the test with the variable still pointing into a folder that is about to
    // be deleted.
    const bool connected = waitFor([&] { return window->OziExplorerRunning(); }, 5000);
    qputenv("XDG_CONFIG_HOME", previous);
    ASSERT_TRUE(connected);

    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    clickCheckBox(1, StationColumn::Track);
    ASSERT_EQ(cell(1, StationColumn::Track), "1");
    const QString message =
        QStringLiteral("Map: the moving-map port %1 is in use by another program")
            .arg(other.serverPort());
    EXPECT_EQ(window->statusBar()->currentMessage(), message);
    // Uploads go on without repeating it or replacing it with another message.
    QSignalSpy shown(window->statusBar(), &QStatusBar::messageChanged);
    window->Processline("N0CALL>APRS,WIDE2-1:!4904.50N/07201.75W>090/036/A=001234", "AGWPE");
    window->Processline("N0CALL>APRS,WIDE2-1:!4905.50N/07201.75W>090/036/A=001234", "AGWPE");
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(window->statusBar()->currentMessage(), message);
    EXPECT_GT(std::stoi(cell(1, StationColumn::OziExplorerId)), 0);
    // The bridge writes its last state when the window unloads it: while its folder exists.
    window.reset();
}

// At most 16 programs read the moving map at once: the 17th is closed as it connects, and the
// status bar says so the first time only.
TEST_F(MapLinkFixture, ASeventeenthMovingMapClientIsTurnedAwayAndTheStatusBarSaysSoOnce)
{
    // A bridge of its own, as above, so that what it told earlier tests does not count.
    QTemporaryDir own;
    const QString library = own.filePath(QStringLiteral("liboziapi.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VISTREL_BRIDGE_LIBRARY), library));
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    QDir().mkpath(own.filePath(QStringLiteral("config/Harlune")));
    QFile settings(own.filePath(QStringLiteral("config/Harlune/Harlune.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[bridge]\nfolder=%1\nport=%2\n")
                       .arg(own.filePath(QStringLiteral("data")))
                       .arg(port)
                       .toUtf8());
    settings.close();
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", own.filePath(QStringLiteral("config")).toLocal8Bit());
    frmMainOptions options = this->options();
    options.oziLibrary = library.toStdString();
    open(options);
    const bool connected = waitFor([&] { return window->OziExplorerRunning(); }, 5000);
    qputenv("XDG_CONFIG_HOME", previous);
    ASSERT_TRUE(connected);

    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    clickCheckBox(1, StationColumn::Track);
    ASSERT_EQ(cell(1, StationColumn::Track), "1");
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int i = 0; i < 17; ++i) {
        readers.push_back(std::make_unique<QTcpSocket>());
        readers.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
        // The 17th connects as well: being turned away means that the connection is accepted and
        // then closed, so the refusal shows up later and not here.
        ASSERT_TRUE(readers.back()->waitForConnected(5000)) << i;
    }
    QSignalSpy shown(window->statusBar(), &QStatusBar::messageChanged);
    window->Processline("N0CALL>APRS,WIDE2-1:!4904.50N/07201.75W>090/036/A=001234", "AGWPE");
    const QString turnedAway = QStringLiteral(
        "Map: a moving-map client was turned away; at most 16 programs can read the moving map "
        "at once");
    EXPECT_EQ(window->statusBar()->currentMessage(), turnedAway);
    // Indexes 0 to 15 are the clients within the limit and must get at least one full line; back()
    // is index 16, the 17th. qWaitFor() runs the event loop, which the sockets need here to take
    // in their data.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(QTest::qWaitFor([&] { return readers[std::size_t(i)]->canReadLine(); }, 5000))
            << i;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return readers.back()->state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(readers.back()->bytesAvailable(), 0);

    // Another program turned away later is not told again.
    QTcpSocket eighteenth;
    // The first 16 sockets are still open, so this client is over the limit too.
    eighteenth.connectToHost(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(eighteenth.waitForConnected(5000));
    window->Processline("N0CALL>APRS,WIDE2-1:!4905.50N/07201.75W>090/036/A=001234", "AGWPE");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return eighteenth.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(shown.count(), 1);
    window.reset();
}

TEST_F(MapLinkFixture, WithoutALibraryTheCheckReportsNotStartedAndTheProgramGoesOn)
{
    open(options());
    // The ampersand marks the time before the check has ended. The text without it appears when
    // the check has failed, so the wait below can't succeed too soon.
    EXPECT_EQ(caption(), QStringLiteral("&Connect to OziExplorer"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return caption() == QLatin1String("Connect to OziExplorer"); }, 5000));
    ASSERT_NE(splash(), nullptr);
    EXPECT_EQ(splash()->Status->text(), QStringLiteral("OziExplorer Not Started"));
    EXPECT_FALSE(window->OziExplorerRunning());
    // The splash closes itself by its timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash() == nullptr; }, 5000));

    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    // Put in by hand, so that the 0 at the end is seen to be written by the tick's upload and not
    // left from before.
    window->pipeline().table().setCell(1, StationColumn::OziExplorerId, "7");
    clickCheckBox(1, StationColumn::Track);
    EXPECT_EQ(cell(1, StationColumn::Track), "1");
    EXPECT_EQ(cell(1, StationColumn::OziExplorerId), "0");
}

TEST_F(MapLinkFixture, HeaderDoubleClicksSortTheGridAndCellDoubleClicksRememberTheCallsign)
{
    open(options());
    // The lower-case callsign tells two orders apart: ignoring case, dl1abc sorts first, while by
    // character code it would come after W1AW.
    for (const char* line : {"N0CALL>APRS:!4903.50N/07201.75W>", "dl1abc>APRS:!5231.50N/01323.40E>",
                             "W1AW>APRS:!4142.76N/07243.64W>"})
        window->Processline(line, "AGWPE");
    QAbstractItemModel* shown = window->vaSpread1->model();
    QSignalSpy layoutChanged(shown, &QAbstractItemModel::layoutChanged);
    const auto namesShown = [&] {
        QStringList names;
        for (int row = 0; row < shown->rowCount(); ++row)
            names << shown->index(row, StationColumn::Name - 1).data().toString();
        return names;
    };

    // The first double-click on Name sorts upwards, the second reverses it. Latitude then takes
    // over the downward direction: dl1abc at 52.5, N0CALL at 49.1, W1AW at 41.7. The last click
    // turns that round.
    const struct {
        int column;
        QStringList names;
    } steps[] = {
        {StationColumn::Name, {"dl1abc", "N0CALL", "W1AW"}},
        {StationColumn::Name, {"W1AW", "N0CALL", "dl1abc"}},
        {StationColumn::Latitude, {"dl1abc", "N0CALL", "W1AW"}},  // a new key keeps the direction
        {StationColumn::Latitude, {"W1AW", "N0CALL", "dl1abc"}},
    };
    for (const auto& step : steps) {
        const int before = layoutChanged.count();
        doubleClickHeader(step.column);
        EXPECT_EQ(namesShown(), step.names);
        EXPECT_GT(layoutChanged.count(), before);
    }

    StationGridView* view = window->vaSpread1;
    // The last step has left W1AW on top, though it was heard third. A callsign taken by order of
    // arrival would be N0CALL.
    const QModelIndex w1aw = shown->index(0, StationColumn::Name - 1);
    view->scrollTo(w1aw);
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                       view->viewport()->mapTo(window.get(), view->visualRect(w1aw).center()));
    EXPECT_EQ(window->gridActions().callsign, "W1AW");
}

TEST_F(MapLinkFixture, ClearWaypointsDeletesEachStationsWaypointAndZeroesTheIdCells)
{
    // The double and the window are given the same path, so they share one loaded instance and the
    // calls the window makes can be read here.
    OziDouble library(VISTREL_OZI_DOUBLE);
    library.reset("3.95.4", 1);
    frmMainOptions options = this->options();
    options.oziLibrary = VISTREL_OZI_DOUBLE;
    open(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->OziExplorerRunning(); }, 5000));
    for (const char* line : {"N0CALL>APRS:!4903.50N/07201.75W>", "DL1ABC>APRS:!5231.50N/01323.40E>",
                             "W1AW>APRS:!4142.76N/07243.64W>"})
        window->Processline(line, "AGWPE");
    ASSERT_EQ(cell(3, StationColumn::OziExplorerId), "3");
    // Forgets the calls of the connection and the uploads, so that the list below holds the
    // deletions alone.
    library.reset("3.95.4", 1);

    window->menuItem(QStringLiteral("mnuTestClear"))->trigger();
    EXPECT_EQ(library.calls(),
              (std::vector<std::string>{"oziDeleteWpByName|N0CALL", "oziDeleteWpByName|DL1ABC",
                                        "oziDeleteWpByName|W1AW"}));
    // The command removes waypoints, not stations. The IDs are then checked in the table and in
    // the grid's model, because the change must reach both.
    ASSERT_EQ(window->pipeline().table().rowCount(), 3);
    QAbstractItemModel* shown = window->vaSpread1->model();
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(cell(row, StationColumn::OziExplorerId), "0") << row;
        EXPECT_EQ(shown->index(row - 1, StationColumn::OziExplorerId - 1).data().toString(),
                  QStringLiteral("0"));
    }
}
