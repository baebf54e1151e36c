// The APRS-IS client against a server of the test's own on loopback, which checks the login
// line, greets, sends comment lines and real packet lines, and drops the connection.

#include "platform/AprsIsLink.h"

#include "LinkOutput.h"
#include "support/PosixPeers.h"
#include "support/TestPeers.h"

#include "links/NetworkSettings.h"
#include "platform/QtSettingsStore.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Packet lines as APRS-IS servers pass them on: q constructs, Mic-E bytes, UTF-8, a NUL.
const std::string samples[] = {
    "SRC>APDR16,TCPIP*,qAC,T2GERMANY:=5231.50N/01323.40E-PHG2360 Berlin",
    "SRC>APRS,WIDE1-1,WIDE2-1,qAR,DB0XYZ-10:!4903.50N/07201.75W>088/036/A=001234",
    "SRC>S32UVT,WIDE1-1,qAR,W1IG-1:`(_fn\"Oj/]\"3w}\x1c\x7f"s,
    "SRC>APWW11,TCPIP*,qAC,T2SYDNEY:@092345z3351.53S/15112.47E_220/"
    "004g005t077r000p000P000h50b09900",
    "SRC>GPSLK,qAR,K1IG:$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "SRC>APRS,TCPIP*,qAC,T2USA::N1PLN    :Hello there{001",
    "SRC>APMI06,TCPIP*,qAS,DL0ABC:;BASECAMP *092345z4903.50N/07201.75W>088/036",
    "SRC>APRS,qAR,DL1XYZ:>Gr\xc3\xbc\xc3\x9f"
    "e aus K\xc3\xb6ln"s,
    "SRC>APRS,qAR,DL1XYZ:>binary \x80\xff\0 bytes"s,
};

// Builds any number of distinct packet lines from the nine samples by putting a numbered sender in
// place of SRC. Since no two lines are equal, a lost, doubled or swapped line shows up in a
// comparison. For i = 12 the sample is 12 % 9 = 3 and the line starts with N2T12>APWW11.
std::vector<std::string> packetLines(std::size_t count)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& sample = samples[i % std::size(samples)];
        // Cuts the three letters of SRC and keeps the rest byte for byte, including the NUL in the
        // last sample.
        lines.push_back("N" + std::to_string(i % 10) + "T" + std::to_string(i) + sample.substr(3));
    }
    return lines;
}

class AprsIsLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        // Store, settings and link are built on one another in this order. As members they are
        // destroyed the other way round, so the link goes before its settings and the settings
        // before their store.
        store = std::make_unique<QtSettingsStore>(dir.filePath(QStringLiteral("Harlune.conf")));
        settings = std::make_unique<NetworkSettings>(*store);
        settings->setAprsIsHost("127.0.0.1");
        settings->setAprsIsPort(server.serverPort());
        settings->setAprsIsCallsign("N0CALL-10");
        settings->setAprsIsFilter("r/52.5/13.4/100");
        link = std::make_unique<AprsIsLink>(*settings, QStringLiteral("1.0.81"));
        // Recording starts before a test switches the link on, so the first "connecting" message
        // is caught as well.
        output.record(*link);
    }

    // The next connection, once its login line has arrived and been read into `login`.
    QTcpSocket* acceptLogin(QByteArray& login)
    {
        if (!waitFor([&] { return server.hasPendingConnections(); }, 5000))
            return nullptr;
        QTcpSocket* client = server.nextPendingConnection();
        // Waits for a complete line, since readLine() would otherwise return whatever part of the
        // login has arrived. A timeout here or above gives a null pointer, which callers must
        // check.
        if (!waitFor([&] { return client->canReadLine(); }, 5000))
            return nullptr;
        login = client->readLine();
        return client;
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

    QTemporaryDir dir;
    QTcpServer server;
    std::unique_ptr<QtSettingsStore> store;
    std::unique_ptr<NetworkSettings> settings;
    std::unique_ptr<AprsIsLink> link;
    LinkOutput output;
    // These two refer to the vectors inside output and must be declared after it. Clearing status
    // in a test therefore clears the recorded messages themselves.
    std::vector<std::string>& lines = output.lines;
    std::vector<QString>& status = output.status;
};

