/*
 * Parses one log line into a LogLine whose kind tells whether it gave a packet or why not.
 * readTimestampedLine() takes a line that begins with a time, turns that time into UTC and keeps
 * the monitor text behind it as it stands. DireWolfCsv finds the columns once from a header, and
 * readRow() then builds a packet text out of a row's fields. Both settle the time first and fill
 * in the packet last, so a result of another kind may hold a time but no packet.
 */
#include "recording/LogLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Only this beginning is fixed; the columns used are found by name wherever they stand.
constexpr std::string_view direWolfHeaderStart = "chan,utime,isotime,source,heard,";

bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string_view skipSpaces(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

std::string_view firstToken(std::string_view text)
{
    return text.substr(0, std::min(text.find_first_of(" \t"), text.size()));
}

// SOURCE>DEST...:INFORMATION with a source and a header free of blanks.
bool isMonitorLine(std::string_view text)
{
    const std::size_t arrow = text.find('>');
    const std::size_t colon = text.find(':');
    // At least one character must stand between '>' and ':': "A>B:x" passes (positions 1 and 3),
    // "A>:x" does not (1 and 2). A colon in front of the arrow fails the same test.
    if (arrow == std::string_view::npos || arrow == 0 || colon == std::string_view::npos ||
        colon < arrow + 2)
        return false;
    const std::string_view header = text.substr(0, colon);
    return header.find_first_of(" \t") == std::string_view::npos;
}

bool isDirection(std::string_view token)
{
    return token == "R" || token == "T";
}

// True only when the whole text is one finite number: "12.5" passes, while an empty field, "12.5m"
// and "nan" fail. from_chars() accepts neither a leading blank nor a '+', so these are removed
// first. `value` can change even on failure: "12.5m" leaves 12.5 in it.
bool parseNumber(std::string_view text, double& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && stop == end && std::isfinite(value);
}

// Longer values are not cut. The zeros would go in front of a minus sign, so negative amounts are
// passed without it.
std::string zeroPadded(long long value, std::size_t width)
{
    std::string text = std::to_string(value);
    return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

// Degrees and hundredths of minutes, "4903.50N" or "07201.75W".
std::string aprsAngle(double degrees, std::size_t degreeDigits, char positive, char negative)
{
    const char hemisphere = degrees < 0 ? negative : positive;
    // Rounded once as a whole, so the minutes cannot come out as 60.00: 9.99999 degrees gives
    // 60000 hundredths, hence "1000.00". 49.058333 gives 294350, which is 49 degrees, 3 minutes
    // and 50 hundredths.
    const auto hundredths = std::llround(std::fabs(degrees) * 6000);
    return zeroPadded(hundredths / 6000, degreeDigits) + zeroPadded(hundredths % 6000 / 100, 2) +
           "." + zeroPadded(hundredths % 100, 2) + hemisphere;
}

}  // namespace

LogLine readTimestampedLine(std::string_view text, const LogTimes& times)
{
    LogLine result;
    if (isBlank(text))
        return result;
    const std::optional<WrittenMoment> moment = readMoment(text);
    // A time without a zone that is to be read as local needs a local zone; past this test
    // localZone can be dereferenced below.
    if (!moment || (times.zonelessAreLocal && !moment->minutesEastOfUtc && !times.localZone)) {
        result.kind = LogLineKind::WithoutTime;
        return result;
    }
    // The clock time counted as if it were UTC; the zone is taken off next. 14:00 written 120
    // minutes east becomes 12:00 UTC.
    const std::int64_t written = millisFromCivil(moment->civil);
    if (moment->minutesEastOfUtc)
        result.utcMillis = written - std::int64_t{*moment->minutesEastOfUtc} * 60000;
    else if (times.zonelessAreLocal)
        result.utcMillis = times.localZone->utcFromLocal(written);
    else
        result.utcMillis = written;
    // A zone can push year 0000 or 9999 out of the years a recording can keep.
    if (!isWritableMoment(result.utcMillis)) {
        result.kind = LogLineKind::WithoutTime;
        return result;
    }

    std::string_view rest = text.substr(moment->length);
    if (!rest.empty() && rest.front() == ':')
        rest.remove_prefix(1);
    // The time must end at a blank or at the line's end. With nothing behind it the line becomes
    // NotPacket further down.
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') {
        result.kind = LogLineKind::WithoutTime;
        return result;
    }
    rest = skipSpaces(rest);
    // A direction letter (R received, T sent), possibly after the port's name.
    const std::string_view first = firstToken(rest);
    if (isDirection(first)) {
        rest = skipSpaces(rest.substr(first.size()));
    } else if (!isMonitorLine(rest)) {
        // Tried only when the text is no packet yet: otherwise "A>B: R x" would lose its header to
        // the R behind the first blank.
        const std::string_view afterFirst = skipSpaces(rest.substr(first.size()));
        const std::string_view second = firstToken(afterFirst);
        if (isDirection(second))
            rest = skipSpaces(afterFirst.substr(second.size()));
    }
    if (!isMonitorLine(rest)) {
        result.kind = LogLineKind::NotPacket;
        return result;
    }
    result.kind = LogLineKind::Packet;
    result.packet.assign(rest);
    return result;
}

// Gives at least one field, even for an empty row. The row a,"b,""c""", yields a, then b,"c", then
// an empty field. An unclosed quote takes in the rest of the row, commas included.
std::vector<std::string> csvFields(std::string_view row)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c != '"')
                fields.back() += c;
            else if (i + 1 < row.size() && row[i + 1] == '"')
                fields.back() += row[++i];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool DireWolfCsv::isHeader(std::string_view line)
{
    return line.starts_with(direWolfHeaderStart);
}

