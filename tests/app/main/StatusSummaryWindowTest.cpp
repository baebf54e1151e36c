// The permanent part of the main window's status bar: the number of stations, packets per
// second over the last 10 s, and a word per radio link whose tooltip counts what the link
// dropped. A stand-in AGWPE engine on loopback and a socat pseudo-terminal pair.

#include "AppTestSupport.h"

#include "app/main/ElidingStatusBar.h"
#include "app/main/StatusSummary.h"
#include "support/AgwpeTestFrames.h"
#include "support/TestPeers.h"

#include <QAction>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// Drives a real main window and reads its status bar labels by object name, as a user would see
// them. Each test builds options, calls `open` and then feeds the window through `Processline`, a
// loopback socket or a pseudo-terminal. The labels change only while the event loop runs, so
// `shows` and `tooltip` poll for an exact text for up to 3 s and return an assertion result that
// tells what was there instead. `open` has to come first, since `label` searches the window it
// makes. Anything the window reads at start, such as the settings file, has to be in place before
// that.
struct StatusSummaryFixture : WindowFixture {
    void open(frmMainOptions o)
    {
        // At the default interval, 1000 ms as the first test checks, a 3 s wait would see only
        // about three refreshes; at 20 ms it sees many.
        o.statusRefreshMs = 20;
        // The new window is constructed before the assignment destroys the one before it, so a
        // test that opens twice has two windows for a moment.
        window = std::make_unique<frmMain>(o);
        window->show();
    }

    // Searches all descendants of the bar by object name and gives null for an unknown name, which
    // callers have to check before they use it.
    QLabel* label(const char* name) const
    {
        return window->statusBar()->findChild<QLabel*>(QLatin1String(name));
    }