TEST_F(AprsIsLinkTest, LogsInDeliversEveryLineOnceAndLogsInAgainAfterTheDrop)
{
    // An empty text from switchOn() means the link is on; otherwise the text says what is wrong
    // with the settings.
    ASSERT_EQ(link->switchOn(), QString());
    QByteArray login;
    QTcpSocket* client = acceptLogin(login);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(login,
              QByteArray("user N0CALL-10 pass -1 vers Vistrel 1.0.81 filter r/52.5/13.4/100\r\n"));

    const std::vector<std::string> packets = packetLines(300);
    std::string stream =
        "# aprsc 2.1.14-g5e22b37\r\n# logresp N0CALL-10 unverified, server T2TEST\r\n";
    for (std::size_t i = 0; i < packets.size(); ++i) {
        stream += packets[i] + "\r\n";
        // Puts a server comment after packets 50, 150 and 250. Comments must not come out as
        // packet lines, and the last one is what the status quotes after the drop, although 49
        // more packets follow it.
        if (i % 100 == 50)
            stream += "# aprsc 2.1.14-g5e22b37 16 Dec 2026 07:00:00 GMT T2TEST 127.0.0.1:14580\r\n";
    }
    // Written in pieces that cut lines anywhere, as TCP may deliver them.
    for (std::size_t at = 0; at < stream.size(); at += 997) {
        const std::string piece = stream.substr(at, 997);
        client->write(piece.data(), qint64(piece.size()));
        client->flush();
    }
    // Accepts more lines than were sent, so that a doubled line ends the wait and is caught by the
    // comparison at the end of the test instead of looking like a timeout.
    ASSERT_TRUE(waitFor([&] { return lines.size() >= packets.size(); }, 10000)) << lines.size();
    EXPECT_TRUE(
        output.statusShown(QStringLiteral("APRS-IS: logresp N0CALL-10 unverified, server T2TEST")));

    QElapsedTimer sinceDrop;
    // Started before the drop, so the time measured below covers at least the whole wait for the
    // reconnect.
    sinceDrop.start();
    client->disconnectFromHost();
    // The connection delivered packets: the wait starts again from 1 s. The server's last
    // line comes with the loss.
    const QString dropped =
        QStringLiteral("APRS-IS: the server said \"# aprsc 2.1.14-g5e22b37 16 Dec 2026 07:00:00 "
                       "GMT T2TEST 127.0.0.1:14580\" and closed the connection (%1); trying "
                       "again in 1 s")
            .arg(address());
    ASSERT_TRUE(waitFor([&] { return output.statusShown(dropped); }, 5000))
        << status.back().toStdString();
    // The link counts as switched on while it waits for its next attempt.
    EXPECT_TRUE(link->isSwitchedOn());

    QByteArray again;
    QTcpSocket* second = acceptLogin(again);
    ASSERT_NE(second, nullptr);
    // The announced wait is 1 s; the limit is 900 ms because a coarse timer may fire a little
    // early.
    EXPECT_GE(sinceDrop.elapsed(), 900);
    EXPECT_EQ(again, login);
    // The first connection was attempt 1, and the number goes on counting after the drop even
    // though the wait has started afresh.
    EXPECT_TRUE(
        output.statusShown(QStringLiteral("APRS-IS: connecting to %1 (attempt 2)").arg(address())));
    const std::string last = "N0CALL-9>APRS,TCPIP*,qAC,T2TEST:>after the drop\r\n";
    second->write(last.data(), qint64(last.size()));
    ASSERT_TRUE(waitFor([&] { return lines.size() == packets.size() + 1; }, 5000));
    // Gives a line delivered twice the time to show up before the lists are compared.
    expectNothingMore(200);
    std::vector<std::string> expected = packets;
    expected.push_back("N0CALL-9>APRS,TCPIP*,qAC,T2TEST:>after the drop");
    // Compares content and order of all 301 lines: those from before the drop and the one after
    // it, without the line ends they were sent with.
    EXPECT_EQ(lines, expected);
}

