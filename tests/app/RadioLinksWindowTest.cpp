// The radio links in the running main window: the Options menu switches them, a stand-in
// AGWPE engine on loopback and a socat pseudo-terminal pair deliver the packets.

#include "AppTestSupport.h"

#include "support/AgwpeTestFrames.h"
#include "support/TestPeers.h"

#include "app/CommView.h"
#include "platform/StationTableModel.h"
#include "platform/TncSerialPort.h"

#include <QAction>
#include <QButtonGroup>
#include <QFileInfo>
#include <QHostAddress>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

// Holds no window until open() is called, so a test can first set the port in its options or write
// the settings file. A second open() replaces the window of the first.
struct RadioLinksFixture : WindowFixture {
    void open(const frmMainOptions& options) { window = std::make_unique<frmMain>(options); }

    // Replaces the whole settings file that options() names, so call it before open(). A failed
    // assertion here leaves only this helper; the test itself runs on.
    void writeSettings(const QByteArray& ini)
    {
        QFile file(folder.filePath(QStringLiteral("Harlune.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

    QAction* item(const char* name) const { return window->menuItem(QLatin1String(name)); }

    // Rows and columns count from 1 here and from 0 in the model: cell(1, ...) reads model row 0.
    QString cell(int row, int column) const
    {
        StationTableModel& model = window->stationModel();
        return model.data(model.index(row - 1, column - 1), StationTableModel::CellTextRole)
            .toString();
    }
    int rows() const { return window->stationModel().rowCount(); }
};

}  // namespace

TEST_F(RadioLinksFixture, AgwpeSwitchesOnAsksForMonitoringAndFramesBecomeRows)
{
    QTcpServer engine;
    // Port 0 lets the system pick a free port; serverPort() then tells the window where to
    // connect.
    ASSERT_TRUE(engine.listen(QHostAddress::LocalHost, 0));
    frmMainOptions options = this->options();
    options.agwpePort = engine.serverPort();
    open(options);

    item("mnuServerAGWPE")->trigger();
    EXPECT_TRUE(item("mnuServerAGWPE")->isChecked());
    QByteArray request;
    QTcpSocket* peer = acceptAgwpeClient(engine, request);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(request, monitoringRequest());
    // Read without a wait: the request has already arrived, so the window must have connected
    // before this point.
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("AGWPE: connected to 127.0.0.1:%1").arg(engine.serverPort()));

    // Three frames go out in one write, so the window has to separate them itself. The 'T' frame
    // in the middle must give no row: DL1ABC, sent third, is expected in row 2. In the first frame
    // "To APRS Via WIDE1-1" has to come out as ">APRS,WIDE1-1:" in the Line cell.
    const std::string frames =
        monitoredFrame("N0CALL-9 To APRS Via WIDE1-1 <UI pid=F0 Len=20 >[12:00:00]",
                       "!4903.50N/07201.75W>") +
        agwpeFrame('T', "own transmission") +
        monitoredFrame("DL1ABC To APRS <UI pid=F0 Len=20 >[12:00:01]", "=5231.50N/01323.40E-");
    peer->write(frames.data(), qint64(frames.size()));
    ASSERT_TRUE(waitFor([&] { return rows() == 2; }, 5000));
    EXPECT_EQ(cell(1, StationColumn::Name), QStringLiteral("N0CALL-9"));
    EXPECT_EQ(cell(1, StationColumn::Line),
              QStringLiteral("N0CALL-9>APRS,WIDE1-1:!4903.50N/07201.75W>"));
    EXPECT_EQ(cell(1, StationColumn::DataSource), QStringLiteral("AGWPE"));
    EXPECT_EQ(cell(2, StationColumn::Name), QStringLiteral("DL1ABC"));

    // The same menu item switches the link off; the engine's end of the socket shows that the
    // connection was really closed and not just unchecked.
    item("mnuServerAGWPE")->trigger();
    EXPECT_FALSE(item("mnuServerAGWPE")->isChecked());
    EXPECT_TRUE(waitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, 5000));
}

TEST_F(RadioLinksFixture, ARefusedConnectionShowsInTheStatusBarAndTheLinkStaysOn)
{
    frmMainOptions options = this->options();
    options.agwpePort = freeLoopbackPort();
    // A port of 0 would mean that no free one was found. With a real number, nothing in this test
    // listens there, so the connection is refused.
    ASSERT_NE(options.agwpePort, 0);
    open(options);

    item("mnuServerAGWPE")->trigger();
    const QString refused =
        QStringLiteral("AGWPE: connection refused (127.0.0.1:%1)").arg(options.agwpePort);
    // The refusal comes back through the event loop after trigger() has returned, hence the wait;
    // on a timeout the failure prints the message that was showing instead.
    EXPECT_TRUE(waitFor([&] { return window->statusBar()->currentMessage() == refused; }, 5000))
        << window->statusBar()->currentMessage().toStdString();
    // Since the item stays checked after the refusal, the next trigger switches the link off
    // rather than trying again.
    EXPECT_TRUE(item("mnuServerAGWPE")->isChecked());

    item("mnuServerAGWPE")->trigger();
    EXPECT_FALSE(item("mnuServerAGWPE")->isChecked());
}

TEST_F(RadioLinksFixture, TheTncPortChosenInTheDialogDeliversLinesAsRows)
{
    ASSERT_TRUE(folder.isValid());
    const QString tncSide = folder.filePath(QStringLiteral("ttyA"));
    const QString cableEnd = folder.filePath(QStringLiteral("ttyB"));
    QProcess socatProcess;
    ASSERT_TRUE(startPseudoTerminalPair(socatProcess, tncSide, cableEnd)) << "socat is needed";
    // Guards run in reverse order of declaration: the writer is closed first, then socat is
    // stopped, and only then is the QProcess destroyed. This holds on a failed assertion too.
    const auto stopSocat = qScopeGuard([&] { stopPeer(socatProcess); });
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int writer = ::open(cableEnd.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(writer, 0);
    const auto closeWriter = qScopeGuard([&] { ::close(writer); });

    // COM2 has to match button 2 chosen in the dialog below, and the file has to be written before
    // the window opens.
    writeSettings("[devices]\nCOM2=" + tncSide.toLocal8Bit() + "\n");
    open(options());
    window->show();

    item("mnuTncCom")->trigger();
    auto* dialog = window->findChild<CommView*>(QStringLiteral("CommView"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    // The buttons are found by group id: id 2 gives port 2 and id 4 gives 4800 baud, as the serial
    // settings show after OK.
    dialog->CommPortRdo()->button(2)->click();
    dialog->BaudRateRdo()->button(4)->click();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(window->serialSettings().getSerialPort(), 2);
    EXPECT_EQ(window->serialSettings().getSerialSpeed(), "4800");

    item("mnuTncConnect")->trigger();
    EXPECT_TRUE(item("mnuTncConnect")->isChecked());
    EXPECT_TRUE(visibleMessages(*window).isEmpty())
        << visibleMessages(*window).join('\n').toStdString();
    auto* port = window->findChild<TncSerialPort*>(QStringLiteral("MSComm1"));
    ASSERT_NE(port, nullptr);
    // The speed picked in the dialog has to reach the opened port, not just the stored settings.
    EXPECT_EQ(port->openedLineSettings(), QStringLiteral("4800,N,8,1"));

    // A prompt, a line split over two writes, and a CR LF line.
    const std::string printed[] = {"cmd:\r\nN0CALL>APRS,WIDE2-1:!4903.5", "0N/07201.75W>\r",
                                   "DL1ABC>APRS:=5231.50N/01323.40E-\r\n"};
    // The pause lets the pieces arrive apart, so "!4903.5" and "0N/07201.75W>" have to be joined
    // into "!4903.50N/07201.75W>". The "cmd:" prompt must give no row, and a lone CR must end a
    // line just as CR LF does.
    for (const std::string& text : printed) {
        ASSERT_EQ(::write(writer, text.data(), text.size()), ssize_t(text.size()));
        pauseBetweenWrites();
    }
    ASSERT_TRUE(waitFor([&] { return rows() == 2; }, 5000));
    EXPECT_EQ(cell(1, StationColumn::Line),
              QStringLiteral("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>"));
    EXPECT_EQ(cell(1, StationColumn::DataSource), QStringLiteral("TNC"));
    EXPECT_EQ(cell(2, StationColumn::Name), QStringLiteral("DL1ABC"));

    item("mnuTncConnect")->trigger();
    EXPECT_FALSE(item("mnuTncConnect")->isChecked());
    // `port` is still valid here: disconnecting closes the device but keeps the MSComm1 object in
    // the window.
    EXPECT_FALSE(port->port().isOpen());
}

TEST_F(RadioLinksFixture, ATncDeviceThatCannotBeOpenedIsNamedWithTheReason)
{
    ASSERT_TRUE(folder.isValid());
    // An existing file that is no terminal: the path is found, yet it cannot serve as a serial
    // port. The system's wording for this is left open, so the case has an empty reason.
    QFile plainFile(folder.filePath(QStringLiteral("not-a-tty")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    const struct {
        QString device;
        QString reason;  // empty: any reason the system gives
    } cases[] = {{folder.filePath(QStringLiteral("missing/ttyUSB7")),
                  QStringLiteral("No such file or directory")},
                 {plainFile.fileName(), QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        // Here port=3 selects COM3 from the settings, without the dialog. Each case opens a new
        // window, so a message box from the case before is not counted.
        writeSettings("[serial]\nport=3\n[devices]\nCOM3=" + c.device.toLocal8Bit() + "\n");
        open(options());
        window->show();

        item("mnuTncConnect")->trigger();
        EXPECT_FALSE(item("mnuTncConnect")->isChecked());
        const QStringList messages = visibleMessages(*window);
        // Has to be an assertion that stops the test, because messages[0] is read next.
        ASSERT_EQ(messages.size(), 1);
        const QString prefix =
            QStringLiteral("The TNC port COM3 (%1) cannot be opened: ").arg(c.device);
        EXPECT_TRUE(messages[0].startsWith(prefix)) << messages[0].toStdString();
        // What follows the prefix is the reason. It must never be empty, and it is compared word
        // for word only for the missing path.
        const QString reason = messages[0].mid(prefix.size());
        EXPECT_FALSE(reason.isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(reason, c.reason);
        }
    }
}
