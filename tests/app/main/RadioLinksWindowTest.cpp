// The radio links in the running main window: the Options menu switches them, a stand-in
// AGWPE engine on loopback and a socat pseudo-terminal pair deliver the packets.

#include "AppTestSupport.h"

#include "support/AgwpeTestFrames.h"
#include "support/KissTestFrames.h"
#include "support/PseudoTerminal.h"
#include "support/TestPeers.h"

#include "app/main/CommView.h"
#include "app/main/NetworkSettingsView.h"
#include "platform/StationTableModel.h"
#include "platform/TncSerialPort.h"

#include <QAction>
#include <QButtonGroup>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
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

// Drives a real frmMain through its menu items and reads the outcome back from the station table,
// the status bar, the message boxes and the dialogs. Settings go into Harlune.conf in the test's
// folder first, then open() builds the window that works with them, so writeSettings() has to come
// before open(). Packets enter at the far end of a link, as bytes on a socket or a
// pseudo-terminal, and surface as table rows, which cell() and rows() look up. Delivery runs
// through the event loop, so results that depend on a peer are polled with waitFor() instead of
// being checked at once. The window and the folder are the state the helpers share.
struct RadioLinksFixture : WindowFixture {
    // The new window is built completely before the assignment destroys the previous one, so a
    // test that calls this once per case has two windows alive for a moment.
    void open(const frmMainOptions& options) { window = std::make_unique<frmMain>(options); }