DireWolfCsv::DireWolfCsv(std::string_view header)
{
    // Must stand in the order of the Column values, since readRow() looks up index_ by Column.
    static constexpr std::string_view names[ColumnCount] = {
        "utime",    "isotime",   "source", "dti",    "name",     "symbol",
        "latitude", "longitude", "speed",  "course", "altitude", "comment"};
    // -1 stays for a column the header lacks, which readRow() then sees as an empty field.
    std::fill(std::begin(index_), std::end(index_), -1);
    const std::vector<std::string> columns = csvFields(header);
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (int n = 0; n < ColumnCount; ++n)
            if (columns[c] == names[n])
                index_[n] = static_cast<int>(c);
}

LogLine DireWolfCsv::readRow(std::string_view row) const
{
    LogLine result;
    if (isBlank(row))
        return result;
    if (isHeader(row)) {
        result.kind = LogLineKind::Header;
        return result;
    }
    // The views that field() returns point into this vector, so it has to live until the packet is
    // built.
    const std::vector<std::string> fields = csvFields(row);
    const auto field = [&](Column column) -> std::string_view {
        const int at = index_[column];
        return at >= 0 && std::size_t(at) < fields.size()
                   ? std::string_view(fields[std::size_t(at)])
                   : std::string_view();
    };

    double seconds = 0;
    // The bound keeps seconds * 1000 well within what llround() can return. A utime that is
    // missing, malformed or out of range falls back to isotime.
    if (parseNumber(field(Utime), seconds) && std::fabs(seconds) < 1e12 &&
        isWritableMoment(std::llround(seconds * 1000))) {
        result.utcMillis = std::llround(seconds * 1000);
    } else if (const auto iso = parseIsoUtc(field(Isotime)); iso && isWritableMoment(*iso)) {
        result.utcMillis = *iso;
    } else {
        result.kind = LogLineKind::WithoutTime;
        return result;
    }

    double latitude = 0;
    double longitude = 0;
    if (!parseNumber(field(Latitude), latitude) || !parseNumber(field(Longitude), longitude) ||
        std::fabs(latitude) > 90 || std::fabs(longitude) > 180) {
        result.kind = LogLineKind::WithoutPosition;
        return result;
    }
    const std::string_view source = field(Source);
    const std::string_view name = field(Name);
    const std::string_view symbol = field(Symbol);
    // These characters would upset the header the source is put into. The cast keeps bytes from
    // 128 up from counting as negative and so as control characters.
    const auto unfit = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 32 || c == '>' || c == ':' || c == ',' ||
                   c == ' ';
        });
    };
    if (source.empty() || source.size() > 9 || unfit(source)) {
        result.kind = LogLineKind::NotPacket;
        return result;
    }
    const char table = symbol.size() == 2 ? symbol[0] : '/';
    const char code = symbol.size() == 2 ? symbol[1] : '/';
    std::string position =
        aprsAngle(latitude, 2, 'N', 'S') + table + aprsAngle(longitude, 3, 'E', 'W') + code;

    double course = 0;
    double speed = 0;
    double metres = 0;
    const bool hasCourse = parseNumber(field(Course), course);
    const bool hasSpeed = parseNumber(field(Speed), speed);
    const bool hasAltitude = parseNumber(field(Altitude), metres);
    if (hasCourse || hasSpeed) {
        // 0 means an unknown course: north is 360.
        long long degrees = hasCourse ? std::llround(course) % 360 : 0;
        // -90 becomes 270, and 360, which the remainder turned into 0, becomes 360 again. A
        // missing course stays 000.
        if (degrees <= 0 && hasCourse)
            degrees += 360;
        const long long knots = hasSpeed ? std::clamp(std::llround(speed), 0LL, 999LL) : 0;
        position += zeroPadded(degrees, 3) + "/" + zeroPadded(knots, 3);
    }
    // "/A=" is read wherever it stands in the comment, so it needs no course in front of it.
    if (hasAltitude) {
        // Both forms fill six places: 100 m gives "/A=000328" and -10 m gives "/A=-00033".
        const long long feet = std::clamp(std::llround(metres / 0.3048), -99999LL, 999999LL);
        position += feet < 0 ? "/A=-" + zeroPadded(-feet, 5) : "/A=" + zeroPadded(feet, 6);
    }
    // The packet must stay one line, so line breaks inside the comment become blanks.
    std::string comment(field(Comment));
    std::replace_if(
        comment.begin(), comment.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');

    std::string packet = std::string(source) + ">APRS:";
    if (!name.empty() && name != source) {
        // A name unlike the source makes the row an item when its type and length allow, otherwise
        // an object. An object's name fills exactly 9 places: "LEADER" gets three blanks, a longer
        // one is cut.
        if (field(DataType) == ")" && name.size() >= 3 && name.size() <= 9) {
            packet += ")" + std::string(name) + "!";
        } else {
            std::string objectName(name.substr(0, 9));
            objectName.resize(9, ' ');
            // Day, hour and minute of the row's own time in UTC: the 5th at 12:30 gives "051230z".
            const CivilMoment c = civilFromMillis(result.utcMillis);
            packet += ";" + objectName + "*" + zeroPadded(c.day, 2) + zeroPadded(c.hour, 2) +
                      zeroPadded(c.minute, 2) + "z";
        }
    } else {
        packet += "!";
    }
    packet += position;
    packet += comment;
    result.kind = LogLineKind::Packet;
    result.packet = std::move(packet);
    return result;
}
