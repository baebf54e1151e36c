/*
 * Turns the station table into a text and back, and decides which stations are too old to keep.
 * The text has a header line, one line of four tab-separated fields per station, and a last line
 * with the station count. Reading is strict: the first thing that does not fit rejects the whole
 * text, so the writing side must produce only what the parser accepts. Restoring and the running
 * table share one expiry test, so both drop a station at the same age. Reception times stay in the
 * table's own text form and are parsed only to check them or to work out an age.
 */
#include "stations/StationsFile.h"

#include "intake/StationTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr std::string_view header = "Vistrel stations 1";
constexpr std::string_view trailer = "end ";
constexpr char hexDigits[] = "0123456789ABCDEF";

// Tabs and line feeds separate fields and lines, and the backslash starts an escape, so none of
// them may appear raw in a text. Bytes from 128 up pass unchanged, which keeps UTF-8 as it is.
bool isEscaped(unsigned char c)
{
    return c < 32 || c == 127 || c == '\\';
}

void appendEscaped(std::string& out, std::string_view text)
{
    // Most texts need no escape: appended whole.
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return isEscaped(static_cast<unsigned char>(c)); })) {
        out += text;
        return;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isEscaped(byte)) {
            // The high four bits come first: a tab, byte 9, becomes "\x09" and a backslash, byte
            // 92, becomes "\x5C".
            out += "\\x";
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 15];
        } else {
            out += c;
        }
    }
}

// Takes upper-case digits only, as appendEscaped writes them; anything else gives -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Accepts exactly what appendEscaped produces, so each text has a single stored form. On failure
// `out` may hold a part of the text.
bool unescape(std::string_view text, std::string& out)
{
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return isEscaped(static_cast<unsigned char>(c)); })) {
        out.assign(text);
        return true;
    }
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte != '\\') {
            if (isEscaped(byte))
                return false;
            out += text[i];
            continue;
        }
        // An escape takes four characters, so fewer left over means it was cut off.
        if (text.size() - i < 4 || text[i + 1] != 'x')
            return false;
        const int high = hexValue(text[i + 2]);
        const int low = hexValue(text[i + 3]);
        if (high < 0 || low < 0)
            return false;
        const auto decoded = static_cast<unsigned char>(high * 16 + low);
        // "\x41" is refused, since "A" is not a byte that gets escaped.
        if (!isEscaped(decoded))
            return false;
        out += static_cast<char>(decoded);
        // Skips three of the four characters; the loop's own step skips the last.
        i += 3;
    }
    return true;
}

// from_chars ignores the locale and may stop early, so the end is compared as well: "45000.5x" is
// refused. It also reads "inf" and "nan", which isfinite rules out.
bool parseDayNumber(std::string_view text, double& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() &&
           std::isfinite(value);
}

// A number too large for size_t comes back as an error in `ec` and is refused as well.
bool parseCount(std::string_view text, std::size_t& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

StationsFileContent damaged(std::string problem)
{
    StationsFileContent content;
    content.problem = std::move(problem);
    return content;
}

}  // namespace

std::vector<KeptStation> keptStations(const StationTable& table)
{
    std::vector<KeptStation> stations;
    stations.reserve(static_cast<std::size_t>(table.rowCount()));
    for (int row = 1; row <= table.rowCount(); ++row) {
        KeptStation kept;
        kept.line = table.cell(row, StationColumn::Line);
        kept.heardUtc = table.cell(row, StationColumn::DateSerial);
        double heard = 0;
        // A row without a line or a readable time is left out, because the parser would reject the
        // whole file over it.
        if (kept.line.empty() || !parseDayNumber(kept.heardUtc, heard))
            continue;
        kept.datasource = table.cell(row, StationColumn::DataSource);
        kept.monitor = table.cell(row, StationColumn::Monitor) == "1";
        kept.track = table.cell(row, StationColumn::Track) == "1";
        stations.push_back(std::move(kept));
    }
    return stations;
}

std::string stationsFileText(const std::vector<KeptStation>& stations)
{
    std::string text;
    std::size_t size = header.size() + 32;
    // Only a size to reserve: three tabs, two marks and a line feed make 6 of the 8. Escapes can
    // need more, and then the text simply grows.
    for (const KeptStation& station : stations)
        size += station.line.size() + station.datasource.size() + station.heardUtc.size() + 8;
    text.reserve(size);
    text += header;
    text += '\n';
    for (const KeptStation& station : stations) {
        // Written without escaping, so it has to be plain number text, as keptStations makes sure.
        text += station.heardUtc;
        text += '\t';
        text += station.monitor ? '1' : '0';
        text += station.track ? '1' : '0';
        text += '\t';
        appendEscaped(text, station.datasource);
        text += '\t';
        appendEscaped(text, station.line);
        text += '\n';
    }
    text += trailer;
    text += std::to_string(stations.size());
    text += '\n';
    return text;
}

