// The TNC link on a real serial port: a socat pseudo-terminal pair stands for the cable,
// the test writes what a TNC prints into the other end.

#include "platform/TncSerialPort.h"

#include "support/TestPeers.h"

#include "links/SerialSettings.h"
#include "platform/QtSettingsStore.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Joins two pseudo-terminals with socat: the link under test opens tncSide, and the test writes
// into cableEnd. Store, settings and link are each built on the one before, and their order as
// members makes them go in reverse.
class TncSerialPortTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        // A skip or failed ASSERT here leaves out the test body, but TearDown() still runs. It
        // therefore has to cope with a writer of -1 and no link.
        if (socat.isEmpty())
            GTEST_SKIP() << "socat is not installed";
        ASSERT_TRUE(dir.isValid());
        tncSide = dir.filePath(QStringLiteral("ttyA"));
        cableEnd = dir.filePath(QStringLiteral("ttyB"));
        // The "link=" option gives each terminal a fixed name in the folder, as the system picks
        // the real ones. "raw" and "echo=0" keep the terminals from changing line ends or sending
        // text back, which would spoil the checks on CR and LF.
        socatProcess.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"),
                                   QStringLiteral("pty,raw,echo=0,link=") + tncSide,
                                   QStringLiteral("pty,raw,echo=0,link=") + cableEnd});
        ASSERT_TRUE(socatProcess.waitForStarted(5000));
        // A started socat has not necessarily made its terminals yet, so opening one at once could
        // fail.
        ASSERT_TRUE(waitFor(
            [&] { return QFileInfo::exists(tncSide) && QFileInfo::exists(cableEnd); }, 5000));
        writer = ::open(cableEnd.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(writer, 0);

        store = std::make_unique<QtSettingsStore>(dir.filePath(QStringLiteral("Harlune.conf")));
        settings = std::make_unique<SerialSettings>(*store);
        tnc = std::make_unique<TncSerialPort>(*settings);
        QObject::connect(tnc.get(), &TncSerialPort::lineReceived,
                         [this](const std::string& line) { lines.push_back(line); });
        QObject::connect(tnc.get(), &TncSerialPort::statusMessage,
                         [this](const QString& text) { status.push_back(text); });
    }

    void TearDown() override
    {
        // The link goes before socat is stopped; otherwise it would see its device vanish during
        // the clean-up.
        tnc.reset();
        if (writer >= 0)
            ::close(writer);
        stopPeer(socatProcess);
    }

    // Writes one piece as the TNC would and pauses, so that consecutive calls are not simply run
    // together into one read. The ASSERT fails on a short write but leaves only this function.
    void print(std::string_view text)
    {
        ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        pauseBetweenWrites();
    }

    QTemporaryDir dir;
    QString tncSide;
    QString cableEnd;
    QProcess socatProcess;
    int writer = -1;
    std::unique_ptr<QtSettingsStore> store;
    std::unique_ptr<SerialSettings> settings;
    std::unique_ptr<TncSerialPort> tnc;
    std::vector<std::string> lines;
    std::vector<QString> status;
};