TEST_F(AprsIsLinkTest, RefusedConnectionsAreRetriedWithDoublingWaitsUntilSwitchedOff)
{
    // Read before the server closes, because a server that no longer listens reports port 0.
    const QString closed = address();
    server.close();
    // Starts at 100 ms and doubles up to 400 ms, so the waits run 0.1, 0.2, 0.4, 0.4 and 0.4 s.
    link->setBackoff(ReconnectBackoff(100, 400));
    ASSERT_EQ(link->switchOn(), QString());
    // Ten messages are five attempts with a "connecting" and a "refused" line each. The four waits
    // between them add up to 1.1 s, far below the limit.
    ASSERT_TRUE(waitFor([&] { return status.size() >= 10; }, 10000));
    // arg() fills the lowest-numbered place, so the address goes into %1 now and %2 stays open for
    // the wait filled in per message below.
    const QString refused =
        QStringLiteral("APRS-IS: connection refused (%1); trying again in %2 s").arg(closed);
    const QString connecting = QStringLiteral("APRS-IS: connecting to %1").arg(closed);
    const std::vector<QString> expected{connecting,
                                        refused.arg(0.1),
                                        connecting + QStringLiteral(" (attempt 2)"),
                                        refused.arg(0.2),
                                        connecting + QStringLiteral(" (attempt 3)"),
                                        refused.arg(0.4),
                                        connecting + QStringLiteral(" (attempt 4)"),
                                        refused.arg(0.4),
                                        connecting + QStringLiteral(" (attempt 5)"),
                                        refused.arg(0.4)};
    std::vector<std::string> seenTexts, wantedTexts;
    // Goes by the length of the expected list, since an eleventh message may already have come in.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        seenTexts.push_back(status[i].toStdString());
        wantedTexts.push_back(expected[i].toStdString());
    }
    EXPECT_EQ(seenTexts, wantedTexts);
    link->switchOff();
    const std::size_t shown = status.size();
    // Longer than the largest wait of 400 ms, so an attempt still scheduled after switching off
    // would add a message.
    expectNothingMore(600);
    EXPECT_EQ(status.size(), shown);
    EXPECT_FALSE(link->isSwitchedOn());
}

TEST_F(AprsIsLinkTest, AServerThatFallsSilentCountsAsLost)
{
    // The server below greets and then stays quiet with its socket open, so it is the link that
    // has to notice the silence and give up the connection.
    link->setSilenceLimitMs(300);
    ASSERT_EQ(link->switchOn(), QString());
    QByteArray login;
    QTcpSocket* client = acceptLogin(login);
    ASSERT_NE(client, nullptr);
    client->write("# logresp N0CALL-10 unverified, server T2TEST\r\n");
    const QString silent =
        QStringLiteral("APRS-IS: no data for 0.3 s (%1); trying again in 1 s").arg(address());
    ASSERT_TRUE(waitFor([&] { return output.statusShown(silent); }, 5000))
        << status.back().toStdString();
    // The server's end sees the connection go, which shows that the link closed it and did not
    // merely report a loss.
    EXPECT_TRUE(
        waitFor([&] { return client->state() == QAbstractSocket::UnconnectedState; }, 5000));
    QByteArray again;
    // The link comes back by itself after the announced second and logs in with the same line.
    EXPECT_NE(acceptLogin(again), nullptr);
    EXPECT_EQ(again, login);
}

