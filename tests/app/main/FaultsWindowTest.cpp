// Faults in the running main window, each caused for real: an engine that closes its
// connection in the middle of a frame, a serial device that vanishes while open, a map
// client that never reads, a disk that is full when a recording is saved and a map folder
// that cannot be written. Each time the window says what happened, goes on, and keeps what
// it already held.

#include "AppTestSupport.h"
#include "BridgeFolder.h"

#include "support/AgwpeTestFrames.h"
#include "support/TestPeers.h"

#include "ozi/OziUpload.h"
#include "platform/TncSerialPort.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// Short forms for what the tests read from the window. The window exists only after open(), so all
// of them but path() need that call first.
struct FaultsFixture : WindowFixture {
    // Called by the test itself, not by a set-up step, so that the engine, the settings file or
    // the options can be made ready before the window reads them.
    void open(const frmMainOptions& options)
    {
        window = std::make_unique<frmMain>(options);
        window->show();
    }
    QAction* item(const char* name) const { return window->menuItem(QLatin1String(name)); }
    QString status() const { return window->statusBar()->currentMessage(); }
    // Station rows count from 1; FindStationRow() uses 0 for a station that has no row.
    std::string cell(int row, int column) const
    {
        return window->pipeline().table().cell(row, column);
    }
    int rows() const { return window->pipeline().table().rowCount(); }
    std::string path(const char* name) const
    {
        return folder.filePath(QLatin1String(name)).toStdString();
    }
};

// CPU time this process used, in seconds.
double processCpuSeconds()
{
    // This clock adds up the time of all threads and stands still while they sleep, so a wait
    // costs next to nothing. 1 s and 250000000 ns give 1.25.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A plain TCP client of the bridge's NMEA server; `receiveBuffer` > 0 shrinks its buffer
// before connecting, as a client that stopped reading would soon have a full one anyway.
int connectClient(quint16 port, int receiveBuffer = 0)
{
    // The caller owns the returned descriptor and must close it; -1 means that no connection was
    // made and nothing is left open.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0)
        return -1;
    // The receive buffer has to be set before connect(), because the TCP window scaling is settled
    // while the connection is set up.
    if (receiveBuffer > 0)
        ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        return -1;
    }
    return client;
}

// Reads what has arrived without waiting; false once the server has closed the connection.
bool drain(int client, std::string& received)
{
    // Bytes are appended to `received`, so a stream can be gathered over many calls. What arrived
    // before the server closed is still delivered before the end is reported.
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0) {
            received.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        // recv() gives 0 at the end of the stream and -1 when nothing is waiting; only the 0 makes
        // the result false.
        return count != 0;
    }
}

// Mounts a tmpfs of `kilobytes` at `folder` in a mount namespace of this thread alone, so
// that no other process sees it. Empty on success, otherwise why it could not be done.
std::string mountSmallTmpfs(const std::string& folder, int kilobytes)
{
    // Needs the right to administer mounts, which an ordinary user often lacks; the caller gets
    // the reason as text and can skip its test.
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    // A new namespace starts with the propagation settings of the old one. Where / is shared, the
    // mount below would also appear outside, so everything from / down is made private first.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making / private: ") + std::strerror(errno);
    // 64 becomes "size=64k".
    const std::string size = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0)
        return std::string("mounting a tmpfs: ") + std::strerror(errno);
    return {};
}

}  // namespace