    // Waits for the label to show `text`; false (with what it shows) when it does not come.
    testing::AssertionResult shows(const char* name, const QString& text) const
    {
        // Looked up once and kept for the whole wait, so the label has to outlive the polling.
        QLabel* shown = label(name);
        if (shown == nullptr)
            return testing::AssertionFailure() << "no label " << name;
        if (QTest::qWaitFor([&] { return shown->text() == text; }, 3000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << name << " shows \"" << shown->text().toStdString()
                                           << "\", not \"" << text.toStdString() << '"';
    }

    // A missing label and a wrong text end in the same failure message; a missing label shows
    // there as an empty tooltip.
    testing::AssertionResult tooltip(const char* name, const QString& text) const
    {
        QLabel* shown = label(name);
        if (shown != nullptr && QTest::qWaitFor([&] { return shown->toolTip() == text; }, 3000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << name << "'s tooltip is \"" << (shown ? shown->toolTip().toStdString() : "")
               << "\", not \"" << text.toStdString() << '"';
    }
};

}  // namespace

TEST_F(StatusSummaryFixture, StationsAndPacketsPerSecondOverTheLastTenSeconds)
{
    // Only the decimal separator follows the locale; the words stay English in both cases.
    const struct {
        const char* locale;
        const char* none;
        const char* rate;
    } cases[] = {{"en_US", "0.0 packets/s", "0.5 packets/s"},
                 {"de_DE", "0,0 packets/s", "0,5 packets/s"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        frmMainOptions o = testWindowOptions(clock, QLatin1String(c.locale));
        o.settingsFile = folder.filePath(QStringLiteral("Harlune.conf"));
        open(o);
        // Also holds on the second pass, after the first window took five lines: the count and the
        // rate start from nothing with each window.
        EXPECT_TRUE(shows("stationCount", QStringLiteral("0 stations")));
        EXPECT_TRUE(shows("packetRate", QString::fromLatin1(c.none)));
        EXPECT_TRUE(shows("linkAGWPE", QStringLiteral("AGWPE off")));
        EXPECT_TRUE(shows("linkTNC", QStringLiteral("TNC off")));

        // Lines are handed in directly, without a connection; "AGWPE" and "TNC" only name where a
        // line came from. The first station also checks the singular wording.
        window->Processline("N0CALL>APRS:!4903.50N/07201.75W>", "AGWPE");
        EXPECT_TRUE(shows("stationCount", QStringLiteral("1 station")));
        // DL1ABC and W1AW bring new positions, so 1 + 2 = 3 stations. N0CALL is known already and
        // the last line is no packet, so neither adds a station, yet both count for the rate: 1 +
        // 4 = 5 lines, and 5 / 10 s = 0.5.
        for (const char* line :
             {"DL1ABC>APRS:=5231.50N/01323.40E-", "W1AW>APRS:!4142.76N/07243.64W>",
              "N0CALL>APRS:>status only", "not a packet at all"})
            window->Processline(line, "TNC");
        EXPECT_TRUE(shows("stationCount", QStringLiteral("3 stations")));
        // Five lines within the last ten seconds.
        EXPECT_TRUE(shows("packetRate", QString::fromLatin1(c.rate)));
    }
    auto* summary = window->findChild<StatusSummary*>();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->timer->isActive());
    // Made without `open`, so the interval is the one the options have by default and not the 20
    // ms set there.
    EXPECT_EQ(frmMain(testWindowOptions(clock)).findChild<StatusSummary*>()->timer->interval(),
              1000);
}

TEST_F(StatusSummaryFixture, TheAgwpeWordIsLostWithoutAnEngineAndCountsOversizedFrames)
{
    // Nothing listens on this port until `engine` does further down, so the first attempt to
    // connect has to fail.
    const quint16 port = freeLoopbackPort();
    frmMainOptions o = options();
    o.agwpePort = port;
    open(o);
    QAction* agwpe = window->menuItem(QStringLiteral("mnuServerAGWPE"));

    agwpe->trigger();
    EXPECT_TRUE(shows("linkAGWPE", QStringLiteral("AGWPE lost")));

    QTcpServer engine;
    ASSERT_TRUE(engine.listen(QHostAddress::LocalHost, port));
    // A lost link still counts as switched on: the first trigger switches it off and the second
    // starts a new attempt, now with an engine listening.
    agwpe->trigger();
    agwpe->trigger();
    QByteArray request;
    QTcpSocket* peer = acceptAgwpeClient(engine, request);
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(shows("linkAGWPE", QStringLiteral("AGWPE on")));
    // The whole tooltip is compared, so this also checks that the lines about names and objects
    // are left out while nothing has been skipped for them.
    EXPECT_TRUE(tooltip("linkAGWPE", QStringLiteral("AGWPE frames skipped for size: 0")));

    // The frame carries 70 * 1024 = 71680 bytes of data. It raises the count from 0 to 1.
    const std::string oversized = agwpeFrame('U', std::string(70 * 1024, 'x'));
    peer->write(oversized.data(), qint64(oversized.size()));
    EXPECT_TRUE(tooltip("linkAGWPE", QStringLiteral("AGWPE frames skipped for size: 1")));

    agwpe->trigger();
    EXPECT_TRUE(shows("linkAGWPE", QStringLiteral("AGWPE off")));
}

TEST_F(StatusSummaryFixture, TheAgwpeTooltipCountsLinesThatPlacedNoStationForTheirName)
{
    const quint16 port = freeLoopbackPort();
    frmMainOptions o = options();
    o.agwpePort = port;
    QTcpServer engine;
    ASSERT_TRUE(engine.listen(QHostAddress::LocalHost, port));
    open(o);
    window->menuItem(QStringLiteral("mnuServerAGWPE"))->trigger();
    QByteArray request;
    QTcpSocket* peer = acceptAgwpeClient(engine, request);
    ASSERT_NE(peer, nullptr);

    // The order matters: VICTIM has to be heard directly before an object can be refused for using
    // its name. N0CALL-150 and the object name with leading spaces are the 2 names not allowed;
    // the name padded with trailing spaces to nine characters is plain VICTIM, the 1 object
    // skipped.
    const std::string frames = monitoredFrameFrom("VICTIM", "!4903.50N/07201.75W-") +
                               monitoredFrameFrom("N0CALL-150", "!4903.50N/07201.75W-") +
                               monitoredFrameFrom("EVIL", ";VICTIM   *092345z5000.00N/00800.00E>") +
                               monitoredFrameFrom("EVIL", ";   VICTIM*092345z5000.00N/00800.00E>");
    peer->write(frames.data(), qint64(frames.size()));

    EXPECT_TRUE(tooltip(
        "linkAGWPE",
        QStringLiteral("AGWPE frames skipped for size: 0\n"
                       "Lines skipped for a station name APRS does not allow: 2\n"
                       "Objects and items skipped for naming a station heard directly: 1")));
    // The one station is VICTIM. EVIL sent nothing but objects, and neither they nor their sender
    // got a place in the table.
    EXPECT_TRUE(shows("stationCount", QStringLiteral("1 station")));
    // What the AGWPE link skipped leaves the TNC word's tooltip as it was.
    EXPECT_TRUE(tooltip("linkTNC", QStringLiteral("Over-long TNC lines dropped: 0")));
}

TEST_F(StatusSummaryFixture, TheTncWordIsLostWhenTheDeviceVanishesAndCountsOverlongLines)
{
    ASSERT_TRUE(folder.isValid());
    const QString tncSide = folder.filePath(QStringLiteral("ttyA"));
    const QString cableEnd = folder.filePath(QStringLiteral("ttyB"));
    QProcess socat;
    ASSERT_TRUE(startPseudoTerminalPair(socat, tncSide, cableEnd)) << "socat is needed";
    // A failed ASSERT returns from the test at once, so the clean-up hangs on scope guards. They
    // run in reverse order: the writer is closed before socat is stopped.
    const auto stopSocat = qScopeGuard([&] { stopPeer(socat); });
    // Not blocking: the window reads the other end on this thread.
    const int writer = ::open(cableEnd.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    auto closeWriter = qScopeGuard([&] { ::close(writer); });
    {
        // The inner block closes the file, which flushes it, before the window reads its settings.
        QFile settings(folder.filePath(QStringLiteral("Harlune.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[devices]\nCOM1=" + tncSide.toLocal8Bit() + "\n");
    }
    open(options());

    window->menuItem(QStringLiteral("mnuTncConnect"))->trigger();
    EXPECT_TRUE(shows("linkTNC", QStringLiteral("TNC on")));
    EXPECT_TRUE(tooltip("linkTNC", QStringLiteral("Over-long TNC lines dropped: 0")));
    const std::string overlong = std::string(70 * 1024, 'x') + "\r\n";
    std::size_t sent = 0;
    // The terminal's buffer holds less than the 71682 bytes to send, so they go in pieces. A full
    // buffer makes `write` return -1, which counts as nothing sent, and the next try continues at
    // `sent` once the window has read some.
    ASSERT_TRUE(waitFor(
        [&] {
            const ssize_t written = ::write(writer, overlong.data() + sent, overlong.size() - sent);
            sent += written > 0 ? std::size_t(written) : 0;
            return sent == overlong.size();
        },
        10000));
    EXPECT_TRUE(tooltip("linkTNC", QStringLiteral("Over-long TNC lines dropped: 1")));

    // Ending socat removes both terminals, so the device goes away under an open connection
    // without a click in the window.
    stopPeer(socat);
    EXPECT_TRUE(shows("linkTNC", QStringLiteral("TNC lost")));
    // As with AGWPE, a click on a lost link switches it off and does not connect again.
    window->menuItem(QStringLiteral("mnuTncConnect"))->trigger();
    EXPECT_TRUE(shows("linkTNC", QStringLiteral("TNC off")))
        << visibleMessages(*window).join('\n').toStdString();
}

// At the width the window starts with, a link that is on leaves the others' words out, so
// that its messages have room; the words shown keep their whole text, and a message longer
// than its room ends in "…" with the whole message in the bar's tooltip.
TEST_F(StatusSummaryFixture, AtTheStartUpWidthTheWordsStayWholeAndALongMessageIsElided)
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, which then goes into the settings below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    {
        QFile file(folder.filePath(QStringLiteral("Harlune.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[aprsis]\nhost=127.0.0.1\nport=" + QByteArray::number(server.serverPort()) +
                   "\ncallsign=N0CALL-10\nfilter=r/49/-72/50\n");
    }
    open(options());
    const int startWidth = window->width();
    auto* bar = qobject_cast<ElidingStatusBar*>(window->statusBar());
    ASSERT_NE(bar, nullptr);
    // The text is measured once, before the wait, so it must not change meanwhile. The label is
    // used without a null check: the names passed in have to exist.
    const auto whole = [&](const char* name) {
        QLabel* word = label(name);
        const int textWidth = word->fontMetrics().horizontalAdvance(word->text());
        // The bar lays its widgets out again after a text changed.
        return QTest::qWaitFor([&] { return word->isVisible() && word->width() >= textWidth; },
                               3000);
    };
    // Every link is off: every word shows whole.
    for (const char* name : {"stationCount", "packetRate", "linkAGWPE", "linkTNC", "linkKISS TCP",
                             "linkKISS serial", "linkAPRS-IS"})
        EXPECT_TRUE(whole(name)) << name;

    window->menuItem(QStringLiteral("mnuAprsIs"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
    QTcpSocket* peer = server.nextPendingConnection();
    // Waits for the client's first whole line, so that the answer comes after the login as from a
    // real server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->canReadLine(); }, 5000));
    peer->write("# Invalid login: software name and version are not separated by a space\r\n");
    peer->flush();
    // Qt sends what is still waiting to be written before it closes, so the client gets the line
    // first and then the end of the connection.
    peer->disconnectFromHost();
    const QString closed =
        QStringLiteral("APRS-IS: the server said \"# Invalid login: software name and version are "
                       "not separated by a space\" and closed the connection (127.0.0.1:%1); "
                       "trying again in 1 s")
            .arg(server.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->currentMessage() == closed; }, 5000))
        << bar->currentMessage().toStdString();
    EXPECT_TRUE(shows("linkAPRS-IS", QStringLiteral("APRS-IS lost")));
    // The long message must not push the window wider; the checks below rely on the width from the
    // start.
    EXPECT_EQ(window->width(), startWidth);

    // The four links that are off give way although APRS-IS is lost and not on: any state but off
    // is enough.
    for (const char* name : {"linkAGWPE", "linkTNC", "linkKISS TCP", "linkKISS serial"})
        EXPECT_TRUE(QTest::qWaitFor([&] { return !label(name)->isVisible(); }, 3000)) << name;
    for (const char* name : {"stationCount", "packetRate", "linkAPRS-IS"})
        EXPECT_TRUE(whole(name)) << name;
    // Most of the bar is the message's room; this message is still longer, and what the
    // server said shows before the cut.
    EXPECT_GE(bar->messageRect().width(), startWidth / 2);
    EXPECT_TRUE(bar->shownMessage().endsWith(QChar(0x2026))) << bar->shownMessage().toStdString();
    // Without its last character, the ellipsis, the shown text has to be an exact beginning of the
    // full message.
    EXPECT_TRUE(closed.startsWith(bar->shownMessage().chopped(1)));
    EXPECT_TRUE(bar->shownMessage().startsWith(
        QStringLiteral("APRS-IS: the server said \"# Invalid login: software name")))
        << bar->shownMessage().toStdString();
    EXPECT_EQ(bar->toolTip(), closed);
    // The width is measured with the ellipsis included, so the cut has to leave room for it.
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->shownMessage()),
              bar->messageRect().width());

    // With the last link off again, the bar returns to its first state and the hidden words come
    // back.
    window->menuItem(QStringLiteral("mnuAprsIs"))->trigger();
    EXPECT_TRUE(shows("linkAPRS-IS", QStringLiteral("APRS-IS off")));
    for (const char* name : {"linkAGWPE", "linkTNC", "linkKISS TCP", "linkKISS serial"})
        EXPECT_TRUE(QTest::qWaitFor([&] { return label(name)->isVisible(); }, 3000)) << name;
}
