// The program's own stand-in for the map program's API library, for systems where that map
// program does not run: the same six functions, the same argument lists, texts passed as the
// address of a string pointer. Waypoints are published as a GPX file in the user's data
// folder (by a thread of the library, see WaypointPublisher); moving-map sentences go to the
// clients of an NMEA 0183 TCP server on 127.0.0.1. Every function is called from the
// program's one user-interface thread.

#include "BridgeResults.h"
#include "BridgeSettings.h"
#include "NmeaServer.h"
#include "WaypointPublisher.h"

#include <cerrno>
#include <ctime>
#include <string>

#define OZI_BRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Reported by both version calls; 1.05 is the oldest API the program connects to.
constexpr char versionText[] = "1.05";

struct Bridge {
    Bridge()
        : settings(loadBridgeSettings()),
          waypoints(settings.folder + "/waypoints.gpx", settings.publishInterval)
    { }

    BridgeSettings settings;
    // Destroyed when the library is unloaded or the process ends normally: it then writes
    // what is still pending.
    WaypointPublisher waypoints;
    NmeaServer server;
    // Whether the program was told that a moving-map client was turned away.
    bool clientsFullTold = false;
};

Bridge& bridge()
{
    static Bridge instance;
    return instance;
}

std::string text(char** argument)
{
    return argument != nullptr && *argument != nullptr ? std::string(*argument) : std::string();
}

int answerVersion(char** text, int* length)
{
    // The program asks for the version first, at its start: the bridge starts with it, reads
    // its settings and clears what an earlier process left in its folder.
    try {
        bridge();
    } catch (...) {
    }
    if (text != nullptr)
        *text = const_cast<char*>(versionText);
    if (length != nullptr)
        *length = static_cast<int>(sizeof versionText - 1);
    return 0;
}

// A date value (days since 1899-12-30, taken as UTC) in seconds since 1970; the present
// moment for the map program's "no date" value -1 or anything else out of range.
std::int64_t waypointTime(double wpDate)
{
    constexpr double unixEpochDate = 25569;
    constexpr double latestDate = 2958465;  // 9999-12-31
    if (wpDate > unixEpochDate && wpDate < latestDate)
        return static_cast<std::int64_t>((wpDate - unixEpochDate) * 86400 + 0.5);
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

OZI_BRIDGE_EXPORT int oziGetApiVersion(char** text, int* length)
{
    return answerVersion(text, length);
}

OZI_BRIDGE_EXPORT int oziGetOziVersion(char** text, int* length)
{
    return answerVersion(text, length);
}

OZI_BRIDGE_EXPORT int oziDeleteWpByName(char** name)
{
    try {
        return bridge().waypoints.remove(text(name));
    } catch (...) {
        return -1;
    }
}

OZI_BRIDGE_EXPORT int oziCreateWP(char** name, int /*symbol*/, double latitude, double longitude,
                                  double altitude, double wpDate, int /*mapDisplayFormat*/,
                                  int /*pointerDirection*/, int /*garminDisplayFormat*/,
                                  int /*foreColor*/, int /*backColor*/, int /*proximityDistance*/,
                                  char** description, int /*fontSize*/, int /*fontStyle*/,
                                  int /*symbolSize*/)
{
    try {
        Waypoint waypoint;
        waypoint.name = text(name);
        waypoint.latitude = latitude;
        waypoint.longitude = longitude;
        waypoint.altitudeFeet = altitude;
        waypoint.description = text(description);
        waypoint.time = waypointTime(wpDate);
        // The only way to tell the program that the waypoint is kept but cannot be published
        // is the result: its number, negated.
        return bridge().waypoints.create(std::move(waypoint));
    } catch (...) {
        return -1;
    }
}

OZI_BRIDGE_EXPORT int oziSendMMstring(char** sentence)
{
    try {
        Bridge& b = bridge();
        const std::string line = nmeaLine(text(sentence));
        if (line.empty() || !b.server.listening())
            return -1;
        b.server.broadcast(line);
        if (b.server.refusedClients() > 0 && !b.clientsFullTold) {
            b.clientsFullTold = true;
            return movingMapClientsFull;
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

// 0 once the NMEA server listens. When another program holds its port, the port number
// negated, so that the program can name it; -1 for any other failure.
OZI_BRIDGE_EXPORT int oziStartMMapi()
{
    try {
        Bridge& b = bridge();
        if (b.server.listen(b.settings.port))
            return 0;
        return b.server.lastError() == EADDRINUSE ? -static_cast<int>(b.settings.port) : -1;
    } catch (...) {
        return -1;
    }
}
