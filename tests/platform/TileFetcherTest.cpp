#include "platform/TileFetcher.h"

#include "support/TestPeers.h"
#include "support/TileServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Zoom, column and row, in the order of the path: this key is asked for as /10/550/335.png.
constexpr webMercator::TileKey berlin{10, 550, 335};
constexpr webMercator::TileKey greenwich{12, 2047, 1362};

struct TileFetcherFixture : testing::Test {
    TileServer server;
    QTemporaryDir cache;

    // Makes a new fetcher on the fixture's server and cache folder; calling it again gives one
    // that shares only those two with the first. With the default back-off of a minute no failed
    // tile is retried within a short test.
    std::unique_ptr<TileFetcher> fetcher(bool online = true, int retryMs = 60 * 1000)
    {
        TileFetcher::Options options;
        options.urlTemplate = server.urlTemplate();
        options.cacheFolder = cache.path();
        options.cacheBytes = 10 * 1024 * 1024;
        options.userAgent = "Vistrel/1.2.3 (APRS station map)";
        options.retryMs = retryMs;
        auto made = std::make_unique<TileFetcher>(options);
        // Set before the fetcher is handed out, so an offline one has not had a chance to send
        // anything when show() is first called.
        made->setOnline(online);
        return made;
    }
};

TEST_F(TileFetcherFixture, FetchesAVisibleTileNamingTheProgram)
{
    server.answer("/10/550/335.png", {200, TileServer::png(qRgb(255, 0, 255))});
    auto tiles = fetcher();
    QSignalSpy arrived(tiles.get(), &TileFetcher::tileArrived);
    tiles->show({berlin});
    ASSERT_TRUE(arrived.wait(5000));
    ASSERT_NE(tiles->tile(berlin), nullptr);
    EXPECT_EQ(tiles->tile(berlin)->pixel(100, 100), qRgb(255, 0, 255));
    ASSERT_EQ(server.requests().size(), 1);
    const TileServer::Request& request = server.requests().front();
    EXPECT_EQ(request.path, "/10/550/335.png");
    EXPECT_EQ(request.headers.value("user-agent"), "Vistrel/1.2.3 (APRS station map)");
    // Never a request that tells caches to step aside.
    EXPECT_FALSE(request.headers.contains("cache-control"));
    EXPECT_FALSE(request.headers.contains("pragma"));
    // Shown again: held, not asked for again.
    tiles->show({berlin});
    expectNothingMore(200);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(TileFetcherFixture, ASecondViewIsServedFromTheDiskCacheWhileFresh)
{
    server.answer("/10/550/335.png", {200, TileServer::png(qRgb(0, 200, 0))});
    {
        // This fetcher is gone at the end of the block, so the next one can have the tile only
        // from the folder on disk or from the server.
        auto first = fetcher();
        QSignalSpy arrived(first.get(), &TileFetcher::tileArrived);
        first->show({berlin});
        ASSERT_TRUE(arrived.wait(5000));
    }
    auto second = fetcher();
    QSignalSpy arrived(second.get(), &TileFetcher::tileArrived);
    second->show({berlin});
    // wait() counts only signals emitted while it runs, so a cached tile, too, has to arrive after
    // show() has returned.
    ASSERT_TRUE(arrived.wait(5000));
    EXPECT_EQ(second->tile(berlin)->pixel(0, 0), qRgb(0, 200, 0));
    // Still the one request of the first fetcher, which proves that the second took its picture
    // from the cache.
    EXPECT_EQ(server.requests().size(), 1);

    // Offline, the cache still answers, and nothing at all is sent.
    auto offline = fetcher(false);
    QSignalSpy offlineArrived(offline.get(), &TileFetcher::tileArrived);
    offline->show({berlin});
    ASSERT_TRUE(offlineArrived.wait(5000));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(TileFetcherFixture, OfflineSendsNoRequestAtAll)
{
    // The server could deliver this tile, so its absence at the end is due to being offline and
    // not to a 404.
    server.answer("/12/2047/1362.png", {200, TileServer::png(qRgb(0, 0, 255))});
    auto tiles = fetcher(false);
    QSignalSpy arrived(tiles.get(), &TileFetcher::tileArrived);
    QSignalSpy unavailable(tiles.get(), &TileFetcher::tilesUnavailable);
    tiles->show({greenwich, berlin});
    QTRY_COMPARE_WITH_TIMEOUT(tiles->pendingCount(), 0, 5000);
    expectNothingMore(200);
    // Connections are counted besides requests, because a connection opened without sending
    // anything would also break the rule.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(arrived.count(), 0);
    // A tile missing from the cache while offline is no fault to report.
    EXPECT_EQ(unavailable.count(), 0);
    EXPECT_EQ(tiles->tile(greenwich), nullptr);
}

TEST_F(TileFetcherFixture, FailuresAreReportedOnceAndNotRetried)
{
    // Status 200 with a body that is no image: success by status alone must not count as a tile.
    server.answer("/10/550/335.png", {200, "<html>this is no picture</html>", "text/html"});
    auto tiles = fetcher();
    QSignalSpy unavailable(tiles.get(), &TileFetcher::tilesUnavailable);
    tiles->show({berlin, greenwich});  // a body that is no image, and a 404
    QTRY_COMPARE_WITH_TIMEOUT(tiles->pendingCount(), 0, 5000);
    // Two tiles failed, but the outage is reported once.
    EXPECT_EQ(unavailable.count(), 1);
    EXPECT_EQ(tiles->tile(berlin), nullptr);
    EXPECT_EQ(tiles->tile(greenwich), nullptr);
    // Kept for comparison: showing the same tiles again within their back-off must leave both this
    // count and the number of reports unchanged.
    const int asked = int(server.requests().size());
    EXPECT_EQ(asked, 2);
    tiles->show({berlin, greenwich});
    expectNothingMore(200);
    EXPECT_EQ(server.requests().size(), asked);
    EXPECT_EQ(unavailable.count(), 1);
}

// A failed tile waits out its back-off (a minute unless told otherwise), then is asked for
// again by itself; each failure of it doubles the wait, an arrival starts it over, and the
// outage is reported once.
TEST_F(TileFetcherFixture, AFailedTileIsAskedForAgainAfterAGrowingBackOff)
{
    {
        auto standard = fetcher();
        standard->show({berlin});
        QTRY_COMPARE_WITH_TIMEOUT(standard->pendingCount(), 0, 5000);
        // The wait began at 60000 ms when the tile failed, so up to a second may pass before this
        // check.
        EXPECT_GE(standard->retryIn(berlin), 59 * 1000);
        // -1 means that no retry is scheduled; this tile was never asked for.
        EXPECT_EQ(standard->retryIn(greenwich), -1);
    }
    // The block above has already made requests to the same server, so the counts below are
    // relative to this one.
    const int before = int(server.requests().size());

    auto tiles = fetcher(true, 150);
    QSignalSpy unavailable(tiles.get(), &TileFetcher::tilesUnavailable);
    QSignalSpy arrived(tiles.get(), &TileFetcher::tileArrived);
    tiles->show({berlin});
    QTRY_COMPARE_WITH_TIMEOUT(int(server.requests().size()), before + 1, 5000);
    // The request reaches the server before its failure is back at the fetcher; only when nothing
    // is pending has the back-off been set.
    QTRY_COMPARE_WITH_TIMEOUT(tiles->pendingCount(), 0, 5000);
    const qint64 first = tiles->retryIn(berlin);
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 150);
    // Asked again after the back-off, with nothing shown anew; failing again doubles it.
    QTRY_COMPARE_WITH_TIMEOUT(int(server.requests().size()), before + 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(tiles->pendingCount(), 0, 5000);
    // The doubled wait is 2 * 150 = 300 ms. Being above 150 tells it from an undoubled one,
    // provided the check runs within 150 ms of the failure.
    EXPECT_GT(tiles->retryIn(berlin), 150);
    EXPECT_LE(tiles->retryIn(berlin), 300);
    EXPECT_EQ(unavailable.count(), 1);

    // The server has the tile now: the next try brings it.
    server.answer("/10/550/335.png", {200, TileServer::png(qRgb(255, 0, 255))});
    // No show() is called here, so the tile can arrive only through the scheduled retry.
    ASSERT_TRUE(arrived.wait(5000));
    ASSERT_NE(tiles->tile(berlin), nullptr);
    // The arrival has cleared the tile's back-off.
    EXPECT_EQ(tiles->retryIn(berlin), -1);
    EXPECT_EQ(unavailable.count(), 1);
}

// Views shown one after another over tiles that all fail (offline, none in the cache): the
// failures kept stay within the limit, the tiles in view keep theirs and the oldest go.
TEST_F(TileFetcherFixture, FailuresAreKeptForABoundedNumberOfTiles)
{
    auto tiles = fetcher(false);
    constexpr int perView = 100;
    const int views = int(TileFetcher::failureLimit / perView) + 3;
    std::vector<webMercator::TileKey> view;
    for (int v = 0; v < views; ++v) {
        view.clear();
        for (int i = 0; i < perView; ++i)
            view.push_back({12, v, i});
        tiles->show(view);
        QTRY_COMPARE_WITH_TIMEOUT(tiles->pendingCount(), 0, 5000);
        ASSERT_LE(tiles->failureCount(), TileFetcher::failureLimit);
    }
    EXPECT_GE(tiles->failureCount(), perView);
    for (const webMercator::TileKey& key : view)
        EXPECT_NE(tiles->retryIn(key), -1);
    EXPECT_EQ(tiles->retryIn({12, 0, 0}), -1);
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(TileFetcherFixture, SwitchingOffAbortsTheRequestsInFlight)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Built by hand because fetcher() would point at the answering server. setOnline() is not
    // called either: the connection that arrives shows that a new fetcher starts online.
    TileFetcher::Options options;
    options.urlTemplate =
        QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(silent.serverPort());
    options.cacheFolder = cache.path();
    options.userAgent = "Vistrel/1.2.3";
    TileFetcher tiles(options);
    tiles.show({berlin, greenwich});
    // Makes sure that a request is really under way; without this wait the switch might find only
    // work that had not reached the network.
    ASSERT_TRUE(waitFor([&] { return silent.hasPendingConnections(); }, 5000));
    EXPECT_EQ(tiles.pendingCount(), 2);
    tiles.setOnline(false);
    // Checked without running the event loop, so the requests must be dropped inside setOnline()
    // itself.
    EXPECT_EQ(tiles.pendingCount(), 0);
}

TEST_F(TileFetcherFixture, TilesScrolledAwayAreAborted)
{
    // The server never answers this connection: the request stays open until aborted.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    TileFetcher::Options options;
    options.urlTemplate =
        QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(silent.serverPort());
    options.cacheFolder = cache.path();
    options.userAgent = "Vistrel/1.2.3";
    TileFetcher tiles(options);
    tiles.show({berlin, greenwich});
    EXPECT_EQ(tiles.pendingCount(), 2);
    ASSERT_TRUE(waitFor([&] { return silent.hasPendingConnections(); }, 5000));
    // show() replaces the whole set of wanted tiles: berlin is no longer in it and is aborted,
    // greenwich stays pending.
    tiles.show({greenwich});
    EXPECT_EQ(tiles.pendingCount(), 1);
    // An empty set is valid and leaves nothing pending.
    tiles.show({});
    EXPECT_EQ(tiles.pendingCount(), 0);
}

}  // namespace
