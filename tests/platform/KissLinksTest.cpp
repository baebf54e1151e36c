// The KISS links on real transports: a server of the test's own on loopback for KISS over
// TCP, a socat pseudo-terminal pair for the serial port.

#include "platform/KissSerialPort.h"
#include "platform/KissTcpLink.h"

#include "LinkOutput.h"
#include "support/KissTestFrames.h"
#include "support/PseudoTerminal.h"
#include "support/TestPeers.h"

#include "links/NetworkSettings.h"
#include "links/SerialSettings.h"
#include "platform/QtSettingsStore.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What either link must make of tncOutput. The second line holds C0 and DB, the KISS frame end and
// escape bytes, so it only comes out right if escaping is undone. The space after \xDB is needed:
// a hex escape takes in all hex digits that follow, and the "e" of "escaped" is one.
const std::vector<std::string> expectedLines{
    "N0CALL-9>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W>088/036/A=001234",
    "DL1ABC>APRS,DB0ABC*,WIDE2-1:=5231.50N/01323.40E-\xC0\xDB escaped",
    "W1AW-15>APZ123:>status",
};

// The frames of expectedLines with a command reply and a connected-mode frame between them.
std::string tncOutput()
{
    // ax25Frame takes the destination first and the source second, as the addresses stand in a
    // frame, while a monitor line starts with the source. Five frames go out and three become
    // lines; the TCP test finds the other two in the drop counts.
    return kissFrame(ax25Frame({"APRS", "N0CALL-9", "WIDE1-1", "WIDE2-1"},
                               "!4903.50N/07201.75W>088/036/A=001234")) +
           kissFrame("DIREWOLF 1.6", 0x06) +
           kissFrame(ax25Frame({"APRS", "DL1ABC", "DB0ABC*", "WIDE2-1"},
                               "=5231.50N/01323.40E-\xC0\xDB escaped")) +
           kissFrame(ax25Frame({"APRS", "N0CALL"}, "connected", 0x00)) +
           kissFrame(ax25Frame({"APZ123", "W1AW-15"}, ">status"));
}

// Gives each test its own directory and settings file, so a port or device set in one test does
// not reach the next. A failed ASSERT in SetUp keeps the test body from running.
struct KissLinksTest : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<QtSettingsStore>(dir.filePath(QStringLiteral("Harlune.conf")));
        network = std::make_unique<NetworkSettings>(*store);
        serial = std::make_unique<SerialSettings>(*store);
    }

    // The order of these members matters: they are destroyed in reverse, so the settings go before
    // the store they were built on, and the directory with the file goes last.
    QTemporaryDir dir;
    std::unique_ptr<QtSettingsStore> store;
    std::unique_ptr<NetworkSettings> network;
    std::unique_ptr<SerialSettings> serial;
    LinkOutput output;
    // Short names for the vectors inside output, not copies, so they show what record collects.
    // They must be declared after output, which has to exist when they are bound.
    std::vector<std::string>& lines = output.lines;
    std::vector<QString>& status = output.status;
};

// Plays the modem with a server in the test's own event loop: it sends the frames in small pieces,
// closes the connection, expects the link to come back by itself, and checks that switching off
// ends the retries.
TEST_F(KissLinksTest, KissOverTcpHandsOnFramesCutAnywhereAndReconnectsAfterTheServerLeft)
{
    QTcpServer modem;
    // Port 0 lets the system pick a free one. The server listens before the link is switched on,
    // so the first attempt already finds it.
    ASSERT_TRUE(modem.listen(QHostAddress::LocalHost, 0));
    network->setKissHost("127.0.0.1");
    network->setKissPort(modem.serverPort());
    KissTcpLink link(*network);
    output.record(link);
    ASSERT_EQ(link.switchOn(), QString());
    ASSERT_TRUE(waitFor([&] { return modem.hasPendingConnections(); }, 5000));
    QTcpSocket* client = modem.nextPendingConnection();
    const QString address = QStringLiteral("127.0.0.1:%1").arg(modem.serverPort());
    ASSERT_TRUE(waitFor(
        [&] { return output.statusShown(QStringLiteral("KISS: connected to ") + address); }, 5000));

    const std::string bytes = tncOutput();
    // Pieces of 13 bytes ignore the frame borders; std::min shortens the last, so 100 bytes would
    // go as seven pieces of 13 and one of 9. The flush and the pause keep the pieces from being
    // joined into one write, which would hide faults in reassembly.
    for (std::size_t at = 0; at < bytes.size(); at += 13) {
        client->write(bytes.data() + at, qint64(std::min<std::size_t>(13, bytes.size() - at)));
        client->flush();
        pauseBetweenWrites(2);
    }
    ASSERT_TRUE(waitFor([&] { return lines.size() >= expectedLines.size(); }, 5000));
    EXPECT_EQ(lines, expectedLines);
    // One drop for the command reply and one for the connected-mode frame.
    EXPECT_EQ(link.stream().dropped(), (KissDropCounts{1, 1, 0}));
    // Nothing is ever sent to the modem.
    EXPECT_EQ(client->bytesAvailable(), 0);

    client->disconnectFromHost();
    ASSERT_TRUE(waitFor(
        [&] {
            return output.statusShown(
                QStringLiteral("KISS: connection closed by the server (%1); trying again in 1 s")
                    .arg(address));
        },
        5000));
    // The server has been listening all along, so a new pending connection can only come from the
    // link's own retry.
    ASSERT_TRUE(waitFor([&] { return modem.hasPendingConnections(); }, 5000));
    QTcpSocket* second = modem.nextPendingConnection();
    const std::string more = kissFrame(ax25Frame({"APRS", "K1ABC"}, ">again"));
    second->write(more.data(), qint64(more.size()));
    // The earlier lines stay in the vector, so the new one is the fourth. An exact count also
    // fails if old frames are handed on again after the reconnect.
    ASSERT_TRUE(waitFor([&] { return lines.size() == expectedLines.size() + 1; }, 5000));
    EXPECT_EQ(lines.back(), "K1ABC>APRS:>again");

    link.switchOff();
    EXPECT_TRUE(
        waitFor([&] { return second->state() == QAbstractSocket::UnconnectedState; }, 5000));
    // Longer than the 1 s delay announced after the first loss, so a retry still pending after
    // switchOff would have time to show up as a connection.
    expectNothingMore(1500);
    EXPECT_FALSE(modem.hasPendingConnections());
}

