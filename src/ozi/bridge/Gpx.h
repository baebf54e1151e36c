#pragma once
// The bridge's waypoints as a GPX 1.1 document (topografix.com/GPX/1/1): one <wpt> per
// waypoint with ele, time, name and desc in the schema's order. Names and descriptions come
// from the air: they are escaped, and bytes that are not UTF-8 are read as Latin-1, so the
// file is always well-formed UTF-8 XML.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Waypoint {
    int number = 0;
    std::string name;
    double latitude = 0;
    double longitude = 0;
    // Feet, as the map program's API takes it; -777 means none.
    double altitudeFeet = -777;
    std::string description;
    // Seconds since 1970-01-01 UTC.
    std::int64_t time = 0;
};

// The text as XML character data: & < > " ' as entities, CR as a character reference (a
// parser would turn a bare one into LF), control characters XML forbids as U+FFFD.
std::string xmlText(std::string_view text);

// 2003-12-12T14:30:05Z; times before 1970 or after 9999 are clamped to those years.
std::string isoTime(std::int64_t unixSeconds);

// A number in fixed decimal notation, never with an exponent: rounded to `decimals` places,
// then the shortest text that reads back as that value ("0.0005", "100000", "-33.8688").
void appendFixed(std::string& out, double value, int decimals);

// One <wpt> element with its line ends; the document is the head, the elements, the tail.
std::string waypointXml(const Waypoint& waypoint);
extern const std::string_view gpxHead;
extern const std::string_view gpxTail;

std::string gpxDocument(const std::vector<Waypoint>& waypoints);
