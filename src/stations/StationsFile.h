#pragma once
// The stations file: the station table kept across restarts. A text file of one header line,
// one record per station in table order and a closing line with the count:
//
//   Vistrel stations 1
//   <heard UTC day number> TAB <Monitor><Track as 0/1> TAB <data source> TAB <line>
//   end <count>
//
// The line is the station's last line as received; bytes below 32, 127, the backslash and
// the tab are written as \xHH, every other byte as it is. A file that breaks any of this is
// damaged as a whole: it is not restored in part.

#include <string>
#include <string_view>
#include <vector>

class StationTable;

struct KeptStation {
    std::string line;
    std::string datasource;
    // The DateSerial cell's text: the reception moment as a UTC day number.
    std::string heardUtc;
    bool monitor = false;
    bool track = false;

    bool operator==(const KeptStation&) const = default;
};

// Every row of the table in its order; rows without a line or a reception time are left out.
std::vector<KeptStation> keptStations(const StationTable& table);

std::string stationsFileText(const std::vector<KeptStation>& stations);

struct StationsFileContent {
    bool ok = false;
    std::string problem;  // what is wrong, when not ok
    std::vector<KeptStation> stations;
};
StationsFileContent parseStationsFile(std::string_view text);

// True when a station last heard at `heardUtc` (day number) has reached the expiry age at
// `nowUtc`; never with an age of 0 hours. Ages are compared in whole seconds.
bool hasExpired(double heardUtc, double nowUtc, double expireHours);

// The stations to restore at `nowUtc`: those not expired, and tracked ones whatever their age.
std::vector<KeptStation> stationsToRestore(std::vector<KeptStation> stations, double nowUtc,
                                           double expireHours);

// The names of the table's stations that have expired at `nowUtc`, top to bottom; a station
// whose Track box is checked never expires.
std::vector<std::string> expiredStations(const StationTable& table, double nowUtc,
                                         double expireHours);