// The half frame must neither become a row nor spoil the next connection. The engine is a local
// TCP server played by the test, and the frames are built by the support code.
TEST_F(FaultsFixture, AnEngineClosingMidFrameLeavesTheRowsDropsThePartFrameAndAllowsAReconnect)
{
    QTcpServer engine;
    // Port 0 lets the system pick a free one, which the options then pass on to the window.
    ASSERT_TRUE(engine.listen(QHostAddress::LocalHost, 0));
    frmMainOptions options = this->options();
    options.agwpePort = engine.serverPort();
    open(options);
    const QString address = QStringLiteral("127.0.0.1:%1").arg(engine.serverPort());

    item("mnuServerAGWPE")->trigger();
    QByteArray request;
    QTcpSocket* peer = acceptAgwpeClient(engine, request);
    ASSERT_NE(peer, nullptr);

    // Two whole frames and the first half of a third go out in one write, so the window has to
    // find the frame borders itself. K1CUT is used only in the half frame, which makes it easy to
    // look for later.
    const std::string cut = direWolfMonitoredFrame("K1CUT", "!4100.00N/07000.00W-cut short");
    const std::string stream = direWolfMonitoredFrame("N0CALL-9", "!4903.50N/07201.75W>first") +
                               direWolfMonitoredFrame("DL1ABC", "=5231.50N/01323.40E-second") +
                               cut.substr(0, cut.size() / 2);
    peer->write(stream.data(), qint64(stream.size()));
    peer->flush();
    // Waits for both whole frames to be handled before the connection is closed.
    ASSERT_TRUE(waitFor([&] { return rows() == 2; }, 5000));
    peer->disconnectFromHost();

    const QString closed =
        QStringLiteral("AGWPE: connection closed by the engine (%1)").arg(address);
    ASSERT_TRUE(waitFor([&] { return status() == closed; }, 5000)) << status().toStdString();
    // The item stays checked after the loss, which is why it takes two triggers below to connect
    // again: the first switches off, the second on.
    EXPECT_TRUE(item("mnuServerAGWPE")->isChecked());
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(cell(1, StationColumn::Line), "N0CALL-9>APRS,WIDE2-1:!4903.50N/07201.75W>first");
    EXPECT_EQ(cell(2, StationColumn::Line), "DL1ABC>APRS,WIDE2-1:=5231.50N/01323.40E-second");

    // Off and on again: a new connection whose first frame is read whole, not appended to
    // the half frame of the old one.
    item("mnuServerAGWPE")->trigger();
    item("mnuServerAGWPE")->trigger();
    EXPECT_TRUE(item("mnuServerAGWPE")->isChecked());
    QTcpSocket* second = acceptAgwpeClient(engine, request);
    ASSERT_NE(second, nullptr);
    // The new connection has to ask for monitoring again; the engine knows nothing of the old one.
    EXPECT_EQ(request, monitoringRequest());
    EXPECT_TRUE(
        waitFor([&] { return status() == QStringLiteral("AGWPE: connected to ") + address; }, 5000))
        << status().toStdString();
    const std::string next = direWolfMonitoredFrame("W1AW", "!4142.76N/07243.64W-after");
    second->write(next.data(), qint64(next.size()));
    ASSERT_TRUE(waitFor([&] { return rows() == 3; }, 5000));
    // Gives a surplus row time to appear before the count is checked once more.
    expectNothingMore(100);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(cell(3, StationColumn::Line), "W1AW>APRS,WIDE2-1:!4142.76N/07243.64W-after");
    // 0 means that the station has no row: the half frame was dropped, not completed by the new
    // bytes.
    EXPECT_EQ(window->pipeline().table().FindStationRow("K1CUT"), 0);
    EXPECT_EQ(cell(1, StationColumn::Name), "N0CALL-9");
}

