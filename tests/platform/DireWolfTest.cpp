// The AGWPE client against a real engine: Dire Wolf, fed AFSK audio made by gen_packets
// on its standard input instead of a sound card. Every packet it hears must reach packet
// intake once, in order, and the positions must end up in the station table.

#include "platform/AgwpeSocket.h"

#include "DireWolfFeed.h"
#include "support/TestPeers.h"

#include "aprs/Decoder.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "intake/PacketIntake.h"
#include "intake/StationTable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(DireWolfTest, EveryPacketHeardReachesIntakeOnceAndFillsTheStationTable)
{
    if (const std::string why = direWolfUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray audio = direWolfFeedAudio(dir);
    ASSERT_FALSE(audio.isEmpty()) << "gen_packets made no audio";
    const std::vector<std::string>& expected = direWolfFeedLines();
    ASSERT_GE(expected.size(), 20u);

    const quint16 agwPort = freeLoopbackPort();
    ASSERT_NE(agwPort, 0);
    // -d a: log the AGW protocol, which shows when "m" was acted on.
    DireWolfEngine engine(dir, QStringLiteral("AGWPORT %1\nKISSPORT 0\n").arg(agwPort),
                          {QStringLiteral("-d"), QStringLiteral("a")});
    ASSERT_TRUE(engine.started());
    ASSERT_TRUE(engine.waitForLog("Ready to accept AGW client", 15000))
        << engine.log().toStdString();

    Decoder decoder;
    decoder.initDecoder();
    EnglishUsLocaleTexts locale;
    SystemClock clock;
    StationTable table(locale, 0);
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
    ASSERT_TRUE(engine.waitForLog("Enable Reception of Monitoring Frames", 10000))
        << engine.log().toStdString();

    engine.feed(audio);
    waitFor([&] { return received.size() >= expected.size(); }, 90000);
    // Anything handed on twice would come right behind.
    expectNothingMore(1000);
    EXPECT_EQ(received, expected) << engine.log().toStdString();
    testing::Test::RecordProperty("packetsDelivered", static_cast<int>(received.size()));

    std::set<std::string> names;
    for (int row = 1; row <= table.rowCount(); ++row) {
        names.insert(table.cell(row, StationColumn::Name));
        EXPECT_EQ(table.cell(row, StationColumn::DataSource), "AGWPE");
    }
    EXPECT_EQ(names, direWolfFeedStationsWithPosition());
    EXPECT_EQ(table.rowCount(), static_cast<int>(direWolfFeedStationsWithPosition().size()));
}

}  // namespace
