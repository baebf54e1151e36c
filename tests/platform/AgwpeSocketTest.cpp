/*
 * Plays the packet engine's side of an AGWPE link on loopback and checks the request AgwpeSocket
 * sends, the lines it hands on and the status it reports. The fixture points the client at its own
 * server and collects both signals in vectors. Tests that need a connection call
 * connectAndReadRequest(), which switches the client on and returns the engine's socket, and then
 * write frames through send(). Switching off ends the connection, whereas a refusal, a timeout or
 * a close by the engine is reported and leaves the link switched on.
 */
#include "platform/AgwpeSocket.h"

#include "support/AgwpeTestFrames.h"
#include "support/PosixPeers.h"
#include "support/TestPeers.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <string>
#include <vector>

namespace {

// The engine's end of the connection: a plain listening socket on loopback.
class AgwpeSocketTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so serverPort() is known only once the server
        // listens.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        client.setEngineAddress(QStringLiteral("127.0.0.1"), server.serverPort());
        QObject::connect(&client, &AgwpeSocket::lineReceived,
                         [this](const std::string& line) { lines.push_back(line); });
        QObject::connect(&client, &AgwpeSocket::statusMessage,
                         [this](const QString& text) { status.push_back(text); });
    }

    // Switches the link on and returns the engine's socket once the request has arrived.
    QTcpSocket* connectAndReadRequest(QByteArray& request)
    {
        client.setSwitchedOn(true);
        // Gives up after 5 s with a null pointer, which the callers must check before they use the
        // socket.
        if (!waitFor([&] { return server.hasPendingConnections(); }, 5000))
            return nullptr;
        QTcpSocket* engine = server.nextPendingConnection();
        // The request is a bare 36-byte frame header. Waiting for the full length keeps readAll()
        // from returning just its first part.
        waitFor([&] { return engine->bytesAvailable() >= 36; }, 5000);
        request = engine->readAll();
        return engine;
    }

    void send(QTcpSocket* engine, const std::string& bytes)
    {
        engine->write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Pushes the bytes towards the network at once, so that pieces sent with a pause between
        // them can arrive as separate reads.
        engine->flush();
    }

    QTcpServer server;
    AgwpeSocket client;
    std::vector<std::string> lines;
    std::vector<QString> status;
};

TEST_F(AgwpeSocketTest, EveryConnectionSendsOneMonitoringRequest)
{
    QByteArray request;
    QTcpSocket* engine = connectAndReadRequest(request);
    ASSERT_NE(engine, nullptr);
    // The lengths are given because the text holds zero bytes, at which a plain C string would
    // end: 5 bytes up to the 'm' and 31 zeros make 36.
    EXPECT_EQ(request, QByteArray("\0\0\0\0m", 5) + QByteArray(31, '\0'));
    EXPECT_TRUE(client.isSwitchedOn());

    client.setSwitchedOn(false);
    EXPECT_TRUE(waitFor([&] { return engine->state() != QAbstractSocket::ConnectedState; }, 5000));
    client.setSwitchedOn(true);
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }, 5000));
    QTcpSocket* second = server.nextPendingConnection();
    ASSERT_TRUE(waitFor([&] { return second->bytesAvailable() >= 36; }, 5000));
    // Leaves time for a surplus request to arrive; it would make the comparison of the second
    // connection's bytes fail.
    expectNothingMore(100);
    EXPECT_EQ(second->readAll(), request);
}

TEST_F(AgwpeSocketTest, FramesMergedAndSplitByTcpAllArriveInOrder)
{
    QByteArray request;
    QTcpSocket* engine = connectAndReadRequest(request);
    ASSERT_NE(engine, nullptr);
    // The 'T' frame sits between monitored frames and must yield no line, yet its bytes have to be
    // skipped exactly for BB1BB to be read. The stream is cut at bytes 50 and 150, whatever frame
    // that hits.
    const std::string stream = monitoredFrameFrom("AA1AA", ">one") + agwpeFrame('T', "own") +
                               monitoredFrameFrom("BB1BB", ">two") +
                               monitoredFrameFrom("CC1CC", ">three");
    send(engine, stream.substr(0, 50));
    pauseBetweenWrites();
    send(engine, stream.substr(50, 100));
    pauseBetweenWrites();
    send(engine, stream.substr(150));
    ASSERT_TRUE(waitFor([&] { return lines.size() == 3; }, 5000));
    EXPECT_EQ(lines, (std::vector<std::string>{"AA1AA>APRS:>one", "BB1BB>APRS:>two",
                                               "CC1CC>APRS:>three"}));
}

