#pragma once
// The upload of one station row to the map program: its waypoint (deleted by name, created
// anew, its number written into the row) and two NMEA 0183 sentences for the moving map,
// "$GPRMC" and "$GPGGA", built from the row. Toward the API the sentences carry no checksum
// ("$GPRMC" ends in CR LF, "$GPGGA" has no line end); the library adds what its peer needs.
// Numbers in the sentences use "." whatever the process locale.

#include <cstdint>
#include <string>
#include <string_view>

class OziApi;
class StationTable;

// ddmm.mmm and the hemisphere letter: N for 0 or more, else S.
struct CoordinateField {
    std::string digits;
    char hemisphere;
};
CoordinateField latitudeField(double latitude);
// dddmm.mmm and E for 0 or more, else W.
CoordinateField longitudeField(double longitude);
// Feet to metres, "00000.00" with a leading "-" when negative.
std::string altitudeMetresField(double altitudeFeet);

// The sentences of one row; a number cell that does not hold a number counts as 0.
std::string gprmcSentence(const StationTable& table, std::int32_t row);
std::string gpggaSentence(const StationTable& table, std::int32_t row);

// Uploads one row. While `OziExplorerRunning` is false nothing reaches the library and the
// row's ID cell becomes 0. The sentences go out only for a row whose Track box is checked.
// A row number outside the table does nothing. Returns the first result other than 0 of
// sending the sentences (the bridge's movingMapClientsFull among them); 0 otherwise.
// `comment`, what the station last said, follows the row's description in the waypoint's
// description, on a line of its own.
int OziPlotStation(StationTable& table, OziApi& api, bool OziExplorerRunning, std::int32_t row,
                   std::string_view comment = {});
