#pragma once
// One line of another program's log turned into a packet with its moment. Two kinds of log:
//   - text logs of monitor lines with a timestamp in front, as igates and APRS-IS clients
//     write them: "2016-06-13 10:25:33.654 R N0CALL>APRS:...", "2026-12-31T12:00:00Z
//     N0CALL>APRS:..." or "20261231120000: N0CALL>APRS:...", recognised line by line;
//   - Dire Wolf's CSV log (`direwolf -l DIR`), one decoded packet a row, which holds no raw
//     packet: the row's columns are written back as the equivalent monitor line.
// A line without a recognisable time is reported as such, never given a guessed one.

#include "recording/UtcTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class LogLineKind {
    Packet,
    Blank,
    Header,           // a CSV log's column names
    WithoutTime,      // no time in one of the known forms where the line starts
    WithoutPosition,  // a CSV row with no latitude and longitude
    NotPacket,        // a time, but no SOURCE>DEST:INFORMATION after it
};

struct LogLine {
    LogLineKind kind = LogLineKind::Blank;
    std::int64_t utcMillis = 0;
    std::string packet;  // SOURCE>DEST,PATH:INFORMATION, bytes as logged
};

// How times that name no zone are read: on the local clock of `localZone`, or as UTC.
struct LogTimes {
    bool zonelessAreLocal = false;
    const LocalTimeZone* localZone = nullptr;  // needed when zonelessAreLocal
};

// A text log's line, without its line end.
LogLine readTimestampedLine(std::string_view text, const LogTimes& times);

// Dire Wolf's CSV log, its columns found by the names of its header line.
class DireWolfCsv {
public:
    // True for the header line Dire Wolf writes at the top of each daily file.
    static bool isHeader(std::string_view line);
    explicit DireWolfCsv(std::string_view header);
    // A row of the log: its time from "utime" (else "isotime"), its packet written from the
    // columns. A row whose "name" differs from its "source" (an object or an item) becomes an
    // object report, every other an uncompressed position report, with course and speed,
    // altitude and comment where the row has them.
    LogLine readRow(std::string_view row) const;

private:
    enum Column {
        Utime,
        Isotime,
        Source,
        DataType,
        Name,
        Symbol,
        Latitude,
        Longitude,
        Speed,
        Course,
        Altitude,
        Comment,
        ColumnCount
    };
    int index_[ColumnCount];
};

// The fields of one CSV row: separated by commas, a field in double quotes may hold commas
// and doubled quotes.
std::vector<std::string> csvFields(std::string_view row);
