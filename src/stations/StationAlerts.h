#pragma once
// The alerts a user asks for: a new station heard, a station within a radius of the home
// point, a watched callsign heard, a station heard direct. At most one alert per station in
// any ten minutes, so a station beaconing every minute does not ring every minute.

#include "stations/StationPatterns.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct StationsSettings;

// A station row the pipeline has just written from a received line.
struct StationHeard {
    std::string name;  // station or object name, as the table holds it
    std::string line;  // the line as received
    std::string datasource;
    bool isNew = false;  // the row was added by this line
    double latitude = 0;
    double longitude = 0;
};

struct HomePoint {
    double latitude = 0;
    double longitude = 0;
};

struct StationAlert {
    double atUtc = 0;  // day number
    std::string name;
    std::string reason;
};

// True when the line's path shows no digipeater used: no path element marked with "*", and
// it did not come over the internet (a q construct, or the APRS-IS link).
bool heardDirect(std::string_view line, std::string_view datasource);

class StationAlerts {
public:
    static constexpr double quietDays = 10.0 / 1440;

    void configure(const StationsSettings& settings);
    void setHome(std::optional<HomePoint> home) { home_ = home; }

    // The alert this station raises at `nowUtc`, if any. Its reasons are joined in one text;
    // a station that alerted less than ten minutes ago raises none.
    std::optional<StationAlert> consider(const StationHeard& heard, double nowUtc);

    bool anyRule() const;

private:
    bool alertNew_ = false;
    double radiusKm_ = 0;
    bool alertDirect_ = false;
    StationPatterns watch_;
    std::optional<HomePoint> home_;
    // Folded station name -> the moment of its last alert.
    std::unordered_map<std::string, double> lastAlert_;
};