    // Opening with WriteOnly truncates the file, so each call replaces the whole configuration and
    // nothing from an earlier case stays behind. The text reaches the disk when the local QFile is
    // destroyed on return. The return type must stay void because ASSERT_TRUE returns from the
    // function without a value.
    void writeSettings(const QByteArray& ini)
    {
        QFile file(folder.filePath(QStringLiteral("Harlune.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

    QAction* item(const char* name) const { return window->menuItem(QLatin1String(name)); }

    // Row and column count from 1, as the StationColumn constants do, while the model's index
    // counts from 0: cell(1, StationColumn::Name) reads model row 0.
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
    // Listening on port 0 lets the system choose a free port, so parallel runs do not collide. The
    // number is only known after listen() and is then handed to the window through its options.
    QTcpServer engine;
    ASSERT_TRUE(engine.listen(QHostAddress::LocalHost, 0));
    // The local variable hides the fixture's options() from its own declaration onwards, so the
    // call needs the explicit this.
    frmMainOptions options = this->options();
    options.agwpePort = engine.serverPort();
    open(options);

    item("mnuServerAGWPE")->trigger();
    EXPECT_TRUE(item("mnuServerAGWPE")->isChecked());
    QByteArray request;
    // Fills request with what the window sent after connecting. The comparison below is for the
    // exact bytes, so additional or missing frames would fail it too.
    QTcpSocket* peer = acceptAgwpeClient(engine, request);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(request, monitoringRequest());
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("AGWPE: connected to 127.0.0.1:%1").arg(engine.serverPort()));

    // All three frames go out in one write, so the receiver has to find the frame boundaries
    // itself. The 'T' frame stands between the two monitored ones and must not become a row:
    // DL1ABC has to appear in row 2, not in row 3.
    const std::string frames =
        monitoredFrame("N0CALL-9 To APRS Via WIDE1-1 <UI pid=F0 Len=20 >[12:00:00]",
                       "!4903.50N/07201.75W>") +
        agwpeFrame('T', "own transmission") +
        monitoredFrame("DL1ABC To APRS <UI pid=F0 Len=20 >[12:00:01]", "=5231.50N/01323.40E-");
    peer->write(frames.data(), qint64(frames.size()));
    ASSERT_TRUE(waitFor([&] { return rows() == 2; }, 5000));
    EXPECT_EQ(cell(1, StationColumn::Name), QStringLiteral("N0CALL-9"));
    // The monitor header is rewritten into the usual packet notation: "N0CALL-9 To APRS Via
    // WIDE1-1" becomes "N0CALL-9>APRS,WIDE1-1:", followed by the packet text. The part from "<UI"
    // to the time stamp is dropped.
    EXPECT_EQ(cell(1, StationColumn::Line),
              QStringLiteral("N0CALL-9>APRS,WIDE1-1:!4903.50N/07201.75W>"));
    EXPECT_EQ(cell(1, StationColumn::DataSource), QStringLiteral("AGWPE"));
    EXPECT_EQ(cell(2, StationColumn::Name), QStringLiteral("DL1ABC"));

    item("mnuServerAGWPE")->trigger();
    EXPECT_FALSE(item("mnuServerAGWPE")->isChecked());
    // Switching off must really close the connection, which the engine's end notices only once the
    // event loop has run.
    EXPECT_TRUE(waitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, 5000));
}

TEST_F(RadioLinksFixture, ARefusedConnectionShowsInTheStatusBarAndTheLinkStaysOn)
{
    frmMainOptions options = this->options();
    // The port has to be one where nothing listens, so that the connection is refused right away
    // instead of timing out. A result of 0 means that no port was found.
    options.agwpePort = freeLoopbackPort();
    ASSERT_NE(options.agwpePort, 0);
    open(options);

    item("mnuServerAGWPE")->trigger();
    const QString refused =
        QStringLiteral("AGWPE: connection refused (127.0.0.1:%1)").arg(options.agwpePort);
    // The refusal is reported after trigger() has returned, hence the polling. The text behind <<
    // is evaluated only on failure and shows what the status bar said instead.
    EXPECT_TRUE(waitFor([&] { return window->statusBar()->currentMessage() == refused; }, 5000))
        << window->statusBar()->currentMessage().toStdString();
    // A refused connection leaves the item checked, unlike a serial device that cannot be opened
    // or a missing callsign, which clear the check mark again.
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
    // The guards also run when an ASSERT leaves the test early. Locals are destroyed in reverse
    // order, so the writer is closed first, then socat is stopped, and the process object goes
    // last.
    const auto stopSocat = qScopeGuard([&] { stopPeer(socatProcess); });
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int writer = ::open(cableEnd.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(writer, 0);
    const auto closeWriter = qScopeGuard([&] { ::close(writer); });

    // The [devices] section maps a COM number to a device path. Choosing port 2 in the dialog
    // therefore opens the window's end of the pair.
    writeSettings("[devices]\nCOM2=" + tncSide.toLocal8Bit() + "\n");
    open(options());
    window->show();

    // trigger() returns while the dialog is still open, although it is modal. The test depends on
    // this, since it operates the dialog from the lines that follow.
    item("mnuTncCom")->trigger();
    auto* dialog = window->findChild<CommView*>(QStringLiteral("CommView"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    // Button ids are not the values themselves. For the port, id 2 gives serial port 2, but for
    // the speed, id 4 stands for 4800 baud, as the checks on serialSettings() below show.
    dialog->CommPortRdo()->button(2)->click();
    dialog->BaudRateRdo()->button(4)->click();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(window->serialSettings().getSerialPort(), 2);
    EXPECT_EQ(window->serialSettings().getSerialSpeed(), "4800");

    item("mnuTncConnect")->trigger();
    EXPECT_TRUE(item("mnuTncConnect")->isChecked());
    // A device that fails to open would raise a message box, so an empty list confirms the quiet
    // path. The box's text is printed if there is one.
    EXPECT_TRUE(visibleMessages(*window).isEmpty())
        << visibleMessages(*window).join('\n').toStdString();
    auto* port = window->findChild<TncSerialPort*>(QStringLiteral("MSComm1"));
    ASSERT_NE(port, nullptr);
    // The port reports the line settings it was opened with: the speed comes from the dialog,
    // while parity, data bits and stop bits were not chosen there.
    EXPECT_EQ(port->openedLineSettings(), QStringLiteral("4800,N,8,1"));

    // A prompt, a line split over two writes, and a CR LF line.
    const std::string printed[] = {"cmd:\r\nN0CALL>APRS,WIDE2-1:!4903.5", "0N/07201.75W>\r",
                                   "DL1ABC>APRS:=5231.50N/01323.40E-\r\n"};
    for (const std::string& text : printed) {
        ASSERT_EQ(::write(writer, text.data(), text.size()), ssize_t(text.size()));
        // The gap lets the two halves of the N0CALL line arrive in separate reads, so the link has
        // to keep "...!4903.5" until "0N/07201.75W>" and the CR complete it.
        pauseBetweenWrites();
    }
    // Five terminators or so many characters do not matter here, only complete packets do: the
    // "cmd:" prompt gives no row, and neither does the LF after a CR, which leaves two rows.
    ASSERT_TRUE(waitFor([&] { return rows() == 2; }, 5000));
    EXPECT_EQ(cell(1, StationColumn::Line),
              QStringLiteral("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>"));
    EXPECT_EQ(cell(1, StationColumn::DataSource), QStringLiteral("TNC"));
    EXPECT_EQ(cell(2, StationColumn::Name), QStringLiteral("DL1ABC"));

    item("mnuTncConnect")->trigger();
    EXPECT_FALSE(item("mnuTncConnect")->isChecked());
    EXPECT_FALSE(port->port().isOpen());
}

TEST_F(RadioLinksFixture, ATncDeviceThatCannotBeOpenedIsNamedWithTheReason)
{
    ASSERT_TRUE(folder.isValid());
    QFile plainFile(folder.filePath(QStringLiteral("not-a-tty")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // The first path lies in a folder that does not exist, so the reason is predictable. The
    // second names an ordinary file, which exists but is no terminal, and the wording of that
    // failure is left open.
    const struct {
        QString device;
        QString reason;  // empty: any reason the system gives
    } cases[] = {{folder.filePath(QStringLiteral("missing/ttyUSB7")),
                  QStringLiteral("No such file or directory")},
                 {plainFile.fileName(), QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        // port=3 preselects COM3 without using the dialog, and the COM3 entry supplies the device
        // path that the message has to quote.
        writeSettings("[serial]\nport=3\n[devices]\nCOM3=" + c.device.toLocal8Bit() + "\n");
        open(options());
        window->show();

        item("mnuTncConnect")->trigger();
        EXPECT_FALSE(item("mnuTncConnect")->isChecked());
        const QStringList messages = visibleMessages(*window);
        // This has to be an ASSERT, because messages[0] is read below and would be out of range
        // for an empty list.
        ASSERT_EQ(messages.size(), 1);
        const QString prefix =
            QStringLiteral("The TNC port COM3 (%1) cannot be opened: ").arg(c.device);
        EXPECT_TRUE(messages[0].startsWith(prefix)) << messages[0].toStdString();
        // What remains after the fixed prefix is the reason. It must not be empty in either case,
        // and is compared word for word only where the case gives a text.
        const QString reason = messages[0].mid(prefix.size());
        EXPECT_FALSE(reason.isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(reason, c.reason);
        }
    }
}

// Each network link of the Options menu, switched on and off by its item, with a server of
// the test's own: what must arrive first, what the server then sends, and the row it makes.
TEST_F(RadioLinksFixture, TheNetworkLinksSwitchOnAndOffThroughTheirMenuItems)
{
    // ax25Frame() takes the destination first and the source second, the reverse of the text form:
    // {"APRS", "N0CALL-9", "DIGI1*", "WIDE2-1"} must come out as "N0CALL-9>APRS,DIGI1*,WIDE2-1".
    // The asterisk marks a digipeater that has already repeated the packet.
    const struct {
        const char* item;
        const char* section;
        QByteArray loginLine;  // empty: nothing is sent to the server
        std::string serverSends;
        QString status;
        QString dataSource;
    } cases[] = {
        {"mnuKissTcp", "kiss", QByteArray(),
         kissFrame(ax25Frame({"APRS", "N0CALL-9", "DIGI1*", "WIDE2-1"}, "!4903.50N/07201.75W>")),
         QStringLiteral("KISS: connected to 127.0.0.1:%1"), QStringLiteral("KISS")},
        {"mnuAprsIs", "aprsis",
         QByteArray("user N0CALL-10 pass -1 vers Vistrel " VISTREL_VERSION
                    " filter r/49/-72/50\r\n"),
         "# aprsc 2.1.14\r\n# logresp N0CALL-10 unverified, server T2TEST\r\n"
         "N0CALL-9>APRS,DIGI1*,WIDE2-1,qAR,DB0XYZ:!4903.50N/07201.75W>\r\n",
         QStringLiteral("APRS-IS: logresp N0CALL-10 unverified, server T2TEST"),
         QStringLiteral("APRS-IS")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        // One set of keys serves both links, only the section name changes. The callsign is
        // written in lower case on purpose: the login line is expected to carry N0CALL-10. No
        // passcode is given, so the login falls back to -1.
        writeSettings(QByteArray("[") + c.section +
                      "]\nhost=127.0.0.1\nport=" + QByteArray::number(server.serverPort()) +
                      "\ncallsign=n0call-10\nfilter=r/49/-72/50\n");
        open(options());

        item(c.item)->trigger();
        EXPECT_TRUE(item(c.item)->isChecked());
        ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }, 5000));
        QTcpSocket* peer = server.nextPendingConnection();
        // The login must arrive before the server has said anything. canReadLine() waits for the
        // complete line, since TCP may deliver it in pieces.
        if (!c.loginLine.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return peer->canReadLine(); }, 5000));
            EXPECT_EQ(peer->readLine(), c.loginLine);
        }
        peer->write(c.serverSends.data(), qint64(c.serverSends.size()));
        // The APRS-IS server sends two lines starting with '#' ahead of the packet. They must not
        // become rows, so the count ends at 1 for both links.
        ASSERT_TRUE(waitFor([&] { return rows() == 1; }, 5000));
        EXPECT_EQ(cell(1, StationColumn::Name), QStringLiteral("N0CALL-9"));
        EXPECT_EQ(cell(1, StationColumn::DataSource), c.dataSource);
        // Only the beginning is compared, because the APRS-IS line goes on with "qAR,DB0XYZ" while
        // the KISS frame has no such part.
        EXPECT_TRUE(cell(1, StationColumn::Line)
                        .startsWith(QStringLiteral("N0CALL-9>APRS,DIGI1*,WIDE2-1")));
        EXPECT_TRUE(waitFor(
            [&] {
                // Only the KISS text contains %1. For APRS-IS, arg() finds no place marker and
                // returns the text unchanged.
                return window->statusBar()->currentMessage() == c.status.arg(server.serverPort());
            },
            5000))
            << window->statusBar()->currentMessage().toStdString();

        item(c.item)->trigger();
        EXPECT_FALSE(item(c.item)->isChecked());
        // The link object is asked as well as the menu item, so a cleared check mark over a link
        // that is still running would be noticed.
        EXPECT_FALSE(window->radioLink(QLatin1String(c.item))->isSwitchedOn());
        EXPECT_TRUE(
            waitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, 5000));
    }
}

TEST_F(RadioLinksFixture, AprsIsWithoutACallsignSaysSoAndStaysOff)
{
    // No settings are written, so the callsign is empty. The link must refuse before connecting:
    // the item drops its check mark and a single message explains why.
    open(options());
    window->show();
    item("mnuAprsIs")->trigger();
    EXPECT_FALSE(item("mnuAprsIs")->isChecked());
    const QStringList messages = visibleMessages(*window);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("APRS-IS needs your callsign")))
        << messages[0].toStdString();
}

