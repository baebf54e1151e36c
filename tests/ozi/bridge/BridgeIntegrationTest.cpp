// The bridge library as the program loads it (through OziApi, by path), against real peers:
// gpsbabel reads the GPX file it publishes, a TCP client and gpsd read its NMEA server.
// Tests that need a bridge of their own (other settings, unloading) load a copy of the
// library from a folder of their own: a copy is a separate instance with its own state.

#include "base/LocaleTexts.h"
#include "intake/StationTable.h"
#include "ozi/ConnectionCheck.h"
#include "ozi/OziApi.h"
#include "ozi/OziUpload.h"
#include "support/NmeaChecksum.h"
#include "support/PosixPeers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Writes the bridge's settings below `folder`, publishing into `folder`/data; returns the
// folder for XDG_CONFIG_HOME, where the library looks at its first call.
std::string writeBridgeSettings(const std::string& folder, std::uint16_t port,
                                int publishIntervalMs)
{
    writeFile(folder + "/config/Harlune/Harlune.conf",
              "[serial]\nport=1\n[bridge]\nfolder=" + folder +
                  "/data\nport=" + std::to_string(port) +
                  "\npublish_interval_ms=" + std::to_string(publishIntervalMs) + "\n");
    return folder + "/config";
}

// One bridge per test process: the library reads its settings once, at its first call. It
// publishes every 20 ms, so that the tests see the file soon.
struct BridgeSession {
    BridgeSession() : port(freeLoopbackPort()), table(locale, 0)
    {
        setenv("XDG_CONFIG_HOME", writeBridgeSettings(folder.path(), port, 20).c_str(), 1);
        api = std::make_unique<OziApi>(VISTREL_BRIDGE_LIBRARY);
    }
    std::string gpxPath() const { return folder.path() + "/data/waypoints.gpx"; }
    bool published(const std::string& text) const
    {
        return readFile(gpxPath()).find(text) != std::string::npos;
    }

    int upload(const std::string& name, double latitude, double longitude, double altitudeFeet,
               bool track, double dateSerialUtc = 37967.6042245370)
    {
        table.UpdateStation(name, 0, latitude, longitude, altitudeFeet, 12, 270, "desc of " + name,
                            "AGWPE", name + ">APRS:!", 65535, dateSerialUtc, 0, &dateSerialUtc);
        const int row = table.FindStationRow(name);
        table.setCell(row, StationColumn::Track, track ? "1" : "0");
        OziPlotStation(table, *api, true, row);
        return row;
    }

    TemporaryFolder folder;
    std::uint16_t port;
    EnglishUsLocaleTexts locale;
    StationTable table;
    std::unique_ptr<OziApi> api;
};

BridgeSession& session()
{
    static BridgeSession instance;
    return instance;
}

// The whole text as a number ("." whatever the locale), NaN when it is none.
double numberIn(const std::string& text)
{
    double value = NAN;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : NAN;
}

// The number after "key": in a JSON line, NaN when absent.
double jsonNumber(const std::string& line, const std::string& key)
{
    const auto at = line.find("\"" + key + "\":");
    if (at == std::string::npos)
        return NAN;
    const char* begin = line.data() + at + key.size() + 3;
    double value = NAN;
    std::from_chars(begin, line.data() + line.size(), value);
    return value;
}

