// The bridge library as the program loads it (through OziApi, by path), against real peers:
// gpsbabel reads the GPX file it publishes, a TCP client and gpsd read its NMEA server.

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
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// One bridge per test process: the library reads its settings once, at its first call.
struct BridgeSession {
    BridgeSession() : port(freeLoopbackPort()), table(locale, 0)
    {
        writeFile(folder.path() + "/config/Harlune/Harlune.conf",
                  "[serial]\nport=1\n[bridge]\nfolder=" + folder.path() +
                      "/data\nport=" + std::to_string(port) + "\n");
        setenv("XDG_CONFIG_HOME", (folder.path() + "/config").c_str(), 1);
        api = std::make_unique<OziApi>(VISTREL_BRIDGE_LIBRARY);
    }
    std::string gpxPath() const { return folder.path() + "/data/waypoints.gpx"; }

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

    // Deleting by name republishes without it.
    s.api->oziDeleteWpByName("filter-1");
    EXPECT_EQ(readFile(s.gpxPath()).find("FILTER-1"), std::string::npos);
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

TEST(BridgeIntegrationTest, WaypointsThatCannotBeWrittenAreKeptAndPublishedWithTheNextChange)
{
    BridgeSession& s = session();
    s.upload("K1KEPT", 51.5, -0.25, 100, false);
    const int kept =
        std::stoi(s.table.cell(s.table.FindStationRow("K1KEPT"), StationColumn::OziExplorerId));
    ASSERT_GT(kept, 0);
    const std::string before = readFile(s.gpxPath());
    ASSERT_NE(before.find("<name>K1KEPT</name>"), std::string::npos);

    // The data folder becomes a plain file: nothing can be created in it, not even by root.
    const std::string data = s.folder.path() + "/data";
    ASSERT_EQ(std::rename(data.c_str(), (data + ".away").c_str()), 0);
    writeFile(data, "");
    const int row = s.upload("K2LATE", 52.5, 13.25, 100, false);
    const std::string id = s.table.cell(row, StationColumn::OziExplorerId);
    // The number it was given, negated: kept, not published.
    EXPECT_LT(std::stoi(id), 0) << id;
    EXPECT_NE(std::stoi(id), -kept);
    EXPECT_EQ(s.api->oziDeleteWpByName("K1KEPT"), -1);
    EXPECT_EQ(s.api->oziDeleteWpByName("NOSUCHNAME"), 0) << "no change, nothing to write";

    ASSERT_EQ(std::remove(data.c_str()), 0);
    ASSERT_EQ(std::rename((data + ".away").c_str(), data.c_str()), 0);
    EXPECT_EQ(readFile(s.gpxPath()), before);
    s.upload("K3NEXT", 40, -70, 100, false);
    EXPECT_GT(
        std::stoi(s.table.cell(s.table.FindStationRow("K3NEXT"), StationColumn::OziExplorerId)), 0);
    const std::string after = readFile(s.gpxPath());
    EXPECT_NE(after.find("<name>K2LATE</name>"), std::string::npos);
    EXPECT_NE(after.find("<name>K3NEXT</name>"), std::string::npos);
    EXPECT_EQ(after.find("<name>K1KEPT</name>"), std::string::npos)
        << "its deletion was kept as well";
}
