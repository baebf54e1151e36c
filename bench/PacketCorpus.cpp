/*
 * Generates packet lines by drawing every varying value from one seeded random generator. For each
 * line it picks a station, a position and a path, then a number below 100 that selects the packet
 * kind, and the helpers turn the position into the text that kind needs. Because all draws share
 * one stream, adding, removing or moving a draw changes the lines that follow it.
 */
#include "PacketCorpus.h"

#include <array>
#include <charconv>
#include <random>
#include <string_view>

namespace {

// Pads but never shortens: 7 at width 3 gives "007", while 1234 at width 3 stays "1234".
std::string zeroPadded(unsigned value, int width)
{
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    std::string text(digits, end);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// Unsigned parts with the hemisphere kept apart. The generator keeps degrees below 90 and 180,
// minutes below 60 and hundredths below 100, which the fixed-width texts and the Mic-E bytes rely
// on.
struct Position {
    unsigned latDeg, latMin, latHundredths;
    bool north;
    unsigned lonDeg, lonMin, lonHundredths;
    bool east;
};

std::string latitudeText(const Position& p)
{
    return zeroPadded(p.latDeg, 2) + zeroPadded(p.latMin, 2) + "." +
           zeroPadded(p.latHundredths, 2) + (p.north ? "N" : "S");
}

// Longitude takes three degree digits where latitude takes two: 72 degrees 1.75 minutes west
// becomes "07201.75W".
std::string longitudeText(const Position& p)
{
    return zeroPadded(p.lonDeg, 3) + zeroPadded(p.lonMin, 2) + "." +
           zeroPadded(p.lonHundredths, 2) + (p.east ? "E" : "W");
}

// The Mic-E destination carries the latitude digits, N/S, the longitude offset and E/W.
std::string micEDestination(const Position& p, bool offset100)
{
    // Each of the six digits also carries one flag, set by moving the digit up to the letters from
    // 'P'. For 49 degrees 03.50 north, longitude west and no offset, the digits 490350 become
    // "TYPS5P".
    const std::string digits =
        zeroPadded(p.latDeg, 2) + zeroPadded(p.latMin, 2) + zeroPadded(p.latHundredths, 2);
    std::string dest;
    for (int i = 0; i < 6; ++i) {
        const char d = digits[i];
        const bool high = (i == 3 && p.north) || (i == 4 && offset100) || (i == 5 && !p.east) ||
                          i < 3;  // standard message bits
        dest += high ? static_cast<char>('P' + (d - '0')) : d;
    }
    return dest;
}

std::string micEInformation(const Position& p, unsigned speed, unsigned course, bool withAltitude,
                            unsigned altitudeMetres, char identifier)
{
    std::string info(1, identifier);
    // Folds the degrees into 10 to 99 so that they fit one byte; the offset flag in the
    // destination tells the decoder how to undo it. 5 becomes 95, 105 becomes 85 and 172 becomes
    // 72, while 10 to 99 stay as they are.
    unsigned d = p.lonDeg;
    if (d <= 9)
        d += 90;
    else if (d >= 100 && d <= 109)
        d -= 20;
    else if (d >= 110)
        d -= 100;
    info += static_cast<char>(d + 28);
    // Minutes below 10 are raised by 60, which keeps this byte out of the control characters.
    info += static_cast<char>((p.lonMin < 10 ? p.lonMin + 60 : p.lonMin) + 28);
    info += static_cast<char>(p.lonHundredths + 28);
    // Speed and course share three bytes, the middle one holding the speed's units and the
    // course's hundreds. Speed 57 and course 251 give 5, 72 and 51 before 28 is added.
    info += static_cast<char>(speed / 10 + 28);
    info += static_cast<char>((speed % 10) * 10 + course / 100 + 28);
    info += static_cast<char>(course % 100 + 28);
    info += ">/";
    if (withAltitude) {
        // Altitude is counted from 10000 metres below sea level and written as three base-91
        // digits. For 61 metres, 10061 splits into 1, 19 and 51.
        unsigned v = altitudeMetres + 10000;
        info += "]";
        info += static_cast<char>(v / 8281 + 33);
        info += static_cast<char>(v % 8281 / 91 + 33);
        info += static_cast<char>(v % 91 + 33);
        info += "}";
    }
    info += "Mobile";
    return info;
}

std::string nmeaMinutes(unsigned deg, unsigned min, unsigned hundredths, int width)
{
    return zeroPadded(deg, width) + zeroPadded(min, 2) + "." + zeroPadded(hundredths * 10, 3);
}

}  // namespace

// Treats n as a number with mixed bases: 8 prefixes, 10 digits, then three letters with the
// fastest-changing one first. So 0 gives N0AAA, 9 gives K1AAA and 80 gives N0BAA. A suffix appears
// only from 1,406,080 on, and the longest result has 9 characters, the width of the padded call
// fields.
std::string corpusCallsign(std::size_t n)
{
    static constexpr std::string_view prefixes[] = {"N", "K", "W", "DL", "G", "VK", "JA", "F"};
    std::string call(prefixes[n % 8]);
    n /= 8;
    call += static_cast<char>('0' + n % 10);
    n /= 10;
    for (int i = 0; i < 3; ++i) {
        call += static_cast<char>('A' + n % 26);
        n /= 26;
    }
    if (n > 0) {
        call += '-';
        call += std::to_string(n % 16);
    }
    return call;
}

// Unless count is 0, stations must be at least 1, because it becomes the divisor in pick.
std::vector<std::string> makePacketCorpus(std::size_t count, std::size_t stations,
                                          std::uint32_t seed)
{
    std::mt19937 random(seed);
    auto pick = [&](unsigned below) { return static_cast<unsigned>(random() % below); };
    static constexpr std::array<std::string_view, 4> paths = {
        "APRS,WIDE1-1,WIDE2-1", "APDW16,WIDE2-2", "APRS", "APN391,RELAY,WIDE3-3"};

    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string source = corpusCallsign(pick(static_cast<unsigned>(stations)));
        const Position p{pick(90),  pick(60), pick(100), pick(2) == 0,
                         pick(180), pick(60), pick(100), pick(2) == 0};
        const std::string header = source + ">" + std::string(paths[pick(4)]) + ":";
        // The limits below are cumulative, so each kind's share is the gap to the limit before: 48
        // to 71 minus the object band's 48 to 53 leaves 18 percent for Mic-E.
        const unsigned kind = pick(100);
        std::string line;
        if (kind < 15) {
            line = header + "!" + latitudeText(p) + "/" + longitudeText(p) + "-PHG2360 home";
        } else if (kind < 30) {
            line = header + "=" + latitudeText(p) + "/" + longitudeText(p) + ">" +
                   zeroPadded(pick(360), 3) + "/" + zeroPadded(pick(120), 3) +
                   "/A=" + zeroPadded(pick(40000), 6) + " mobile";
        } else if (kind < 38) {
            line = header + (pick(2) ? "@" : "/") + zeroPadded(pick(31) + 1, 2) +
                   zeroPadded(pick(24), 2) + zeroPadded(pick(60), 2) + "z" + latitudeText(p) + "/" +
                   longitudeText(p) + ">" + zeroPadded(pick(360), 3) + "/" +
                   zeroPadded(pick(120), 3);
        } else if (kind < 48) {
            line = header + "!" + latitudeText(p) + "/" + longitudeText(p) + "_" +
                   zeroPadded(pick(360), 3) + "/" + zeroPadded(pick(50), 3) + "g" +
                   zeroPadded(pick(60), 3) + "t" + zeroPadded(pick(110), 3) + "r000p000P000h" +
                   zeroPadded(pick(100), 2) + "b" + zeroPadded(9900 + pick(400), 5);
        } else if (kind < 54) {
            std::string name = "OBJ" + zeroPadded(pick(1000), 3);
            // Object names have a fixed width of 9, so "OBJ007" gets three spaces; without them
            // the fields after it would shift.
            name.resize(9, ' ');
            line = header + ";" + name + (pick(8) ? "*" : "_") + "092345z" + latitudeText(p) + "/" +
                   longitudeText(p) + "> object";
        } else if (kind < 72) {
            const Position m{p.latDeg, p.latMin, p.latHundredths, p.north,
                             p.lonDeg, p.lonMin, p.lonHundredths, p.east};
            // Must match the folding in micEInformation: the ranges 0 to 9 and 100 to 179 need the
            // flag, or the longitude decodes wrongly.
            const bool offset100 = m.lonDeg <= 9 || m.lonDeg >= 100;
            line = source + ">" + micEDestination(m, offset100) + ",WIDE1-1,WIDE2-1:" +
                   micEInformation(m, pick(200), pick(360), pick(2) == 0, pick(3000),
                                   pick(2) ? '`' : '\'');
        } else if (kind < 77) {
            const std::string lat = nmeaMinutes(p.latDeg, p.latMin, p.latHundredths, 2);
            const std::string lon = nmeaMinutes(p.lonDeg, p.lonMin, p.lonHundredths, 3);
            const char* ns = p.north ? "N" : "S";
            const char* ew = p.east ? "E" : "W";
            switch (pick(3)) {
            case 0:
                line = header + "$GPRMC,123519,A," + lat + "," + ns + "," + lon + "," + ew +
                       ",022.4,084.4,230394,003.1,W*6A";
                break;
            case 1:
                line = header + "$GPGGA,123519," + lat + "," + ns + "," + lon + "," + ew +
                       ",1,08,0.9,545.4,M,46.9,M,,*47";
                break;
            default:
                line = header + "$GPGLL," + lat + "," + ns + "," + lon + "," + ew + ",225444,A";
            }
        } else if (kind < 84) {
            line = header + ">Net tonight 2000z on 146.52 " + zeroPadded(pick(1000), 3);
        } else if (kind < 89) {
            std::string to = corpusCallsign(pick(static_cast<unsigned>(stations)));
            to.resize(9, ' ');
            line = header + ":" + to + ":Hello from the corpus{" + zeroPadded(pick(100), 2);
        } else if (kind < 93) {
            // The drawn station goes into the inner packet after the '}', while the outer sender
            // is fixed.
            line = "IGATE>APRS,WIDE2-1:}" + source + ">APRS,TCPIP,IGATE*:!" + latitudeText(p) +
                   "/" + longitudeText(p) + "-via internet";
        } else if (kind < 96) {
            line = header + "!/5L!!<*e7>7P[";  // compressed: no position for this decoder
        } else {
            // Broken input for the receiver's error paths. The line without a colon also has no
            // '>', so FeedCorpus drops it and can end up with fewer entries than lines requested.
            switch (pick(4)) {
            case 0:
                line = header + "!49O3.5ON/07201.75W-";
                break;
            case 1:
                line = source + " no colon here";
                break;
            case 2:
                line = header + "Xunknown type";
                break;
            default:
                line = header + "!4903.50N/0720";
                break;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}