TEST_F(TncSerialPortTest, CutsLinesAsTheTncPrintsThem)
{
    // The "devices" section maps a port name to a device path, so choosing port 2 opens the
    // pseudo-terminal.
    store->write("devices", "COM2", tncSide.toStdString());
    settings->setSerialPort(2);
    // switchOn() returns the reason for a failure, so an empty text means success.
    ASSERT_EQ(tnc->switchOn(), QString());
    EXPECT_TRUE(tnc->isSwitchedOn());
    // No speed has been stored, so this is the default.
    EXPECT_EQ(tnc->openedLineSettings(), QStringLiteral("9600,N,8,1"));

    // The prompt has no line end of its own; the CR LF of the next write completes it. It is not
    // among the expected lines, and neither is the complete line of digits further down.
    print("cmd:");
    print("\r\nN0CALL>APRS:>ended by CR\r");
    print("W1AW>APRS:>ended by LF\n");
    // CR and LF together end one line and must not produce an empty second one.
    print("K1ABC>APRS:>ended by CR LF\r\n");
    print("0123456789\r");
    print("K2ABC>APRS:");
    print(">split over");
    print(" three writes\r");
    // Left without an end on purpose: the text must outlast switchOff() and be joined to "
    // reopening" after the next switchOn(). Until then only four lines are complete.
    print("K3ABC>APRS:>completed after");
    ASSERT_TRUE(waitFor([&] { return lines.size() == 4; }, 5000));
    tnc->switchOff();
    EXPECT_FALSE(tnc->port().isOpen());
    ASSERT_EQ(tnc->switchOn(), QString());
    print(" reopening\rcmd:\r");
    ASSERT_TRUE(waitFor([&] { return lines.size() == 5; }, 5000));
    expectNothingMore(100);
    EXPECT_EQ(lines, (std::vector<std::string>{"N0CALL>APRS:>ended by CR", "W1AW>APRS:>ended by LF",
                                               "K1ABC>APRS:>ended by CR LF",
                                               "K2ABC>APRS:>split over three writes",
                                               "K3ABC>APRS:>completed after reopening"}));
}

TEST_F(TncSerialPortTest, StoredPortAndSpeedAreUsedAtTheNextConnect)
{
    // What the port dialog stores (its own tests check that): COM3 at 4800 bit/s.
    store->write("devices", "COM3", tncSide.toStdString());
    settings->setSerialPort(3);
    settings->setSerialSpeed(4800);

    ASSERT_EQ(tnc->switchOn(), QString());
    EXPECT_EQ(tnc->port().portName(), tncSide);
    EXPECT_EQ(tnc->openedLineSettings(), QStringLiteral("4800,N,8,1"));
    termios attributes{};
    // Asks the terminal itself, so the check does not rest on the link's own account of its
    // settings. CS8 without PARENB and CSTOPB means eight data bits, no parity and one stop bit.
    ASSERT_EQ(::tcgetattr(static_cast<int>(tnc->port().handle()), &attributes), 0);
    EXPECT_EQ(::cfgetispeed(&attributes), static_cast<speed_t>(B4800));
    EXPECT_EQ(attributes.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(attributes.c_cflag & (PARENB | CSTOPB), 0u);
    print("N0CALL>APRS:>at 4800\r");
    ASSERT_TRUE(waitFor([&] { return lines.size() == 1; }, 5000));
    EXPECT_EQ(lines[0], "N0CALL>APRS:>at 4800");
}

TEST_F(TncSerialPortTest, PortThatCannotBeOpenedIsNamedWithTheReasonAndStaysOff)
{
    const QString missing = dir.filePath(QStringLiteral("no-such-tty"));
    store->write("devices", "COM4", missing.toStdString());
    // Port 9 ends up as COM4, as the message below shows, which is why the missing path is stored
    // under that name.
    settings->setSerialPort(9);
    const QString message = tnc->switchOn();
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("The TNC port COM4 (%1) cannot be opened: ").arg(missing)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("No such file or directory")))
        << message.toStdString();
    EXPECT_FALSE(tnc->isSwitchedOn());
    EXPECT_FALSE(tnc->port().isOpen());
}

TEST_F(TncSerialPortTest, VanishingDeviceClosesThePortAndSwitchesTheLinkOff)
{
    store->write("devices", "COM1", tncSide.toStdString());
    // No port has been chosen, so this relies on COM1 being the default.
    ASSERT_EQ(tnc->switchOn(), QString());
    // Ending socat closes the far side of the terminal, which to the link looks like a device
    // being pulled out.
    stopPeer(socatProcess);
    ASSERT_TRUE(waitFor([&] { return !tnc->isSwitchedOn(); }, 5000));
    EXPECT_FALSE(tnc->port().isOpen());
    // The loss is to be reported once; as an ASSERT it also guards the access to status[0].
    ASSERT_EQ(status.size(), 1u);
    EXPECT_TRUE(status[0].startsWith(QStringLiteral("TNC: "))) << status[0].toStdString();
}

}  // namespace
