// The KISS links against a real modem: Dire Wolf, fed AFSK audio on its standard input,
// serving KISS on a TCP port and on a pseudo-terminal, and AGWPE beside them. Every packet
// must reach the links once, in order, and the KISS lines must equal the AGWPE lines.

#include "platform/AgwpeSocket.h"
#include "platform/KissSerialPort.h"
#include "platform/KissTcpLink.h"

#include "DireWolfFeed.h"
#include "support/TestPeers.h"

#include "links/NetworkSettings.h"
#include "links/SerialSettings.h"
#include "platform/QtSettingsStore.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

TEST(KissDireWolfTest, EveryPacketReachesTheKissLinksOnceAsTheAgwpeLinkSeesIt)
{
    if (const std::string why = direWolfUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray audio = direWolfFeedAudio(dir);
    ASSERT_FALSE(audio.isEmpty()) << "gen_packets made no audio";

    const quint16 agwPort = freeLoopbackPort();
    const quint16 kissPort = freeLoopbackPort();
    ASSERT_NE(agwPort, 0);
    ASSERT_NE(kissPort, 0);
    // -p: a KISS pseudo-terminal; -d a: log the AGW requests, which shows when "m" was acted on.
    DireWolfEngine engine(dir,
                          QStringLiteral("AGWPORT %1\nKISSPORT %2\n").arg(agwPort).arg(kissPort),
                          {QStringLiteral("-p"), QStringLiteral("-d"), QStringLiteral("a")});
    ASSERT_TRUE(engine.started());
    ASSERT_TRUE(engine.waitForLog("Ready to accept KISS TCP client", 15000))
        << engine.log().toStdString();
    ASSERT_TRUE(engine.waitForLog("Virtual KISS TNC is available on", 5000))
        << engine.log().toStdString();
    // The symbolic link Dire Wolf makes is in the shared /tmp; the terminal it names is this run's
    // own.
    const QRegularExpressionMatch terminal =
        QRegularExpression(QStringLiteral("Virtual KISS TNC is available on (/dev/pts/[0-9]+)"))
            .match(QString::fromLatin1(engine.log()));
    ASSERT_TRUE(terminal.hasMatch()) << engine.log().toStdString();

    QtSettingsStore store(dir.filePath(QStringLiteral("Harlune.conf")));
    NetworkSettings network(store);
    SerialSettings serial(store);
    network.setKissHost("127.0.0.1");
    network.setKissPort(kissPort);
    store.write("devices", "KISS", terminal.captured(1).toStdString());

    AgwpeSocket agwpe;
    agwpe.setEngineAddress(QStringLiteral("127.0.0.1"), agwPort);
    KissTcpLink kissTcp(network);
    KissSerialPort kissSerial(network, serial);
    std::vector<std::string> agwpeLines, tcpLines, serialLines;
    QObject::connect(&agwpe, &RadioLink::lineReceived,
                     [&](const std::string& line) { agwpeLines.push_back(line); });
    QObject::connect(&kissTcp, &RadioLink::lineReceived,
                     [&](const std::string& line) { tcpLines.push_back(line); });
    QObject::connect(&kissSerial, &RadioLink::lineReceived,
                     [&](const std::string& line) { serialLines.push_back(line); });

    ASSERT_EQ(kissSerial.switchOn(), QString());
    ASSERT_EQ(kissTcp.switchOn(), QString());
    ASSERT_EQ(agwpe.switchOn(), QString());
    ASSERT_TRUE(engine.waitForLog("Attached to KISS TCP client", 10000))
        << engine.log().toStdString();
    // The engine acts on an AGWPE request up to a second after it arrives; audio heard before
    // that is not replayed to the client.
    ASSERT_TRUE(engine.waitForLog("Enable Reception of Monitoring Frames", 10000))
        << engine.log().toStdString();

    engine.feed(audio);
    const std::vector<std::string>& expected = direWolfFeedLines();
    waitFor(
        [&] {
            return agwpeLines.size() >= expected.size() && tcpLines.size() >= expected.size() &&
                   serialLines.size() >= expected.size();
        },
        90000);
    // Anything handed on twice would come right behind.
    expectNothingMore(1000);
    EXPECT_EQ(tcpLines, expected) << engine.log().toStdString();
    EXPECT_EQ(serialLines, expected);
    EXPECT_EQ(tcpLines, agwpeLines);
    EXPECT_EQ(kissTcp.stream().dropped(), KissDropCounts{});
    EXPECT_EQ(kissSerial.stream().dropped(), KissDropCounts{});
}

}  // namespace