TEST(BridgeIntegrationTest, ExportsExactlyTheSixFunctions)
{
    ChildProcess nm({"nm", "-D", "--defined-only", VISTREL_BRIDGE_LIBRARY});
    std::set<std::string> exported;
    std::string line;
    while (nm.readLine(line, 10s))
        exported.insert(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(nm.wait(), 0);
    const std::set<std::string> expected{"oziCreateWP",      "oziDeleteWpByName",
                                         "oziGetApiVersion", "oziGetOziVersion",
                                         "oziSendMMstring",  "oziStartMMapi"};
    EXPECT_EQ(exported, expected);
}

TEST(BridgeIntegrationTest, ConnectionCheckConnects)
{
    OziApi& api = *session().api;
    ASSERT_TRUE(api.available());
    ConnectionCheck check(api);
    std::string status;
    check.setStatus = [&](const std::string& text) { status = text; };
    ASSERT_TRUE(check.mnuOzi_Click());
    while (check.advance()) {
    }
    EXPECT_TRUE(check.OziExplorerRunning());
    EXPECT_EQ(status, "OziExplorer is Running.");
}

TEST(BridgeIntegrationTest, GpsbabelReadsThePublishedWaypoints)
{
    BridgeSession& s = session();
    EXPECT_EQ(s.upload("N0CALL-9", 51.5, -0.25, 1250, false), 1);
    EXPECT_EQ(s.upload("<A&B> \"quoted\", comma", -33.8688, 151.2093, 0, false), 2);
    EXPECT_EQ(s.upload("FILTER-1", 10, 20, 500, false), 3);
    // The same station again, moved: its waypoint is replaced, not added.
    s.upload("n0call-9", 52.25, 13.5, 100, false);
    EXPECT_EQ(s.table.cell(1, StationColumn::OziExplorerId), "1");
    EXPECT_EQ(s.table.cell(2, StationColumn::OziExplorerId), "2");
    EXPECT_EQ(s.table.cell(3, StationColumn::OziExplorerId), "3");
    ASSERT_TRUE(eventually(
        [&] { return s.published("<name>n0call-9</name>") && s.published("FILTER-1"); }));

    ChildProcess gpsbabel({"gpsbabel", "-i", "gpx", "-f", s.gpxPath(), "-o", "unicsv", "-F", "-"},
                          s.folder.path() + "/gpsbabel.log");
    const std::string csv = gpsbabel.readAll(20s);
    ASSERT_EQ(gpsbabel.wait(), 0) << readFile(s.folder.path() + "/gpsbabel.log");

    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);)
        rows.push_back(csvFields(line));
    ASSERT_EQ(rows.size(), 4u) << csv;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"No", "Latitude", "Longitude", "Name", "Altitude",
                                                 "Description", "Date", "Time"}));
    EXPECT_EQ(rows[1][1], "52.250000");
    EXPECT_EQ(rows[1][2], "13.500000");
    EXPECT_EQ(rows[1][3], "n0call-9");
    EXPECT_EQ(rows[1][4], "30.5");
    EXPECT_EQ(rows[1][5], "desc of n0call-9");
    EXPECT_EQ(rows[2][1], "-33.868800");
    EXPECT_EQ(rows[2][2], "151.209300");
    EXPECT_EQ(rows[2][3], "<A&B> \"quoted\", comma");
    EXPECT_EQ(rows[2][4], "0.0");
    EXPECT_EQ(rows[3][3], "FILTER-1");
    EXPECT_EQ(rows[3][4], "");  // the map program's "no altitude"

    // Deleting by name republishes without it, with no further call.
    s.api->oziDeleteWpByName("filter-1");
    EXPECT_TRUE(eventually([&] { return !s.published("FILTER-1"); }));
}

TEST(BridgeIntegrationTest, GpsbabelReadsTinyAndExtremeNumbersBack)
{
    BridgeSession& s = session();
    struct Case {
        const char* name;
        double latitude, longitude, altitudeMetres;
    };
    const Case cases[] = {
        {"TINY", 0.0005, -0.0001, 0.5},
        {"CORNER-NW", 89.9999999, -179.9999999, 100000},
        {"CORNER-SE", -89.9999999, 179.9999999, -420},
    };
    for (const Case& c : cases)
        s.upload(c.name, c.latitude, c.longitude, c.altitudeMetres / 0.3048, false);
    ASSERT_TRUE(eventually([&] { return s.published("CORNER-SE"); }));
    const std::string gpx = readFile(s.gpxPath());
    EXPECT_NE(gpx.find("<wpt lat=\"0.0005\" lon=\"-0.0001\">"), std::string::npos) << gpx;
    EXPECT_NE(gpx.find("<ele>100000</ele>"), std::string::npos) << gpx;

    ChildProcess gpsbabel({"gpsbabel", "-i", "gpx", "-f", s.gpxPath(), "-o", "unicsv", "-F", "-"},
                          s.folder.path() + "/gpsbabel.log");
    const std::string csv = gpsbabel.readAll(20s);
    ASSERT_EQ(gpsbabel.wait(), 0) << readFile(s.folder.path() + "/gpsbabel.log");
    std::istringstream in(csv);
    int found = 0;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> fields = csvFields(line);
        for (const Case& c : cases) {
            if (fields.size() < 5 || fields[3] != c.name)
                continue;
            ++found;
            EXPECT_NEAR(numberIn(fields[1]), c.latitude, 1e-6) << line;
            EXPECT_NEAR(numberIn(fields[2]), c.longitude, 1e-6) << line;
            EXPECT_NEAR(numberIn(fields[4]), c.altitudeMetres, 0.01) << line;
        }
    }
    EXPECT_EQ(found, 3) << csv;
}