// The serial device is one end of a pseudo-terminal pair made by socat. Whatever the test writes
// to ttyB arrives at ttyA, which the window opens as its port, and stopping socat takes the device
// away while it is open.
TEST_F(FaultsFixture, ATncDeviceThatVanishesClosesTheLinkOnceAndKeepsTheRows)
{
    ASSERT_TRUE(folder.isValid());
    const QString tncSide = folder.filePath(QStringLiteral("ttyA"));
    const QString cableEnd = folder.filePath(QStringLiteral("ttyB"));
    QProcess socatProcess;
    const auto startSocat = [&] {
        return startPseudoTerminalPair(socatProcess, tncSide, cableEnd);
    };
    ASSERT_TRUE(startSocat()) << "socat is needed";
    const auto stopSocat = qScopeGuard([&] { stopPeer(socatProcess); });
    int writer = ::open(cableEnd.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(writer, 0);
    // Works on the variable, not on a copy, so it closes whichever descriptor is held when the
    // test ends. -1 marks that there is none; without it a closed number, perhaps in use again
    // elsewhere, would be closed twice.
    const auto closeWriter = qScopeGuard([&] {
        if (writer >= 0)
            ::close(writer);
    });

    // Must be written before open(), since the window takes its port from here: port 1 stands for
    // COM1, and the devices group maps COM1 to the pseudo-terminal.
    QFile settings(folder.filePath(QStringLiteral("Harlune.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[serial]\nport=1\n[devices]\nCOM1=" + tncSide.toLocal8Bit() + "\n");
    settings.close();
    open(options());
    auto* port = window->findChild<TncSerialPort*>(QStringLiteral("MSComm1"));
    ASSERT_NE(port, nullptr);
    // Listens from before the link is switched on, so the count of 1 further down covers the whole
    // time: connecting and reading add no message, and the loss adds exactly one.
    QSignalSpy statusLines(port, &TncSerialPort::statusMessage);

    item("mnuTncConnect")->trigger();
    ASSERT_TRUE(item("mnuTncConnect")->isChecked());
    // The carriage return ends the line and does not show up in the cell checked below.
    const std::string line = "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>\r";
    ASSERT_EQ(::write(writer, line.data(), line.size()), ssize_t(line.size()));
    ASSERT_TRUE(waitFor([&] { return rows() == 1; }, 5000));

    // The adapter is pulled: the pseudo-terminal's other side goes away with socat.
    ::close(writer);
    writer = -1;
    stopPeer(socatProcess);
    // Unlike the engine's link, this one unchecks its menu item when it is lost, so a single
    // trigger connects it again.
    ASSERT_TRUE(waitFor([&] { return !item("mnuTncConnect")->isChecked(); }, 5000));
    EXPECT_FALSE(port->port().isOpen());
    EXPECT_TRUE(status().startsWith(QStringLiteral("TNC: %1 was lost: ").arg(tncSide)))
        << status().toStdString();

    // A port left open would report read errors endlessly at full load.
    const double cpuBefore = processCpuSeconds();
    expectNothingMore(1000);
    const double cpuUsed = processCpuSeconds() - cpuBefore;
    // A loop that spins on read errors would use close to one full second here.
    EXPECT_LT(cpuUsed, 0.5) << "CPU seconds in one idle second after the loss";
    EXPECT_EQ(statusLines.count(), 1);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(cell(1, StationColumn::Line), "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>");
    // The loss is told in the status bar only; no message box opens.
    EXPECT_TRUE(visibleMessages(*window).isEmpty())
        << visibleMessages(*window).join('\n').toStdString();

    // Plugged in again, the link is switched on as before.
    ASSERT_TRUE(startSocat());
    writer = ::open(cableEnd.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(writer, 0);
    item("mnuTncConnect")->trigger();
    ASSERT_TRUE(item("mnuTncConnect")->isChecked())
        << visibleMessages(*window).join('\n').toStdString();
    const std::string again = "DL1ABC>APRS:=5231.50N/01323.40E-\r";
    ASSERT_EQ(::write(writer, again.data(), again.size()), ssize_t(again.size()));
    ASSERT_TRUE(waitFor([&] { return rows() == 2; }, 5000));
    EXPECT_EQ(cell(2, StationColumn::Name), "DL1ABC");
}

// Two clients connect to the bridge's NMEA server: one never reads, the other is emptied after
// every upload. The reader must get every sentence in order and no upload may block for long,
// while the bridge drops the silent client.
TEST_F(FaultsFixture, AMapClientThatNeverReadsNeitherHoldsUpTheWindowNorTheOtherClients)
{
    BridgeFolder& bridge = bridgeFolder();
    ASSERT_NE(bridge.port, 0);
    frmMainOptions options = this->options();
    options.oziLibrary = VISTREL_BRIDGE_LIBRARY;
    // Short splash times, so the start does not wait for the usual seconds.
    options.splashIntervals = {50, 50};
    open(options);
    ASSERT_TRUE(waitFor([&] { return window->OziExplorerRunning(); }, 5000));

    window->Processline("K9HUNG>APRS:!4903.50N/07201.75W>", "AGWPE");
    const int row = window->pipeline().table().FindStationRow("K9HUNG");
    ASSERT_GT(row, 0);
    // Ticks the track box as a click in the grid would: first the cell's value, then the handler.
    // From here on each new position of this station is sent to the clients.
    window->pipeline().table().setCell(row, StationColumn::Track, "1");
    window->vaSpread1_ButtonClicked(StationColumn::Track, row);

    // The small buffer fills up early, so the sentences for this client soon pile up on the
    // bridge's side.
    const int hung = connectClient(bridge.port, 4096);
    const int reader = connectClient(bridge.port);
    ASSERT_GE(hung, 0);
    ASSERT_GE(reader, 0);
    const auto closeClients = qScopeGuard([&] {
        ::close(hung);
        ::close(reader);
    });

    // Far more than the hung client's buffers and the bridge's queue for it hold together.
    constexpr int uploads = 18000;
    std::string expected;
    std::string received;
    qint64 longestUploadMs = 0;
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < uploads; ++i) {
        // Runs from 10 to 59 and starts over, so it has two digits without padding and
        // neighbouring positions differ: upload 0 sends 4910.50N, upload 49 sends 4959.50N and
        // upload 50 sends 4910.50N again.
        const std::string minutes = std::to_string(10 + i % 50);
        QElapsedTimer one;
        one.start();
        window->Processline("K9HUNG>APRS:!49" + minutes + ".50N/07201.75W>", "AGWPE");
        longestUploadMs = std::max(longestUploadMs, one.elapsed());
        // Built from the table right after the packet was processed, because the next packet
        // overwrites the row. One upload puts the RMC sentence on the wire twice, then the GGA
        // sentence twice.
        const std::string rmc = onTheWire(gprmcSentence(window->pipeline().table(), row));
        const std::string gga = onTheWire(gpggaSentence(window->pipeline().table(), row));
        expected += rmc + rmc + gga + gga;
        // Emptied on every turn; otherwise this client would fall behind as well and be treated
        // like the hung one.
        ASSERT_TRUE(drain(reader, received))
            << "the reading client was dropped after " << i << " uploads";
    }
    const qint64 allMs = all.elapsed();
    // 60000 ms for 18000 uploads allows a little over 3 ms each on average. The longest single
    // upload is checked separately, since one long stall could hide in the total.
    EXPECT_LT(allMs, 60000) << uploads << " uploads";
    EXPECT_LT(longestUploadMs, 2000);
    EXPECT_TRUE(waitFor(
        [&] {
            drain(reader, received);
            // At least, not exactly, the expected size: surplus bytes end the wait too and then
            // fail the size check.
            return received.size() >= expected.size();
        },
        5000));
    EXPECT_EQ(received.size(), expected.size());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both very long strings on a
    // mismatch.
    EXPECT_TRUE(received == expected) << "the reading client's sentences differ";

    // The client that never read got a beginning of the stream, then was let go.
    std::string stalled;
    bool dropped = false;
    EXPECT_TRUE(waitFor(
        [&] {
            // The first calls bring out what was still buffered for this client; the end of the
            // stream can only be seen after that.
            dropped = !drain(hung, stalled);
            return dropped;
        },
        5000));
    EXPECT_LT(stalled.size(), expected.size());
    // What it got is an unbroken beginning of the stream, though it may stop in the middle of a
    // sentence.
    EXPECT_EQ(stalled, expected.substr(0, stalled.size()));
    EXPECT_TRUE(visibleMessages(*window).isEmpty());
}

// The sign of the ID cell tells how the upload went: a positive number was published, a negative
// one was taken by the library while its file could not be written.
TEST_F(FaultsFixture, WaypointsTheBridgeCannotWriteStayInItsMemoryAndTheStatusBarNamesTheStation)
{
    BridgeFolder& bridge = bridgeFolder();
    frmMainOptions options = this->options();
    options.oziLibrary = VISTREL_BRIDGE_LIBRARY;
    options.splashIntervals = {50, 50};
    open(options);
    ASSERT_TRUE(waitFor([&] { return window->OziExplorerRunning(); }, 5000));
    // Reads the file afresh on each call and gives an empty text if it cannot be opened, so the
    // waits below just try again.
    const auto gpx = [&] {
        QFile file(bridge.gpxPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };

    window->Processline("K1FIRST>APRS:!4903.50N/07201.75W>", "AGWPE");
    const int first = window->pipeline().table().FindStationRow("K1FIRST");
    ASSERT_GT(first, 0);
    ASSERT_GT(std::stoi(cell(first, StationColumn::OziExplorerId)), 0);
    // The bridge writes its file on its own thread, soon after the change.
    ASSERT_TRUE(
        waitFor([&] { return gpx().find("<name>K1FIRST</name>") != std::string::npos; }, 5000));
    // Kept to show later that the failed writes left the old file as it was.
    const std::string before = gpx();

    // The folder becomes a plain file: no file can be made in it, not even by root.
    const QString data = bridge.dataPath();
    const QString away = data + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(data, away));
    // Puts the folder back even if an assertion ends the test early. After the normal way back
    // below it changes nothing: QFile::remove() does not delete a folder, and the renamed one is
    // no longer there.
    const auto restore = qScopeGuard([&] {
        QFile::remove(data);
        QDir().rename(away, data);
    });
    QFile blocker(data);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The failure shows from the bridge's next write on: the numbers come back negated.
    int second = 0;
    std::string id;
    ASSERT_TRUE(waitFor(
        [&] {
            // Sent again on every try, because the bridge notices the failure only when its own
            // thread writes; the first number returned may still be positive.
            window->Processline("K2SECOND>APRS:!5231.50N/01323.40E>", "AGWPE");
            second = window->pipeline().table().FindStationRow("K2SECOND");
            id = cell(second, StationColumn::OziExplorerId);
            // Looks at the text and not at a number, so a cell that is still empty just means
            // another try.
            return !id.empty() && id.front() == '-';
        },
        5000))
        << id;
    EXPECT_EQ(
        status(),
        QStringLiteral(
            "Map: the waypoint of K2SECOND could not be published (the map library returned %1)")
            .arg(QString::fromStdString(id)));
    EXPECT_TRUE(visibleMessages(*window).isEmpty());

    QFile::remove(data);
    ASSERT_TRUE(QDir().rename(away, data));
    // The folder is back with the file as it was before the failure.
    EXPECT_EQ(gpx(), before);

    // The bridge's next attempt publishes the waypoint kept meanwhile, with no further upload.
    ASSERT_TRUE(
        waitFor([&] { return gpx().find("<name>K2SECOND</name>") != std::string::npos; }, 5000));
    // The failure has ended with that write (the bridge's flag may trail the rename by a moment).
    int third = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            // Repeated for the same reason as above: a number may still come back negative just
            // after the folder has returned.
            window->Processline("K3THIRD>APRS:!4142.76N/07243.64W>", "AGWPE");
            third = window->pipeline().table().FindStationRow("K3THIRD");
            return std::stoi(cell(third, StationColumn::OziExplorerId)) > 0;
        },
        5000));
    EXPECT_EQ(status(), QStringLiteral("Map: waypoints are published again"));
    EXPECT_TRUE(waitFor(
        [&] {
            // Read once per try, so all three names are looked for in the same state of the file.
            const std::string after = gpx();
            for (const char* name : {"K1FIRST", "K2SECOND", "K3THIRD"})
                if (after.find(std::string("<name>") + name + "</name>") == std::string::npos)
                    return false;
            return true;
        },
        5000))
        << gpx();
    // The later success of the bridge does not reach back into the table: the cell still holds the
    // negative number from the upload.
    EXPECT_EQ(cell(second, StationColumn::OziExplorerId), id)
        << "the ID cell keeps what the library returned";
}

