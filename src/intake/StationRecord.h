#pragma once
// One station as the program knows it: what its last report said, as numbers and texts, and
// what its history says about it (first heard, kind). The grid's cells are rendered from it.

#include <cstdint>
#include <string>
#include <string_view>

// Given to a station when it is first written and never given to another while the program
// runs; 0 names no station.
using StationId = std::uint64_t;

// Objects and items by their last report, weather stations by their symbol, moving once the
// station was seen at two places or reported a speed.
enum class StationKind { Moving, Fixed, Weather, Object, Item };

// ASCII letters in lower case, every other byte as it is: the key under which names match.
std::string foldedStationName(std::string_view name);
constexpr unsigned char foldedStationChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

struct StationRecord {
    StationId id = 0;
    std::string name;        // as last received
    std::string foldedName;  // foldedStationName(name), made when the name is written
    std::int16_t symbolNumber = 0;
    // The symbol of the last report that carried one: the decoder's table and code bytes
    // (0 before any), the table possibly an overlay character.
    char symbolTable = 0;
    char symbolCode = 0;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;  // feet
    double speed = 0;     // knots
    double course = 0;    // degrees
    std::string description;
    std::string comment;
    double lastUpdatedLocal = 0;  // the date value "Last Updated" shows, local time
    double heardUtc = 0;          // the DateSerial value: the last report's moment in UTC
    double firstHeardUtc = 0;
    std::string datasource;
    std::string line;
    std::int32_t colour = 0;
    double oziExplorerId = 0;  // the waypoint number the map program gave it, 0 when none
    bool monitor = false;
    bool track = false;
    // From the last report.
    bool isObject = false;
    bool isItem = false;
    // Sticky: once seen at a second place or with a speed, it stays moving.
    bool hasMoved = false;
    // The table's refill that last wrote it (StationTable::beginRefill): a reader that keeps
    // a history of its own (the map's trail) starts it again when this changes.
    std::uint64_t refill = 0;

    bool isWeather() const;
    StationKind kind() const;
};