TEST(BridgeIntegrationTest, TcpClientReceivesTheTrackedStationsSentences)
{
    BridgeSession& s = session();
    // Before the moving map is started there is no server and nothing is queued.
    EXPECT_NE(s.api->oziSendMMstring("$GPGGA,1"), 0);
    ASSERT_EQ(s.api->oziStartMMapi(), 0);
    EXPECT_EQ(s.api->oziStartMMapi(), 0);
    LoopbackClient client(s.port);
    ASSERT_TRUE(client.connected());

    s.upload("UNTRACKED", 1, 2, 3, false);
    s.upload("N0CALL", 51.5, -0.25, 1250, true);

    const std::string rmc = onTheWire("$GPRMC,143005.000,A,5130.000,N,00015.000,W,12,270,121203,,");
    const std::string gga =
        onTheWire("$GPGGA,000000.000,5130.000,N,00015.000,W,1,04,24.4,00381.00,M,,,,0000");
    EXPECT_EQ(rmc, "$GPRMC,143005.000,A,5130.000,N,00015.000,W,12,270,121203,,*24\r\n");
    const std::string expected = rmc + rmc + gga + gga;
    EXPECT_EQ(client.read(expected.size() + 1, 1s), expected);
}

TEST(BridgeIntegrationTest, GpsdReportsTheTrackedStation)
{
    BridgeSession& s = session();
    ASSERT_EQ(s.api->oziStartMMapi(), 0);
    const std::uint16_t gpsdPort = freeLoopbackPort();
    const std::string log = s.folder.path() + "/gpsd.log";
    ChildProcess gpsd({"gpsd", "-N", "-n", "-S", std::to_string(gpsdPort), "-F",
                       s.folder.path() + "/gpsd.sock", "tcp://127.0.0.1:" + std::to_string(s.port)},
                      log);
    // Moving map sentences of now, so that gpsd takes them as a current fix.
    const double nowUtc = static_cast<double>(std::time(nullptr)) / 86400 + 25569;

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!canConnect(gpsdPort) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(canConnect(gpsdPort)) << readFile(log);

    ChildProcess gpspipe({"gpspipe", "-w", "127.0.0.1:" + std::to_string(gpsdPort)});
    double latitude = NAN;
    double longitude = NAN;
    std::string seen;
    while (std::isnan(latitude) && std::chrono::steady_clock::now() < deadline) {
        s.upload("DL1ABC-9", 48.1173, 11.5167, 1788, true, nowUtc);
        std::string line;
        while (gpspipe.readLine(line, 200ms)) {
            seen += line + '\n';
            if (line.find("\"class\":\"TPV\"") != std::string::npos &&
                !std::isnan(jsonNumber(line, "lat"))) {
                latitude = jsonNumber(line, "lat");
                longitude = jsonNumber(line, "lon");
                break;
            }
        }
    }
    ASSERT_FALSE(std::isnan(latitude)) << seen << readFile(log);
    // ddmm.mmm carries a thousandth of a minute: within 1e-5 degrees.
    EXPECT_NEAR(latitude, 48.1173, 1e-5);
    EXPECT_NEAR(longitude, 11.5167, 1e-5);
}

}  // namespace

TEST(BridgeIntegrationTest, WaypointsThatCannotBeWrittenAreKeptAndPublishedWhenTheFileCanBeWritten)
{
    BridgeSession& s = session();
    s.upload("K1KEPT", 51.5, -0.25, 100, false);
    const int kept =
        std::stoi(s.table.cell(s.table.FindStationRow("K1KEPT"), StationColumn::OziExplorerId));
    ASSERT_GT(kept, 0);
    ASSERT_TRUE(eventually([&] { return s.published("<name>K1KEPT</name>"); }));
    const std::string before = readFile(s.gpxPath());

    // The data folder becomes a plain file: nothing can be created in it, not even by root.
    const std::string data = s.folder.path() + "/data";
    ASSERT_EQ(std::rename(data.c_str(), (data + ".away").c_str()), 0);
    writeFile(data, "");
    // The failure shows at the next write, one interval later: from then on the numbers come
    // back negated, kept but not published.
    int row = 0;
    ASSERT_TRUE(eventually([&] {
        row = s.upload("K2LATE", 52.5, 13.25, 100, false);
        return s.table.cell(row, StationColumn::OziExplorerId).front() == '-';
    }));
    EXPECT_NE(std::stoi(s.table.cell(row, StationColumn::OziExplorerId)), -kept);
    EXPECT_EQ(s.api->oziDeleteWpByName("K1KEPT"), -1);
    EXPECT_EQ(s.api->oziDeleteWpByName("NOSUCHNAME"), 0) << "no change";

    ASSERT_EQ(std::remove(data.c_str()), 0);
    ASSERT_EQ(std::rename((data + ".away").c_str(), data.c_str()), 0);
    EXPECT_EQ(readFile(s.gpxPath()), before);
    // The next attempts bring the file up to date by themselves, the deletion kept meanwhile too.
    EXPECT_TRUE(eventually(
        [&] { return s.published("<name>K2LATE</name>") && !s.published("<name>K1KEPT</name>"); }));
    // The failure has ended with that write: numbers come back as given (the flag may trail
    // the rename by a moment).
    EXPECT_TRUE(eventually([&] {
        const int row = s.upload("K3NEXT", 40, -70, 100, false);
        return std::stoi(s.table.cell(row, StationColumn::OziExplorerId)) > 0;
    }));
}