TEST_F(RadioLinksFixture, KissOnASerialPortSwitchesOnAndOffThroughItsMenuItem)
{
    ASSERT_TRUE(PseudoTerminal::available()) << "socat is not installed";
    PseudoTerminal pty(folder.filePath(QStringLiteral("ttyKISS")),
                       folder.filePath(QStringLiteral("ttyTNC")));
    ASSERT_TRUE(pty.start());
    // A reference into pty, which lives until the end of the test.
    const QString& linkSide = pty.linkSide;

    // KISS has its own key in [devices], separate from the COM entries that the TNC port uses.
    writeSettings("[devices]\nKISS=" + linkSide.toLocal8Bit() + "\n");
    open(options());
    window->show();
    item("mnuKissSerial")->trigger();
    EXPECT_TRUE(item("mnuKissSerial")->isChecked());
    EXPECT_TRUE(visibleMessages(*window).isEmpty())
        << visibleMessages(*window).join('\n').toStdString();
    // The device is opened within trigger(), so the status text can be checked without waiting.
    // The speed shown is the one used when the settings name none.
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("KISS serial: %1 open at 9600,N,8,1").arg(linkSide));

    ASSERT_TRUE(pty.write(kissFrame(ax25Frame({"APRS", "DL1ABC"}, "=5231.50N/01323.40E-"))));
    ASSERT_TRUE(waitFor([&] { return rows() == 1; }, 5000));
    // The frame has only a destination and a source, so no comma follows APRS in the line.
    EXPECT_EQ(cell(1, StationColumn::Line), QStringLiteral("DL1ABC>APRS:=5231.50N/01323.40E-"));
    EXPECT_EQ(cell(1, StationColumn::DataSource), QStringLiteral("KISS"));

    item("mnuKissSerial")->trigger();
    EXPECT_FALSE(item("mnuKissSerial")->isChecked());
    EXPECT_FALSE(window->radioLink(QStringLiteral("mnuKissSerial"))->isSwitchedOn());
}

