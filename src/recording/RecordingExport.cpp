/*
 * Turns a recording into GPX or SubRip text. Both public functions start with reportsOf, which
 * feeds the lines in replay order through a decoder, intake and station table built for that one
 * call and returns one Report per line that gave a position. tracksGpx groups these reports by
 * station number and writes one track for each; subtitlesSrt walks them in order and ends each cue
 * no later than the next later position. Packet text passes through printable or xmlEscaped before
 * it reaches the output.
 */
#include "recording/RecordingExport.h"

#include "aprs/Decoder.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "intake/PacketIntake.h"
#include "intake/StationTable.h"
#include "recording/Recording.h"
#include "recording/UtcTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace {

// A clock that stands at 0, so that no time of day can make two exports of one recording differ.
class NoClock final : public Clock {
public:
    double nowLocal() const override { return 0; }
    double nowUtc() const override { return 0; }
};

// What one recorded line said about one station.
struct Report {
    double position = 0;
    int station = 0;  // 0-based, in the order first heard
    std::string name;
    double latitude = 0;
    double longitude = 0;
    double speed = 0;
    double course = 0;
    double altitude = 0;
    std::string windSpeed;
    std::string windDirection;
    std::string temperature;
    std::string comment;  // what the station said with this position
};

// Every line through packet intake of its own, in replay order; each station row written
// is one report.
std::vector<Report> reportsOf(const Recording& recording)
{
    // Holds entry numbers, not offsets: entries count from 1, hence the start value of iota.
    std::vector<std::size_t> order(recording.entryCount());
    std::iota(order.begin(), order.end(), std::size_t{1});
    // Must be stable, so that equal positions keep their arrival order: entries 1, 2, 3 at
    // positions 5, 3, 5 play as 2, 1, 3.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return recording.entry(a).position < recording.entry(b).position;
    });

    NoClock clock;
    EnglishUsLocaleTexts locale;
    Decoder decoder;
    decoder.initDecoder();
    StationTable table(locale, 0);
    // The loop reads decoder.fields() after intake.read, so intake has to work on this same
    // decoder.
    PacketIntake intake(decoder, table, clock, locale, 0);
    std::vector<Report> reports;
    const std::string noSource;
    for (std::size_t entry : order) {
        const IntakeResult read = intake.read(recording.entry(entry).line, noSource, 0, 0);
        if (read.outcome != IntakeResult::Outcome::Position)
            continue;
        const int row = table.UpdateStation(read.report);
        const PacketFields& fields = decoder.fields();
        Report report;
        report.position = recording.entry(entry).position;
        // Table rows count from 1, station numbers from 0, which lets tracksGpx use them as vector
        // indexes.
        report.station = row - 1;
        report.name = table.cell(row, StationColumn::Name);
        // The coordinates are read back from the table's text cells, while speed, course, altitude
        // and weather come from the decoder's fields for the line just read.
        report.latitude = numericValue(table.cell(row, StationColumn::Latitude));
        report.longitude = numericValue(table.cell(row, StationColumn::Longitude));
        report.speed = fields.speed;
        report.course = fields.course;
        report.altitude = fields.altitude;
        report.windSpeed = fields.windSpeed;
        report.windDirection = fields.windDirection;
        report.temperature = fields.temperature;
        report.comment = fields.comment;
        reports.push_back(std::move(report));
    }
    return reports;
}

// Printable ASCII stays; everything else becomes "?".
std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // A plain char may be signed, and bytes from 128 up would then compare as negative. Each
        // byte is replaced on its own, so a two-byte UTF-8 character becomes two question marks.
        const auto code = static_cast<unsigned char>(c);
        out += code >= 32 && code < 127 ? c : '?';
    }
    return out;
}

