// The publication of the bridge's waypoints: coalesced writes, replaced stations that never
// vanish from the file, nothing lost at the end, and a file that cannot be written.

#include "WaypointPublisher.h"
#include "support/PosixPeers.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

Waypoint station(const std::string& name, double latitude, double longitude = 13.25)
{
    return {0, name, latitude, longitude, 100, "desc of " + name, 1071239405};
}

std::set<std::string> names(const std::string& document)
{
    std::set<std::string> found;
    for (auto at = document.find("<name>"); at != std::string::npos;
         at = document.find("<name>", at + 1))
        found.insert(document.substr(at + 6, document.find("</name>", at) - at - 6));
    return found;
}

// The upload of one station as the program makes it: delete by name, create anew.
int upload(WaypointPublisher& publisher, const Waypoint& waypoint)
{
    publisher.remove(waypoint.name);
    return publisher.create(waypoint);
}

TEST(WaypointPublisherTest, ABurstIsWrittenAtMostOncePerIntervalAndEndsInTheLastState)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/waypoints.gpx";
    constexpr auto interval = 100ms;
    WaypointPublisher publisher(path, interval);

    const auto start = std::chrono::steady_clock::now();
    int uploads = 0;
    while (std::chrono::steady_clock::now() - start < 700ms) {
        const std::string name = "N" + std::to_string(uploads % 300);
        upload(publisher, station(name, 50 + (uploads % 1000) * 0.001));
        if (uploads % 7 == 0)
            publisher.remove("N" + std::to_string((uploads * 13) % 300));
        ++uploads;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::uint64_t written = publisher.publications();
    EXPECT_GT(uploads, 1000);
    EXPECT_GE(written, 1u);
    EXPECT_LE(written, static_cast<std::uint64_t>(elapsed / interval) + 1) << uploads << " uploads";

    // Once the changes settle, the file holds exactly what is in memory.
    const std::string expected = gpxDocument(publisher.waypoints());
    EXPECT_TRUE(eventually([&] { return readFile(path) == expected; })) << readFile(path);
}

// The disk is spared a large file: the interval stretches in proportion to its size, so a
// burst writes it less often, and the last change still reaches it within the stretched
// interval. Here a slow rate stands for a file of many megabytes.
TEST(WaypointPublisherTest, ALargeFileIsWrittenLessOftenAndStillBroughtUpToDate)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/waypoints.gpx";
    constexpr auto interval = 20ms;
    constexpr std::uint64_t bytesPerSecond = 10000;
    WaypointPublisher publisher(path, interval, bytesPerSecond);
    for (int i = 0; i < 40; ++i)
        publisher.create(station("S" + std::to_string(i), 40 + i * 0.1));
    // The file is renamed into place a moment before the publisher notes its size: the
    // interval follows the file of all 40 waypoints once both are done.
    std::size_t size = 0;
    WaypointPublisher::Clock::duration stretched{};
    ASSERT_TRUE(eventually([&] {
        const std::string document = readFile(path);
        size = document.size();
        stretched = publisher.currentInterval();
        return names(document).size() == 40 &&
               std::fabs(std::chrono::duration<double>(stretched).count() -
                         double(size) / bytesPerSecond) < 0.001;
    })) << size
        << " bytes, interval " << std::chrono::duration<double>(stretched).count() << " s";
    ASSERT_GT(stretched, 10 * interval) << size << " bytes";

    const std::uint64_t before = publisher.publications();
    const auto start = std::chrono::steady_clock::now();
    int round = 0;
    while (std::chrono::steady_clock::now() - start < 3 * stretched) {
        upload(publisher, station("S" + std::to_string(round % 40), 40 + round * 1e-4));
        ++round;
        std::this_thread::sleep_for(2ms);
    }
    const auto burst = std::chrono::steady_clock::now() - start;
    const Waypoint last = station("LAST", 45);
    upload(publisher, last);
    const auto changed = std::chrono::steady_clock::now();
    const std::uint64_t written = publisher.publications() - before;
    EXPECT_LE(written, static_cast<std::uint64_t>(burst / stretched) + 1);
    EXPECT_GE(written, 1u);
    ASSERT_TRUE(eventually([&] { return names(readFile(path)).count("LAST") == 1; }));
    // Within the stretched interval of the last write, and a margin for a busy machine.
    EXPECT_LE(std::chrono::steady_clock::now() - changed, stretched + 500ms);
}

TEST(WaypointPublisherTest, AReplacedStationIsNeverMissingFromTheFile)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/waypoints.gpx";
    WaypointPublisher publisher(path, 2ms);
    std::set<std::string> known;
    for (int i = 0; i < 40; ++i) {
        known.insert("K" + std::to_string(i));
        publisher.create(station("K" + std::to_string(i), 40 + i));
    }
    ASSERT_TRUE(eventually([&] { return names(readFile(path)) == known; }));

    std::atomic<bool> done = false;
    std::atomic<int> reads = 0;
    std::atomic<int> incomplete = 0;
    std::string firstMissing;
    std::thread reader([&] {
        while (!done) {
            const std::string document = readFile(path);
            ++reads;
            if (document.size() < 7 || document.compare(document.size() - 7, 7, "</gpx>\n") != 0) {
                ++incomplete;
                continue;
            }
            const std::set<std::string> seen = names(document);
            for (const std::string& name : known)
                if (!seen.count(name) && firstMissing.empty())
                    firstMissing = name;
        }
    });
    // Uploads go on until the file has been rewritten many times under the reader.
    const std::uint64_t before = publisher.publications();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (int round = 0;
         publisher.publications() < before + 50 && std::chrono::steady_clock::now() < deadline;
         ++round) {
        const int i = round % 40;
        upload(publisher, station("K" + std::to_string(i), 40 + i + (round % 1000) * 1e-5));
    }
    const int readsSoFar = reads;
    EXPECT_TRUE(eventually([&] { return reads > readsSoFar + 2; }));
    done = true;
    reader.join();
    EXPECT_GE(publisher.publications(), before + 50)
        << "the file was rewritten while the uploads ran";
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(incomplete.load(), 0);
    EXPECT_EQ(firstMissing, "") << "a reader found the station absent";
}