TEST_F(RadioLinksFixture, NetworkSettingsShowTheStoredValuesAndStoreOnlyValidOnes)
{
    open(options());
    window->show();
    item("mnuNetworkSettings")->trigger();
    auto* dialog = window->findChild<NetworkSettingsView*>(QStringLiteral("NetworkSettingsView"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    // Nothing has been stored yet, so the dialog must show these built-in values, including an
    // empty callsign and filter.
    const std::vector<std::pair<const char*, QString>> defaults{
        {"kissHost", "127.0.0.1"}, {"kissPort", "8001"},   {"aprsIsHost", "rotate.aprs2.net"},
        {"aprsIsPort", "14580"},   {"aprsIsCallsign", ""}, {"aprsIsPasscode", "-1"},
        {"aprsIsFilter", ""}};
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(dialog->field(name)->text(), value) << name;
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("aprsIsPasscodeNote"))
                    ->text()
                    .startsWith(QStringLiteral("-1 logs in receive only")));

    const auto okButton = dialog->findChild<QPushButton*>(QStringLiteral("OkButton"));
    const auto problem = dialog->findChild<QLabel*>(QStringLiteral("problem"));
    // Each entry breaks a single rule: a callsign without a digit, an SSID of three digits, ports
    // on both sides of 1 to 65535, a passcode below -1, a tab in the filter and a space in a host
    // name.
    const struct {
        const char* field;
        QString text;
        QString says;
    } wrong[] = {
        {"aprsIsCallsign", QStringLiteral("NOCALL"), QStringLiteral("The callsign must be")},
        {"aprsIsCallsign", QStringLiteral("N0CALL-123"), QStringLiteral("The callsign must be")},
        {"kissPort", QStringLiteral("70000"), QStringLiteral("The KISS port must be")},
        {"aprsIsPort", QStringLiteral("0"), QStringLiteral("The APRS-IS port must be")},
        {"aprsIsPasscode", QStringLiteral("-2"), QStringLiteral("The passcode must be")},
        {"aprsIsFilter", QStringLiteral("r/1/2/3\tx"), QStringLiteral("The filter may")},
        {"aprsIsHost", QStringLiteral("two words"), QStringLiteral("The APRS-IS host must be")},
    };
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.field);
        const QString before = dialog->field(c.field)->text();
        dialog->field(c.field)->setText(c.text);
        QTest::mouseClick(okButton, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(problem->isVisible());
        EXPECT_TRUE(problem->text().startsWith(c.says)) << problem->text().toStdString();
        // The former text is put back so that the next case fails because of its own field and not
        // this one.
        dialog->field(c.field)->setText(before);
    }
    // The rejected attempts must not have stored anything.
    EXPECT_EQ(window->networkSettings().aprsIsCallsign(), "");

    dialog->field("kissPort")->setText(QStringLiteral("8101"));
    dialog->field("aprsIsCallsign")->setText(QStringLiteral("dl1abc-9"));
    dialog->field("aprsIsFilter")->setText(QStringLiteral("r/52.5/13.4/50"));
    QTest::mouseClick(okButton, Qt::LeftButton);
    // The search succeeds until the dialog has been deleted, not just hidden. From here on,
    // dialog, okButton and problem point to destroyed objects, which is why dialog is looked up
    // again below.
    EXPECT_TRUE(waitFor([&] { return !window->findChild<NetworkSettingsView*>(); }, 5000));
    EXPECT_EQ(window->networkSettings().kissPort(), 8101);
    // The callsign was typed as "dl1abc-9" and is stored in upper case. The passcode field was not
    // touched and keeps its -1.
    EXPECT_EQ(window->networkSettings().aprsIsCallsign(), "DL1ABC-9");
    EXPECT_EQ(window->networkSettings().aprsIsFilter(), "r/52.5/13.4/50");
    EXPECT_EQ(window->networkSettings().aprsIsPasscode(), "-1");

    item("mnuNetworkSettings")->trigger();
    dialog = window->findChild<NetworkSettingsView*>(QStringLiteral("NetworkSettingsView"));
    ASSERT_NE(dialog, nullptr);
    // A newly opened dialog must show the stored form. Cancel then has to drop the edit to W1AW.
    EXPECT_EQ(dialog->field("aprsIsCallsign")->text(), QStringLiteral("DL1ABC-9"));
    dialog->field("aprsIsCallsign")->setText(QStringLiteral("W1AW"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !window->findChild<NetworkSettingsView*>(); }, 5000));
    EXPECT_EQ(window->networkSettings().aprsIsCallsign(), "DL1ABC-9");
}