StationsFileContent parseStationsFile(std::string_view text)
{
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    const auto nextLine = [&](std::string_view& line) {
        if (start >= text.size())
            return false;
        const std::size_t end = text.find('\n', start);
        // This also catches a cut in the last line: "end 12" left over from "end 120" has no line
        // feed and is not taken for a count.
        if (end == std::string_view::npos)
            return false;  // every line ends with a line feed, the last one too
        line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        return true;
    };

    std::string_view line;
    if (!nextLine(line) || line != header)
        return damaged("not a stations file");
    StationsFileContent content;
    for (;;) {
        if (!nextLine(line))
            return damaged("the file ends early");
        // A station line cannot be mistaken for this one, as it has to start with a number.
        if (line.substr(0, trailer.size()) == trailer) {
            std::size_t count = 0;
            if (!parseCount(line.substr(trailer.size()), count) || count != content.stations.size())
                return damaged("the station count does not match");
            if (start != text.size())
                return damaged("text after the end");
            content.ok = true;
            return content;
        }
        const std::size_t tab1 = line.find('\t');
        // A missing tab is passed on as npos; adding 1 to it would wrap to 0 and search from the
        // start again. One test of tab3 therefore covers all three.
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        const std::size_t tab3 = tab2 == std::string_view::npos ? tab2 : line.find('\t', tab2 + 1);
        const auto where = [&] { return "line " + std::to_string(lineNumber); };
        // Tabs inside a text are escaped, so a fourth raw tab means damage.
        if (tab3 == std::string_view::npos || line.find('\t', tab3 + 1) != std::string_view::npos)
            return damaged(where() + ": not four fields");
        KeptStation station;
        station.heardUtc = std::string(line.substr(0, tab1));
        double heard = 0;
        if (!parseDayNumber(station.heardUtc, heard))
            return damaged(where() + ": no reception time");
        const std::string_view marks = line.substr(tab1 + 1, tab2 - tab1 - 1);
        if (marks.size() != 2 || (marks[0] != '0' && marks[0] != '1') ||
            (marks[1] != '0' && marks[1] != '1'))
            return damaged(where() + ": no check marks");
        station.monitor = marks[0] == '1';
        station.track = marks[1] == '1';
        // The data source may be empty, the line may not, which matches what keptStations lets
        // through.
        if (!unescape(line.substr(tab2 + 1, tab3 - tab2 - 1), station.datasource) ||
            !unescape(line.substr(tab3 + 1), station.line) || station.line.empty())
            return damaged(where() + ": a damaged text");
        content.stations.push_back(std::move(station));
    }
}

// The negated test also covers NaN, so with zero, a negative number or NaN nothing expires. Ages
// are compared in whole seconds: with 2 hours the limit is 7200, and an age of 7199.6 s rounds up
// to it. A station heard later than `nowUtc` has a negative age and stays.
bool hasExpired(double heardUtc, double nowUtc, double expireHours)
{
    if (!(expireHours > 0))
        return false;
    const double ageSeconds = std::round((nowUtc - heardUtc) * 86400);
    return ageSeconds >= std::round(expireHours * 3600);
}

std::vector<KeptStation> stationsToRestore(std::vector<KeptStation> stations, double nowUtc,
                                           double expireHours)
{
    std::erase_if(stations, [&](const KeptStation& station) {
        double heard = 0;
        // The result is not looked at: the times are expected to have been checked, as
        // parseStationsFile does. An unreadable one would leave 0 and count as very old.
        parseDayNumber(station.heardUtc, heard);
        // Tracked stations stay whatever their age.
        return !station.track && hasExpired(heard, nowUtc, expireHours);
    });
    return stations;
}

// Collects names and leaves the table alone, so the row numbers hold throughout the loop. Unlike
// in stationsToRestore, a row whose time cannot be read is passed over and does not expire.
std::vector<std::string> expiredStations(const StationTable& table, double nowUtc,
                                         double expireHours)
{
    std::vector<std::string> names;
    if (!(expireHours > 0))
        return names;
    for (int row = 1; row <= table.rowCount(); ++row) {
        if (table.cell(row, StationColumn::Track) == "1")
            continue;
        double heard = 0;
        if (!parseDayNumber(table.cell(row, StationColumn::DateSerial), heard))
            continue;
        if (hasExpired(heard, nowUtc, expireHours))
            names.push_back(table.cell(row, StationColumn::Name));
    }
    return names;
}