TEST(WaypointPublisherTest, ADeletionAloneIsPublishedWithoutAnotherCall)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/waypoints.gpx";
    WaypointPublisher publisher(path, 50ms);
    publisher.create(station("STAYS", 1));
    publisher.create(station("GOES", 2));
    ASSERT_TRUE(eventually([&] {
        return names(readFile(path)) == std::set<std::string>{"STAYS", "GOES"};
    }));
    EXPECT_EQ(publisher.remove("goes"), 0);
    EXPECT_TRUE(
        eventually([&] { return names(readFile(path)) == std::set<std::string>{"STAYS"}; }));
    EXPECT_EQ(readFile(path), gpxDocument(publisher.waypoints()));
}

TEST(WaypointPublisherTest, ADeletionIsHeldUntilTheNextChangeShowsItWasNoReplacement)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/waypoints.gpx";
    WaypointPublisher publisher(path, 10ms);
    publisher.create(station("GOES", 1));
    ASSERT_TRUE(eventually([&] { return names(readFile(path)) == std::set<std::string>{"GOES"}; }));
    // A change, then a deletion that might be the first half of a replacement: the next
    // write shows the change and still the deleted waypoint.
    publisher.create(station("FIRST", 2));
    publisher.remove("GOES");
    ASSERT_TRUE(eventually([&] { return names(readFile(path)).count("FIRST") == 1; }));
    EXPECT_EQ(names(readFile(path)), (std::set<std::string>{"FIRST", "GOES"}));
    // A change of another waypoint shows it was no replacement: gone at the next write.
    publisher.create(station("SECOND", 3));
    EXPECT_TRUE(eventually([&] {
        return names(readFile(path)) == std::set<std::string>{"FIRST", "SECOND"};
    }));
}

TEST(WaypointPublisherTest, EverythingPendingIsWrittenAtTheEnd)
{
    TemporaryFolder folder;
    const std::string path = folder.path() + "/waypoints.gpx";
    std::vector<Waypoint> last;
    {
        // An interval far longer than the test: only the first change and the end write.
        WaypointPublisher publisher(path, 1h);
        for (int i = 0; i < 1000; ++i)
            upload(publisher, station("P" + std::to_string(i), -60 + i * 0.1));
        for (int i = 0; i < 1000; i += 10)
            publisher.remove("P" + std::to_string(i));
        upload(publisher, station("P1", 10));
        last = publisher.waypoints();
        EXPECT_LE(publisher.publications(), 1u);
    }
    ASSERT_EQ(last.size(), 900u);
    EXPECT_EQ(readFile(path), gpxDocument(last));
}

TEST(WaypointPublisherTest, AFileThatCannotBeWrittenKeepsTheWaypointsAndIsBroughtUpToDate)
{
    TemporaryFolder folder;
    const std::string data = folder.path() + "/data";
    const std::string path = data + "/waypoints.gpx";
    WaypointPublisher publisher(path, 20ms);
    const int first = publisher.create(station("K1KEPT", 1));
    ASSERT_GT(first, 0);
    ASSERT_TRUE(
        eventually([&] { return names(readFile(path)) == std::set<std::string>{"K1KEPT"}; }));
    const std::string before = readFile(path);

    // The data folder becomes a plain file: nothing can be created in it, not even by root.
    ASSERT_EQ(std::rename(data.c_str(), (data + ".away").c_str()), 0);
    writeFile(data, "");
    publisher.create(station("K2LATE", 2));
    ASSERT_TRUE(eventually([&] { return publisher.failing(); }));
    // While the failure lasts, numbers come back negated: kept, not published.
    const int late = upload(publisher, station("K2LATE", 2.5));
    EXPECT_LT(late, 0);
    EXPECT_NE(late, -first);
    EXPECT_EQ(publisher.remove("K1KEPT"), -1);
    EXPECT_EQ(publisher.remove("NOSUCHNAME"), 0) << "no change";

    ASSERT_EQ(std::remove(data.c_str()), 0);
    ASSERT_EQ(std::rename((data + ".away").c_str(), data.c_str()), 0);
    EXPECT_EQ(readFile(path), before);
    // The next attempt brings the file up to date without another call.
    EXPECT_TRUE(eventually([&] { return !publisher.failing(); }));
    EXPECT_TRUE(
        eventually([&] { return names(readFile(path)) == std::set<std::string>{"K2LATE"}; }));
    EXPECT_GT(publisher.create(station("K3NEXT", 3)), 0);
}

}  // namespace
