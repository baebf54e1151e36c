// The AGWPE client against a real engine: Dire Wolf, fed AFSK audio made by gen_packets
// on its standard input instead of a sound card. Every packet it hears must reach packet
// intake once, in order, and the positions must end up in the station table.

#include "platform/AgwpeSocket.h"

#include "support/TestPeers.h"

#include "aprs/Decoder.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "intake/PacketIntake.h"
#include "intake/StationTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <set>
#include <string>
#include <vector>

namespace {

// Packets as gen_packets reads them: <0xhh> stands for the byte hh.
const char* const packets[] = {
    "N1PLN>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W-Plain position",
    "N2MSG>APRS:=4903.50N/07201.75W#PHG5132 with messaging",
    "N3TSZ>APRS,WIDE2-1:/092345z4903.50N/07201.75W>Zulu timestamp",
    "N4TSH>APRS:@092345h4903.50N/07201.75W>088/036/A=001234",
    "N5OBJ>APRS,WIDE2-2:;BASECAMP1*092345z4903.50N/07201.75W>088/036",
    "K0MIC>S32UVT,WIDE1-1:`(_fn\"Oj/]\"3w}",
    "K1MIC>S32UVT:'(<0x1c><0x7f><0x1c><0x1c><0x1c>k/",
    "N7NMA>GPSLK:$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "N8GGA>GPSLK:$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "W1WX>APRS:!4903.50N/07201.75W_220/004g005t077r000p000P000h50b09900wRSW",
    "W2WX>APRS:_10090556c220s004g005t077r000p000P000h50b09900wRSW",
    "K1STA>APRS:>Net tonight at 8 pm",
    "K2MSG>APRS::N1PLN    :Hello there{001",
    "K3TLM>APRS:T#005,199,000,255,073,123,01101001",
    "K4CMP>APRS:!/5L!!<*e7>7P[",
    "K5UTF>APRS:>Gr<0xc3><0xbc><0xc3><0x9f>e aus K<0xc3><0xb6>ln",
    "K6ITM>APRS:)AID #2!4903.50N/07201.75WA",
    "K7QRY>APRS:?APRS?",
    "K8THP>APRS:}W9XYZ>APRS,TCPIP,K8THP*:!4903.50N/07201.75W-via igate",
    "K9VIA>APRS:>Mobile Via Route 66 <UI> [ok]",
    "KB1DIG>APRS,RELAY,WIDE1-1,WIDE2-2:=4903.50N/07201.75W-three digis",
    "KC1END>APRS:!4903.50N/07201.75W-last byte kept",
};

// The stations whose packets carry a position the decoder reads.
const std::set<std::string> stationsWithPosition = {
    "N1PLN", "N2MSG", "N3TSZ", "N4TSH", "BASECAMP1", "K0MIC", "K1MIC",
    "N7NMA", "N8GGA", "W1WX",  "W9XYZ", "KB1DIG",    "KC1END"};

std::string unescaped(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 3) == "<0x" && i + 5 < text.size() && text[i + 5] == '>') {
            bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 3, 2)), nullptr, 16));
            i += 5;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

constexpr int sampleRate = 44100;

QByteArray silence(double seconds)
{
    return QByteArray(static_cast<qsizetype>(seconds * sampleRate) * 2, '\0');
}