// A server that accepts, greets and closes (a refused login, a full port) is asked again after
// growing waits, and what it said last is shown. Only a connection that delivered a packet
// or lasted long enough starts the waits afresh.
TEST_F(AprsIsLinkTest, AServerThatClosesSoonGetsGrowingWaitsAndItsLastLineIsShown)
{
    const struct {
        const char* name;
        const char* serverSays;
        // How long the server keeps the connection open after its lines. Against the proven time
        // of 200 ms set below, 0 counts as closing soon and 400 as having lasted.
        int staysOpenMs;
        // The waits announced after three connections in a row, in seconds as the status text
        // writes them.
        const char* waits[3];
    } cases[] = {
        {"refused login",
         "# Invalid login: software name and version are not separated\r\n",
         0,
         {"0.1", "0.2", "0.4"}},
        {"packet delivered",
         "N0CALL>APRS,TCPIP*,qAC,T2TEST:>one packet\r\n",
         0,
         {"0.1", "0.1", "0.1"}},
        {"lasted longer than the proven time",
         "# logresp N0CALL-10 unverified, server T2\r\n",
         400,
         {"0.1", "0.1", "0.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of the case before must not satisfy the search for this one's text.
        status.clear();
        // A fresh backoff for each case. The refused login then gets 100, 200 and 400 ms, while
        // the other two cases return to 100 ms after every connection.
        link->setBackoff(ReconnectBackoff(100, 800));
        link->setProvenAfterMs(200);
        ASSERT_EQ(link->switchOn(), QString());
        // The last of the server's own lines: the greeting when a packet came after it.
        QString said = QString::fromLatin1(c.serverSays).trimmed();
        if (!said.startsWith(QLatin1Char('#')))
            said = QStringLiteral("# aprsc 2.1.14-g5e22b37");
        // One round per connection: take the login, answer, close, and look for the announced
        // wait. The next round's acceptLogin() then waits for the link to come back by itself.
        for (const char* wait : c.waits) {
            QByteArray login;
            QTcpSocket* client = acceptLogin(login);
            ASSERT_NE(client, nullptr);
            client->write("# aprsc 2.1.14-g5e22b37\r\n");
            client->write(c.serverSays);
            client->flush();
            // qWait() keeps events running, so the link goes on reading and its own timers can
            // fire while the connection stays open.
            if (c.staysOpenMs > 0)
                QTest::qWait(c.staysOpenMs);
            client->disconnectFromHost();
            const QString expected =
                QStringLiteral("APRS-IS: the server said \"%1\" and closed the connection (%2); "
                               "trying again in %3 s")
                    .arg(said, address(), QLatin1String(wait));
            ASSERT_TRUE(waitFor([&] { return output.statusShown(expected); }, 5000))
                << expected.toStdString() << "\nlast: " << status.back().toStdString();
        }
        link->switchOff();
        expectNothingMore(100);
        // The link may have reconnected before it was switched off. Such a leftover connection
        // would be taken for the first one of the next case.
        while (server.hasPendingConnections())
            delete server.nextPendingConnection();
    }
}

// An unreachable host, here a port whose connection requests go unanswered, fails after the
// connect timeout instead of the system's two minutes, and the waits go on.
TEST_F(AprsIsLinkTest, AConnectionThatIsNeverAnsweredTimesOut)
{
    UnansweredListener unanswered;
    if (unanswered.port() == 0)
        GTEST_SKIP() << "no loopback port could be left unanswered";
    // The port is changed before switchOn(), so the first attempt already goes to the silent port
    // and not to the fixture's server.
    settings->setAprsIsPort(unanswered.port());
    link->setConnectTimeoutMs(300);
    link->setBackoff(ReconnectBackoff(100, 800));
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(link->switchOn(), QString());
    // The port fills %1 here; %2 stays open and takes the first wait, 0.1 s, and then the doubled
    // one, 0.2 s.
    const QString timedOut =
        QStringLiteral("APRS-IS: no answer within 0.3 s (127.0.0.1:%1); trying again in %2 s")
            .arg(unanswered.port());
    ASSERT_TRUE(waitFor([&] { return output.statusShown(timedOut.arg(0.1)); }, 5000))
        << status.back().toStdString();
    // Not before the timeout, less the 5 % a coarse Qt timer may fire early.
    EXPECT_GE(clock.elapsed(), 280);
    // Between attempts the condition is Lost, and it becomes Off when the link is switched off.
    EXPECT_EQ(link->condition(), LinkCondition::Lost);
    EXPECT_TRUE(waitFor([&] { return output.statusShown(timedOut.arg(0.2)); }, 5000))
        << status.back().toStdString();
    link->switchOff();
    EXPECT_EQ(link->condition(), LinkCondition::Off);
}

// Settings that went wrong while the link waited: the link switches itself off when the
// connection comes up, and never says it is connected.
TEST_F(AprsIsLinkTest, ALinkThatSwitchedItselfOffNeverSaysConnected)
{
    ASSERT_EQ(link->switchOn(), QString());
    // Emptied after switchOn() has accepted the settings, so the missing callsign has to be
    // noticed when the login line is due.
    settings->setAprsIsCallsign("");
    ASSERT_TRUE(waitFor([&] { return !link->isSwitchedOn(); }, 5000));
    // Leaves time for a late message, so that the search below would also find a "connected" sent
    // after the link went off. The word does not match "connecting", which may appear.
    expectNothingMore(300);
    for (const QString& text : status)
        EXPECT_FALSE(text.contains(QLatin1String("connected"))) << text.toStdString();
    EXPECT_TRUE(status.back().startsWith(QLatin1String("APRS-IS needs your callsign")))
        << status.back().toStdString();
    // Off and not Lost, as the link has given up and will not try again.
    EXPECT_EQ(link->condition(), LinkCondition::Off);
}

// Port 14580 passes next to nothing to a login without a filter: the login reply says so and
// where to set one.
TEST_F(AprsIsLinkTest, AnEmptyFilterOnTheFilteredPortIsExplained)
{
    // The explanation depends on this very port number, so the test needs a server of its own
    // there and is skipped when the port is in use.
    QTcpServer filtered;
    if (!filtered.listen(QHostAddress::LocalHost, 14580))
        GTEST_SKIP() << "port 14580 is taken";
    // The same login reply is expected both times, with the hint added for the empty filter and
    // without it for the other.
    for (const char* filter : {"", "r/52.5/13.4/100"}) {
        SCOPED_TRACE(filter);
        status.clear();
        settings->setAprsIsPort(14580);
        settings->setAprsIsFilter(filter);
        ASSERT_EQ(link->switchOn(), QString());
        ASSERT_TRUE(waitFor([&] { return filtered.hasPendingConnections(); }, 5000));
        QTcpSocket* client = filtered.nextPendingConnection();
        client->write("# aprsc 2.1.14\r\n# logresp N0CALL-10 unverified, server T2TEST\r\n");
        const QString reply =
            QStringLiteral("APRS-IS: logresp N0CALL-10 unverified, server T2TEST");
        const QString hint = QStringLiteral(
            ". Port 14580 sends nothing without a filter: set one under Options, Network Settings");
        const QString expected = *filter ? reply : reply + hint;
        EXPECT_TRUE(waitFor([&] { return output.statusShown(expected); }, 5000))
            << status.back().toStdString();
        // Ends this connection so that the next round starts with a new switchOn() and the other
        // filter.
        link->switchOff();
    }
}

TEST_F(AprsIsLinkTest, SettingsThatCannotMakeALoginLineKeepTheLinkOff)
{
    // A line break inside the callsign or the filter would end the login line early and start a
    // second one, so such values are refused just like an empty callsign or a passcode that is not
    // a number.
    const struct {
        const char* callsign;
        const char* passcode;
        std::string filter;
        const char* says;
    } cases[] = {
        {"", "-1", "", "APRS-IS needs your callsign"},
        {"N0CALL\r\nuser X", "-1", "", "APRS-IS needs your callsign"},
        {"N0CALL", "abc", "", "The APRS-IS passcode must be"},
        {"N0CALL", "-1", "r/1/2/3\r\nuser X pass 1", "The APRS-IS filter may hold only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callsign);
        settings->setAprsIsCallsign(c.callsign);
        settings->setAprsIsPasscode(c.passcode);
        settings->setAprsIsFilter(c.filter);
        // The refusal comes back directly from switchOn(), and the link stays off. Only the start
        // of the message is compared, so the wording after it may change.
        const QString message = link->switchOn();
        EXPECT_TRUE(message.startsWith(QLatin1String(c.says))) << message.toStdString();
        EXPECT_FALSE(link->isSwitchedOn());
    }
    expectNothingMore(100);
    // No connection may have been opened for any of the refused settings, not even one closed
    // again before the login.
    EXPECT_FALSE(server.hasPendingConnections());
}

}  // namespace