TEST_F(AgwpeSocketTest, DataWhileSwitchedOffClosesTheSocketAndIsNotHandedOn)
{
    QByteArray request;
    QTcpSocket* engine = connectAndReadRequest(request);
    ASSERT_NE(engine, nullptr);
    // Switching off from inside the line handler drops the frames after it in the same read.
    QObject::connect(&client, &AgwpeSocket::lineReceived, [this] { client.setSwitchedOn(false); });
    // Both frames go out in one write. The fixture's handler was connected first and Qt calls
    // handlers in that order, so the first line is recorded before the link goes off.
    send(engine, monitoredFrameFrom("AA1AA", ">one") + monitoredFrameFrom("BB1BB", ">two"));
    ASSERT_TRUE(waitFor([&] { return engine->state() != QAbstractSocket::ConnectedState; }, 5000));
    expectNothingMore(100);
    EXPECT_EQ(lines, std::vector<std::string>{"AA1AA>APRS:>one"});
    EXPECT_FALSE(client.isSwitchedOn());
    EXPECT_EQ(client.socket().state(), QAbstractSocket::UnconnectedState);
}

TEST_F(AgwpeSocketTest, RefusedConnectionIsReportedAndTheLinkStaysOn)
{
    const quint16 closedPort = freeLoopbackPort();
    client.setEngineAddress(QStringLiteral("127.0.0.1"), closedPort);
    QSignalSpy changes(&client, &AgwpeSocket::switchedOnChanged);
    client.setSwitchedOn(true);
    ASSERT_TRUE(waitFor([&] { return !status.empty(); }, 5000));
    EXPECT_EQ(status,
              std::vector<QString>{
                  QStringLiteral("AGWPE: connection refused (127.0.0.1:%1)").arg(closedPort)});
    EXPECT_TRUE(client.isSwitchedOn());
    // One signal for switching on and none for the refusal, which does not change the switch.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
}

TEST_F(AgwpeSocketTest, AnEngineThatNeverAnswersTheConnectionIsReportedAfterTheTimeout)
{
    UnansweredListener unanswered;
    if (unanswered.port() == 0)
        GTEST_SKIP() << "no loopback port could be left unanswered";
    client.setEngineAddress(QStringLiteral("127.0.0.1"), unanswered.port());
    // Shortens the wait for the test; the status text shows the same value as 0.3 s.
    client.setConnectTimeoutMs(300);
    client.setSwitchedOn(true);
    EXPECT_EQ(client.condition(), LinkCondition::On);
    ASSERT_TRUE(waitFor([&] { return !status.empty(); }, 5000));
    EXPECT_EQ(status, std::vector<QString>{QStringLiteral("AGWPE: no answer within 0.3 s "
                                                          "(127.0.0.1:%1)")
                                               .arg(unanswered.port())});
    EXPECT_TRUE(client.isSwitchedOn());
    EXPECT_EQ(client.condition(), LinkCondition::Lost);
    expectNothingMore(200);
    // The timeout is reported once and not repeated while the link stays lost.
    EXPECT_EQ(status.size(), 1u);
}

TEST_F(AgwpeSocketTest, EngineClosingTheConnectionIsReportedAndTheLinkStaysOn)
{
    QByteArray request;
    QTcpSocket* engine = connectAndReadRequest(request);
    ASSERT_NE(engine, nullptr);
    // The engine closes only after the client has reported the connection, which fixes the order
    // of the two messages compared below.
    ASSERT_TRUE(waitFor([&] { return status.size() == 1; }, 5000));
    engine->close();
    ASSERT_TRUE(waitFor([&] { return status.size() == 2; }, 5000));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    EXPECT_EQ(status[0], QStringLiteral("AGWPE: connected to ") + address);
    EXPECT_EQ(status[1],
              QStringLiteral("AGWPE: connection closed by the engine (%1)").arg(address));
    EXPECT_TRUE(client.isSwitchedOn());
}

TEST_F(AgwpeSocketTest, PartialFrameOfAnEarlierConnectionIsNotCarriedOver)
{
    QByteArray request;
    QTcpSocket* engine = connectAndReadRequest(request);
    ASSERT_NE(engine, nullptr);
    // The 36-byte header and the first 4 bytes of data. If the client kept them, they would be
    // taken as the start of the next connection's stream and spoil the BB1BB frame.
    send(engine, monitoredFrameFrom("AA1AA", ">one").substr(0, 40));
    // Gives the client time to read the partial frame before it is switched off; otherwise there
    // might be nothing to carry over.
    pauseBetweenWrites(100);
    client.setSwitchedOn(false);
    QByteArray again;
    QTcpSocket* second = connectAndReadRequest(again);
    ASSERT_NE(second, nullptr);
    send(second, monitoredFrameFrom("BB1BB", ">two"));
    ASSERT_TRUE(waitFor([&] { return !lines.empty(); }, 5000));
    expectNothingMore(100);
    EXPECT_EQ(lines, std::vector<std::string>{"BB1BB>APRS:>two"});
}

}  // namespace