// 16-bit mono PCM of one packet, without the WAV header.
QByteArray afskAudio(const QString& genPackets, const QString& wavPath, const char* packet)
{
    QProcess generator;
    generator.start(genPackets, {QStringLiteral("-r"), QString::number(sampleRate),
                                 QStringLiteral("-o"), wavPath, QStringLiteral("-")});
    if (!generator.waitForStarted(5000))
        return {};
    generator.write(packet);
    generator.closeWriteChannel();
    if (!generator.waitForFinished(15000) || generator.exitCode() != 0)
        return {};
    QFile wav(wavPath);
    if (!wav.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = wav.readAll();
    const qsizetype data = content.indexOf("data", 12);
    return data < 0 ? QByteArray() : content.mid(data + 8);
}

TEST(DireWolfTest, EveryPacketHeardReachesIntakeOnceAndFillsTheStationTable)
{
    const QString direwolf = QStandardPaths::findExecutable(QStringLiteral("direwolf"));
    const QString genPackets = QStandardPaths::findExecutable(QStringLiteral("gen_packets"));
    if (direwolf.isEmpty() || genPackets.isEmpty())
        GTEST_SKIP() << "direwolf and gen_packets (Debian package direwolf) are not installed";
    if (!privateNetworkFailure().empty())
        GTEST_SKIP()
            << "Dire Wolf listens on every interface and runs only in a private network namespace: "
            << privateNetworkFailure();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray audio = silence(1.0);
    std::vector<std::string> expected;
    for (const char* packet : packets) {
        const QByteArray pcm =
            afskAudio(genPackets, dir.filePath(QStringLiteral("packet.wav")), packet);
        ASSERT_GT(pcm.size(), sampleRate / 10) << "gen_packets made no audio for " << packet;
        audio += pcm + silence(0.3);
        expected.push_back(unescaped(packet));
    }
    audio += silence(2.0);
    ASSERT_GE(expected.size(), 20u);

    const quint16 agwPort = freeLoopbackPort();
    ASSERT_NE(agwPort, 0);
    const QString config = dir.filePath(QStringLiteral("direwolf.conf"));
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("ADEVICE stdin null\nARATE %1\nMODEM 1200\nAGWPORT %2\nKISSPORT 0\n")
                .arg(sampleRate)
                .arg(agwPort)
                .toLatin1());
    }

    QProcess engine;
    QByteArray log;
    engine.setProcessChannelMode(QProcess::MergedChannels);
    engine.setWorkingDirectory(dir.path());
    QObject::connect(&engine, &QProcess::readyReadStandardOutput,
                     [&] { log += engine.readAllStandardOutput(); });
    // -t 0: no colour codes; -d a: log the AGW protocol, which shows when "m" was acted on.
    engine.start(direwolf, {QStringLiteral("-c"), config, QStringLiteral("-t"), QStringLiteral("0"),
                            QStringLiteral("-d"), QStringLiteral("a")});
    ASSERT_TRUE(engine.waitForStarted(5000));
    struct Stop {
        QProcess& process;
        ~Stop() { stopPeer(process); }
    } stop{engine};
    ASSERT_TRUE(waitFor([&] { return log.contains("Ready to accept AGW client"); }, 15000))
        << log.toStdString();

    Decoder decoder;
    decoder.initDecoder();
    EnglishUsLocaleTexts locale;
    SystemClock clock;
    StationTable table(locale, 0);
    table.OziUpload = [](std::int32_t) {};
    PacketIntake intake(decoder, table, clock, locale, 0);

    AgwpeSocket client;
    client.setEngineAddress(QStringLiteral("127.0.0.1"), agwPort);
    std::vector<std::string> received;
    QObject::connect(&client, &AgwpeSocket::lineReceived, [&](const std::string& line) {
        received.push_back(line);
        intake.Processline(line, "AGWPE", 0, 0);
    });
    client.setSwitchedOn(true);
    // The engine acts on a client's request up to a second after it arrives; audio heard
    // before that is not replayed to the client.
    ASSERT_TRUE(
        waitFor([&] { return log.contains("Enable Reception of Monitoring Frames"); }, 10000))
        << log.toStdString();

    engine.write(audio);
    waitFor([&] { return received.size() >= expected.size(); }, 90000);
    // Anything handed on twice would come right behind.
    expectNothingMore(1000);
    EXPECT_EQ(received, expected) << log.toStdString();
    testing::Test::RecordProperty("packetsDelivered", static_cast<int>(received.size()));

    std::set<std::string> names;
    for (int row = 1; row <= table.rowCount(); ++row) {
        names.insert(table.cell(row, StationColumn::Name));
        EXPECT_EQ(table.cell(row, StationColumn::DataSource), "AGWPE");
    }
    EXPECT_EQ(names, stationsWithPosition);
    EXPECT_EQ(table.rowCount(), static_cast<int>(stationsWithPosition.size()));
}

}  // namespace