// Follows the status messages by position: [0] is the opening, [1] the loss, [2] the first failed
// attempt. An extra message from the link would shift the later checks.
TEST_F(KissLinksTest, KissOnASerialPortReadsFramesAndOpensAVanishedDeviceAgainWhenItIsBack)
{
    if (!PseudoTerminal::available())
        GTEST_SKIP() << "socat is not installed";
    PseudoTerminal pty(dir.filePath(QStringLiteral("ttyKISS")),
                       dir.filePath(QStringLiteral("ttyTNC")));
    ASSERT_TRUE(pty.start());
    store->write("devices", "KISS", pty.linkSide.toStdString());
    serial->setSerialSpeed(19200);

    KissSerialPort link(*network, *serial);
    output.record(link);
    // Delays in milliseconds, set before the device is lost. They give the 0.2 s and 0.4 s in the
    // messages checked below and keep the test short.
    link.setBackoff(ReconnectBackoff(200, 800));
    ASSERT_EQ(link.switchOn(), QString());
    EXPECT_TRUE(link.isSwitchedOn());
    EXPECT_EQ(link.port().baudRate(), 19200);
    EXPECT_EQ(status.back(),
              QStringLiteral("KISS serial: %1 open at 19200,N,8,1").arg(pty.linkSide));

    const std::string bytes = tncOutput();
    // Cuts inside the first frame, whose four 7-byte addresses, control and protocol bytes and 36
    // characters of text make 66 bytes before KISS framing. The link must keep the first part
    // until the rest arrives.
    ASSERT_TRUE(pty.write(bytes.substr(0, 40)));
    pauseBetweenWrites();
    ASSERT_TRUE(pty.write(bytes.substr(40)));
    ASSERT_TRUE(waitFor([&] { return lines.size() >= expectedLines.size(); }, 5000));
    EXPECT_EQ(lines, expectedLines);

    pty.stop();
    // Losing the device closes the port but leaves the link switched on; that difference is what
    // lets it try again.
    ASSERT_TRUE(waitFor([&] { return !link.port().isOpen(); }, 5000));
    EXPECT_TRUE(link.isSwitchedOn());
    // Waiting for a fourth message makes sure that [1] and [2] exist before they are read, and
    // that the device stays away for more than one attempt.
    ASSERT_TRUE(waitFor([&] { return status.size() >= 4; }, 5000));
    EXPECT_TRUE(
        status[1].startsWith(QStringLiteral("KISS serial: %1 was lost: ").arg(pty.linkSide)))
        << status[1].toStdString();
    EXPECT_TRUE(status[1].endsWith(QStringLiteral("; attempt 1 in 0.2 s")))
        << status[1].toStdString();
    EXPECT_TRUE(status[2].startsWith(
        QStringLiteral("KISS serial: %1 cannot be opened: ").arg(pty.linkSide)))
        << status[2].toStdString();
    EXPECT_TRUE(status[2].endsWith(QStringLiteral("; attempt 2 in 0.4 s")))
        << status[2].toStdString();

    // Makes the pair again under the same paths. The test does not touch the link here, so the
    // port can only open through the link's own next attempt.
    ASSERT_TRUE(pty.start());
    ASSERT_TRUE(waitFor([&] { return link.port().isOpen(); }, 5000));
    EXPECT_EQ(status.back(), QStringLiteral("KISS serial: %1 is back").arg(pty.linkSide));
    ASSERT_TRUE(pty.write(kissFrame(ax25Frame({"APRS", "K1ABC"}, ">again"))));
    ASSERT_TRUE(waitFor([&] { return lines.size() == expectedLines.size() + 1; }, 5000));
    EXPECT_EQ(lines.back(), "K1ABC>APRS:>again");

    link.switchOff();
    EXPECT_FALSE(link.port().isOpen());
    EXPECT_FALSE(link.isSwitchedOn());
}

// Unlike a device lost while in use, one that fails at the first opening is not retried: switchOn
// returns the error to its caller, and no status message follows.
TEST_F(KissLinksTest, ASerialDeviceThatCannotBeOpenedIsNamedAndTheLinkStaysOff)
{
    // The directory "missing" is not created, so opening fails with the system's "No such file or
    // directory", whatever devices the machine has.
    const QString missing = dir.filePath(QStringLiteral("missing/ttyUSB9"));
    store->write("devices", "KISS", missing.toStdString());
    KissSerialPort link(*network, *serial);
    output.record(link);
    EXPECT_EQ(link.switchOn(),
              QStringLiteral("The KISS port %1 cannot be opened: No such file or directory")
                  .arg(missing));
    EXPECT_FALSE(link.isSwitchedOn());
    expectNothingMore(300);
    EXPECT_TRUE(status.empty());
}

}  // namespace