std::string xmlEscaped(std::string_view text)
{
    std::string out;
    // printable runs first and removes the control characters that XML forbids. Each character is
    // then escaped once, so the ampersand of an inserted entity is not escaped again.
    for (char c : printable(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// HH:MM:SS,mmm
std::string srtTime(double seconds)
{
    // Rounding to whole milliseconds before splitting lets the carry reach every part: 59.9996
    // seconds becomes 60000 ms and prints as 00:01:00,000. Negative times count as 0.
    const auto total = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1000));
    const long long ms = total % 1000;
    const long long s = total / 1000 % 60;
    const long long m = total / 60000 % 60;
    const long long h = total / 3600000;
    // Pads with zeros but never cuts, so 100 hours keeps its three digits.
    const auto digits = [](long long value, int width) {
        std::string text = std::to_string(value);
        return std::string(std::size_t(std::max(0, width - int(text.size()))), '0') + text;
    };
    return digits(h, 2) + ":" + digits(m, 2) + ":" + digits(s, 2) + "," + digits(ms, 3);
}

std::string summary(const Report& report)
{
    // The line breaks are added here, after printable has replaced those in packet text, so a
    // comment cannot bring in the blank line that ends a cue.
    std::string text = printable(report.name) + ": " + numberText(report.latitude) + ", " +
                       numberText(report.longitude);
    // One value above zero is enough to show all three.
    if (report.speed > 0 || report.course > 0 || report.altitude > 0)
        text += "\nSpeed " + numberText(report.speed) + " knots, Course " +
                wholeNumberText(report.course) + " degrees, Altitude " +
                wholeNumberText(report.altitude);
    if (!report.windSpeed.empty())
        text += "\nWind Speed and Direction :: " + printable(report.windSpeed) + "Knots " +
                printable(report.windDirection) + "Deg";
    if (numericValue(report.temperature) != 0)
        text += "\nTemperature :: " + printable(report.temperature) + "F";
    if (!report.comment.empty())
        text += "\n" + printable(report.comment);
    return text;
}

// A point's <ele> (metres, where the packet gave an altitude) and <time>, when the recording
// knows when its video started; nothing otherwise.
std::string realTimeElements(const Recording& recording, const Report& point)
{
    if (!recording.videoStart())
        return {};
    std::string elements;
    // Feet to metres, rounded to one decimal: 1234 gives 376.1.
    if (point.altitude != 0)
        elements += "<ele>" + numberText(std::round(point.altitude * 0.3048 * 10) / 10) + "</ele>";
    // The video start is in milliseconds and the position in seconds, so a point at 90.5 lies
    // 90500 after the start.
    const auto millis = *recording.videoStart() + std::llround(point.position * 1000);
    // The GPX 1.1 schema fixes the order of a point's children: elevation comes before time.
    return elements + "<time>" + isoUtcText(millis) + "</time>";
}

}  // namespace

std::string tracksGpx(const Recording& recording)
{
    const std::vector<Report> reports = reportsOf(recording);
    // Indexed by station number. The pointers refer to elements of reports, which is const and
    // outlives this vector.
    std::vector<std::vector<const Report*>> tracks;
    for (const Report& report : reports) {
        if (std::size_t(report.station) >= tracks.size())
            tracks.resize(std::size_t(report.station) + 1);
        tracks[std::size_t(report.station)].push_back(&report);
    }
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"Vistrel\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    for (const auto& track : tracks) {
        // front() below needs at least one report.
        if (track.empty())
            continue;
        gpx += "  <trk>\n    <name>" + xmlEscaped(track.front()->name) + "</name>\n";
        // The last thing the station said with a position describes the track.
        const auto said = std::find_if(track.rbegin(), track.rend(), [](const Report* report) {
            return !report->comment.empty();
        });
        if (said != track.rend())
            gpx += "    <desc>" + xmlEscaped((*said)->comment) + "</desc>\n";
        gpx += "    <trkseg>\n";
        for (const Report* point : track)
            gpx += "      <trkpt lat=\"" + numberText(point->latitude) + "\" lon=\"" +
                   numberText(point->longitude) + "\">" + realTimeElements(recording, *point) +
                   "</trkpt>\n";
        gpx += "    </trkseg>\n  </trk>\n";
    }
    gpx += "</gpx>\n";
    return gpx;
}

std::string subtitlesSrt(const Recording& recording, double videoEnd)
{
    const std::vector<Report> reports = reportsOf(recording);
    // With an unknown length, infinity lets the comparisons below work without a case of their
    // own.
    const double last = videoEnd > 0 ? videoEnd : std::numeric_limits<double>::infinity();
    std::string srt;
    std::size_t cue = 0;
    // Index of the first report after the current one with a greater position. It only moves
    // forward, so the whole walk stays linear.
    std::size_t later = 0;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const double start = reports[i].position;
        // Positions ascend, so every report after this one would start too late as well.
        if (start >= last)
            break;
        // Skipping equal positions keeps those cues from having no length: with starts 10, 10 and
        // 12, the first two cues both end at 12.
        later = std::max(later, i + 1);
        while (later < reports.size() && reports[later].position <= start)
            ++later;
        const double end = later < reports.size()
                               ? std::min(reports[later].position, start + cueSeconds)
                               : start + cueSeconds;
        // Cue numbers start at 1. The end is also cut at the video's end: a last cue from 58 in a
        // video of 60 seconds ends at 60, not 63.
        srt += std::to_string(++cue) + "\n" + srtTime(start) + " --> " +
               srtTime(std::min(end, last)) + "\n" + summary(reports[i]) + "\n\n";
    }
    return srt;
}