// With the map's home point, Network Settings offers a range filter around it, which one
// button puts into the filter field; without one, it says where the example comes from.
TEST_F(RadioLinksFixture, NetworkSettingsOfferARangeFilterAroundTheHomePoint)
{
    // The example rounds the home point to two decimals and adds a radius of 100 km: latitude
    // -33.8688 gives -33.87 and longitude 13.405 gives 13.41. The negative pair checks that the
    // signs are kept.
    const struct {
        const char* name;
        QByteArray settings;
        QString example;  // empty: no example, no button
    } cases[] = {
        {"home set", "[map]\nhomeLatitude=52.52\nhomeLongitude=13.405\n",
         QStringLiteral("r/52.52/13.41/100")},
        {"home in the south-west", "[map]\nhomeLatitude=-33.8688\nhomeLongitude=-70.6693\n",
         QStringLiteral("r/-33.87/-70.67/100")},
        {"no home", "", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For "no home" this empties the file, which also removes the home point of the case
        // before.
        writeSettings(c.settings);
        open(options());
        window->show();
        item("mnuNetworkSettings")->trigger();
        auto* dialog =
            window->findChild<NetworkSettingsView*>(QStringLiteral("NetworkSettingsView"));
        ASSERT_NE(dialog, nullptr);
        const QString note =
            dialog->findChild<QLabel*>(QStringLiteral("aprsIsFilterExample"))->text();
        auto* use = dialog->findChild<QPushButton*>(QStringLiteral("useFilterExample"));
        if (c.example.isEmpty()) {
            // Without a home point the button is not created at all, rather than hidden or
            // disabled.
            EXPECT_EQ(use, nullptr);
            EXPECT_TRUE(note.contains(QStringLiteral("Set a home point on the map")))
                << note.toStdString();
            continue;
        }
        EXPECT_EQ(
            note,
            QStringLiteral("Around your home point: %1 (stations within 100 km)").arg(c.example));
        ASSERT_NE(use, nullptr);
        // The example is only an offer: the filter stays empty until the button is clicked.
        EXPECT_EQ(dialog->field("aprsIsFilter")->text(), QString());
        use->click();
        EXPECT_EQ(dialog->field("aprsIsFilter")->text(), c.example);
        // The example is stored like a filter typed in.
        dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        EXPECT_FALSE(dialog->isVisible());
        // Reads the value back from the configuration file by its key, independently of the
        // window's own settings object.
        QSettings stored(folder.filePath(QStringLiteral("Harlune.conf")), QSettings::IniFormat);
        EXPECT_EQ(stored.value(QStringLiteral("aprsis/filter")).toString(), c.example);
    }
}
