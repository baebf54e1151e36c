/*
 * Builds GPX text by appending to strings, from single characters and numbers up to whole
 * elements. The document comes from joining gpxHead, one waypointXml result per waypoint and
 * gpxTail; gpxDocument does this in one string, and a caller may keep the pieces apart instead,
 * since an element depends on nothing around it. The functions share no state. Numbers go through
 * std::to_chars, so the user's locale cannot put a comma into a coordinate.
 */
#include "Gpx.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// The first byte carries the length mark and the top bits, each later byte six more bits under
// 0x80. 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9. xmlText passes single bytes of 0x80
// to 0xFF, which take the two-byte branch.
void appendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The length of a well-formed UTF-8 sequence for a character XML allows, starting at
// text[at] (a byte of 0x80 or more); 0 when there is none.
std::size_t utf8Length(std::string_view text, std::size_t at, std::uint32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // The smallest code point that needs this many bytes. A smaller result is an overlong form,
    // which UTF-8 forbids: E0 80 AF decodes to 0x2F, below 0x800, and is rejected.
    std::uint32_t minimum = 0;
    // C0 and C1 could only start overlong forms, F5 and above would pass U+10FFFF, and 80 to BF
    // are continuation bytes, so none of them can lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop reads the continuation bytes, as a text may end in the middle of a
    // sequence.
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate || codePoint == 0xFFFE ||
        codePoint == 0xFFFF)
        return 0;
    return length;
}

// Pads with zeros on the left: 5 at width 2 gives "05". A value wider than `width` is written
// whole; the max with 0 keeps a negative difference from becoming a huge unsigned count.
void appendPadded(std::string& out, std::int64_t value, int width)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, width - (end - buffer))), '0');
    out.append(buffer, end);
}

}  // namespace

std::string xmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            std::uint32_t codePoint = 0;
            const std::size_t length = utf8Length(text, i, codePoint);
            if (length > 0) {
                out.append(text.substr(i, length));
                i += length;
            } else {
                // Latin-1 byte values are their code points, so the byte can be encoded directly.
                // Only this one byte is consumed: the scan resumes at the next, and a well-formed
                // sequence right after a stray byte is still recognised.
                appendUtf8(out, c);
                ++i;
            }
            continue;
        }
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
        case '\r':
            out += "&#13;";
            break;
        // The other two control characters that XML allows, kept as they are.
        case '\t':
        case '\n':
            out += static_cast<char>(c);
            break;
        default:
            if (c < 0x20)
                out += replacementCharacter;
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

std::string isoTime(std::int64_t unixSeconds)
{
    constexpr std::int64_t latest = 253402300799;  // 9999-12-31T23:59:59Z
    // Keeps the divisions below on non-negative numbers, where truncation equals rounding down,
    // and the year within four digits.
    unixSeconds = std::clamp<std::int64_t>(unixSeconds, 0, latest);
    std::int64_t days = unixSeconds / 86400;
    const std::int64_t secondOfDay = unixSeconds % 86400;
    // Civil date from days since 1970-01-01 (H. Hinnant's algorithm, days >= 0 here).
    days += 719468;
    // The shift above moves day 0 to 0000-03-01, so a leap day falls at the end of its year; an
    // era is 400 years, or 146097 days. For 2003-12-12, day 12398 becomes 731866: era 5, dayOfEra
    // 1381, yearOfEra 3, dayOfYear 286, monthIndex 9, which gives day 12, month 12 and year 3 +
    // 2000.
    const std::int64_t era = days / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0. From there their lengths repeat in groups of five that add up
    // to 153 days, which is what this division and the next line rely on.
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    std::string text;
    appendPadded(text, year, 4);
    text += '-';
    appendPadded(text, month, 2);
    text += '-';
    appendPadded(text, day, 2);
    text += 'T';
    appendPadded(text, secondOfDay / 3600, 2);
    text += ':';
    appendPadded(text, secondOfDay / 60 % 60, 2);
    text += ':';
    appendPadded(text, secondOfDay % 60, 2);
    text += 'Z';
    return text;
}

void appendFixed(std::string& out, double value, int decimals)
{
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Rounding first keeps the text short; adding 0.0 turns a rounded -0 into 0.
    const double scaled = std::round(value * scale);
    // The scaling can overflow: 1e300 with nine decimals becomes infinite. Such a value is written
    // unrounded, as a double that large has no fraction to round.
    const double rounded = std::isfinite(scaled) ? scaled / scale + 0.0 : value;
    // Room for the largest double in fixed notation (309 digits).
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

const std::string_view gpxHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<gpx version=\"1.1\" creator=\"Vistrel map bridge\" "
                                 "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
const std::string_view gpxTail = "</gpx>\n";

std::string waypointXml(const Waypoint& waypoint)
{
    // Nine decimals of a degree are a tenth of a millimetre.
    constexpr int coordinateDecimals = 9;
    std::string out = "  <wpt lat=\"";
    appendFixed(out, waypoint.latitude, coordinateDecimals);
    out += "\" lon=\"";
    appendFixed(out, waypoint.longitude, coordinateDecimals);
    out += "\">\n";
    const double metres = waypoint.altitudeFeet * 0.3048;
    // The marker is compared in feet, before conversion, where -777 is exact. The second test
    // leaves out an altitude that is infinite or not a number.
    if (waypoint.altitudeFeet != -777 && std::isfinite(metres)) {
        // Centimetres are plenty, and spare the reader digits like 381.00000000000006.
        out += "    <ele>";
        appendFixed(out, metres, 2);
        out += "</ele>\n";
    }
    out += "    <time>" + isoTime(waypoint.time) + "</time>\n";
    out += "    <name>" + xmlText(waypoint.name) + "</name>\n";
    // An empty description leaves its element out, while the name element is written even when
    // empty.
    if (!waypoint.description.empty())
        out += "    <desc>" + xmlText(waypoint.description) + "</desc>\n";
    out += "  </wpt>\n";
    return out;
}

// An empty list still gives a complete document, the head followed directly by the tail.
std::string gpxDocument(const std::vector<Waypoint>& waypoints)
{
    std::string out(gpxHead);
    for (const Waypoint& waypoint : waypoints)
        out += waypointXml(waypoint);
    out += gpxTail;
    return out;
}