// A tiny file system is filled to the last page, so the save fails with a real "no space" error.
// The old file, the entries in memory and the unsaved mark must all survive, and the same save
// must work once there is room.
TEST_F(FaultsFixture, ASaveOntoAFullDiskKeepsThePreviousFileAndTheUnsavedEntries)
{
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("small")));
    const std::string small = path("small");
    if (const std::string failure = mountSmallTmpfs(small, 64); !failure.empty())
        GTEST_SKIP() << "no private tmpfs here: " << failure;
    // MNT_DETACH takes the mount away even if a file in it is still open; a plain unmount would
    // then fail as busy, and the temporary folder could not be removed.
    const auto unmount = qScopeGuard([&] { ::umount2(small.c_str(), MNT_DETACH); });

    const std::string target = small + "/take.vrx";
    // Written before the filler, so it already has its space. The inner block closes the file,
    // which brings the bytes to the disk before the rest is filled.
    const QByteArray previous = "1.5,OLD1>APRS:>kept\r\n";
    {
        QFile file(QString::fromStdString(target));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(previous), previous.size());
    }
    // Fill the rest of the file system.
    const std::string filler = small + "/filler";
    {
        const int fill = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fill, 0);
        const std::string block(4096, 'x');
        // A short write still counts as progress, and only a failed one ends the loop. errno is
        // read straight after it, before another call can change it.
        while (::write(fill, block.data(), block.size()) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fill);
    }

    open(options());
    // Answers in place of the file dialog, and for saving only. The failed save leaves the
    // recording untitled, so the second save asks again and gets the same path.
    window->askFile = [&](const FileDialogRequest&, FileDialogMode mode,
                          frmMain::FileChosen chosen) {
        if (mode == FileDialogMode::Save)
            chosen(target);
    };
    window->menuItem(QStringLiteral("frmModeRecording"))->trigger();
    for (int i = 0; i < 200; ++i)
        window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>entry " + std::to_string(i),
                            "AGWPE");
    const std::size_t entries = window->recording().recording().entryCount();
    ASSERT_EQ(entries, 200u);

    window->menuItem(QStringLiteral("mnuFileSave"))->trigger();
    const QStringList messages = visibleMessages(*window);
    // Has to stop the test if it fails, since the next check reads messages[0].
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("The recording could not be saved to \"%1\": No space left on device. "
                             "The file there is unchanged.")
                  .arg(QString::fromStdString(target)));
    QFile file(QString::fromStdString(target));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), previous);
    file.close();
    // The failed save leaves no temporary file behind. The list is sorted by name, so "filler"
    // comes first.
    EXPECT_EQ(QDir(QString::fromStdString(small)).entryList(QDir::Files),
              (QStringList{QStringLiteral("filler"), QStringLiteral("take.vrx")}));
    EXPECT_EQ(window->recording().recording().entryCount(), entries);
    EXPECT_TRUE(window->recording().hasUnsavedEntries());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vistrel - untitled*"));
    // Closed here, so that visibleMessages() after the second save reports new messages only.
    for (QMessageBox* box : window->findChildren<QMessageBox*>(QStringLiteral("message")))
        box->close();

    // With room again the same entries are saved.
    ASSERT_EQ(::unlink(filler.c_str()), 0);
    window->menuItem(QStringLiteral("mnuFileSave"))->trigger();
    EXPECT_TRUE(visibleMessages(*window).isEmpty())
        << visibleMessages(*window).join('\n').toStdString();
    EXPECT_FALSE(window->recording().hasUnsavedEntries());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vistrel - take.vrx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // One line end per entry: 200 in all, so the old line was replaced and nothing was saved
    // twice.
    EXPECT_EQ(saved.count("\r\n"), 200);
    EXPECT_TRUE(saved.startsWith("0,N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>entry 0\r\n"))
        << saved.left(80).toStdString();
}