namespace {

// A bridge of its own: a copy of the library in a folder of its own, with its own settings.
struct BridgeCopy {
    BridgeCopy(std::uint16_t port, int publishIntervalMs)
    {
        library = folder.path() + "/liboziapi.so";
        std::filesystem::copy_file(VISTREL_BRIDGE_LIBRARY, library);
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        const std::string restore = previous != nullptr ? previous : "";
        setenv("XDG_CONFIG_HOME",
               writeBridgeSettings(folder.path(), port, publishIntervalMs).c_str(), 1);
        api = std::make_unique<OziApi>(library);
        // The first call reads the settings.
        std::string text;
        int length = 0;
        api->oziGetApiVersion(text, length);
        setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    }
    std::string gpxPath() const { return folder.path() + "/data/waypoints.gpx"; }
    int create(const std::string& name, double latitude)
    {
        return api->oziCreateWP(name, -1, latitude, 13.25, 100, -1.0, -1, -1, -1, -1, 65535, -1,
                                "d", -1, -1, -1);
    }

    TemporaryFolder folder;
    std::string library;
    std::unique_ptr<OziApi> api;
};

std::size_t waypointCount(const std::string& document)
{
    std::size_t count = 0;
    for (auto at = document.find("<wpt "); at != std::string::npos;
         at = document.find("<wpt ", at + 1))
        ++count;
    return count;
}

}  // namespace

TEST(BridgeIntegrationTest, NothingPendingIsLostWhenTheLibraryIsUnloaded)
{
    // An interval far longer than the test: only the first change and the unloading write.
    BridgeCopy bridge(freeLoopbackPort(), 3600000);
    for (int i = 0; i < 500; ++i) {
        const std::string name = "U" + std::to_string(i);
        bridge.api->oziDeleteWpByName(name);
        ASSERT_EQ(bridge.create(name, i * 0.1), i + 1);
    }
    bridge.api->oziDeleteWpByName("U7");
    // What the first change wrote, at the latest: the held deletion of U7 is not in it.
    const std::string before = readFile(bridge.gpxPath());
    bridge.api.reset();
    const std::string document = readFile(bridge.gpxPath());
    EXPECT_NE(document, before);
    EXPECT_EQ(waypointCount(document), 499u);
    EXPECT_NE(document.find("<name>U499</name>"), std::string::npos);
    EXPECT_EQ(document.find("<name>U7</name>"), std::string::npos);
}

TEST(BridgeIntegrationTest, NothingPendingIsLostWhenTheProcessEnds)
{
    TemporaryFolder folder;
    const std::string configHome = writeBridgeSettings(folder.path(), freeLoopbackPort(), 3600000);
    ChildProcess probe({VISTREL_BRIDGE_EXIT_PROBE, VISTREL_BRIDGE_LIBRARY, "300", configHome});
    EXPECT_EQ(probe.wait(), 0);
    const std::string document = readFile(folder.path() + "/data/waypoints.gpx");
    EXPECT_EQ(waypointCount(document), 300u);
    EXPECT_NE(document.find("<name>E299</name>"), std::string::npos);
}

TEST(BridgeIntegrationTest, AMovingMapPortTakenByAnotherProgramIsReportedByItsNumber)
{
    LoopbackListener other;
    ASSERT_NE(other.port(), 0);
    BridgeCopy bridge(other.port(), 1000);
    EXPECT_EQ(bridge.api->oziStartMMapi(), -static_cast<int>(other.port()));
    EXPECT_NE(bridge.api->oziSendMMstring("$GPGGA,1"), 0);
    // Once the other program lets go, the next start listens.
    other.close();
    EXPECT_EQ(bridge.api->oziStartMMapi(), 0);
    EXPECT_TRUE(canConnect(other.port()));
}
