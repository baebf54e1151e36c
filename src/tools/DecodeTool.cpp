// vistrel-decode: shows what the decoder makes of APRS packet lines, one tab-separated
// row per line read from standard input.

#include "aprs/Decoder.h"
#include "base/NumberText.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage =
    "Usage: vistrel-decode [--header] [--stats] < packets.txt\n"
    "\n"
    "Reads APRS packet lines in monitor form (SOURCE>DEST,PATH:INFORMATION), one per\n"
    "line feed, from standard input and decodes each line exactly as it stands (a CR\n"
    "before the line feed stays part of the line). Prints one tab-separated row per\n"
    "line to standard output with these columns:\n"
    "\n"
    "  result        1 when the information field decoded, else 0\n"
    "  hasPosition   1 when the line yielded a position, else 0\n"
    "  stationName   source callsign, or the object's name\n"
    "  destinationPath, dataTypeName, symbolTable, symbolCode\n"
    "  latitude, longitude   signed decimal degrees (north and east positive)\n"
    "  speed (knots), course (degrees), altitude (feet)\n"
    "  windSpeed, windDirection, temperature   as received\n"
    "\n"
    "Numbers use '.' as decimal point. In text columns a backslash, tab, CR and LF are\n"
    "written as \\\\, \\t, \\r and \\n, and every other byte outside 32..126 as \\xHH.\n"
    "\n"
    "  --header   print a header row first\n"
    "  --stats    print the counts of lines received and decoded on standard error\n"
    "  --help     show this text\n";

constexpr std::string_view headerRow =
    "result\thasPosition\tstationName\tdestinationPath\tdataTypeName\tsymbolTable\t"
    "symbolCode\tlatitude\tlongitude\tspeed\tcourse\taltitude\twindSpeed\twindDirection\t"
    "temperature\n";

void appendEscaped(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (c >= 32 && c <= 126) {
                out += static_cast<char>(c);
            } else {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    }
}

void appendRow(std::string& out, bool result, const PacketFields& f)
{
    out += result ? '1' : '0';
    out += '\t';
    out += f.hasPosition ? '1' : '0';
    for (const std::string* text :
         {&f.stationName, &f.destinationPath, &f.dataTypeName, &f.symbolTable, &f.symbolCode}) {
        out += '\t';
        appendEscaped(out, *text);
    }
    for (double value : {DecimalDegrees(f.latDegrees, f.latMinutes, f.latSeconds),
                         DecimalDegrees(f.lonDegrees, f.lonMinutes, f.lonSeconds), f.speed,
                         f.course, f.altitude}) {
        out += '\t';
        out += numberText(value);
    }
    for (const std::string* text : {&f.windSpeed, &f.windDirection, &f.temperature}) {
        out += '\t';
        appendEscaped(out, *text);
    }
    out += '\n';
}

bool writeAll(const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int main(int argc, char** argv)
{
    bool header = false;
    bool stats = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--header") == 0) {
            header = true;
        } else if (std::strcmp(argv[i], "--stats") == 0) {
            stats = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "vistrel-decode: unknown option '%s'\n\n%s", argv[i], usage);
            return 2;
        }
    }

    Decoder decoder;
    decoder.initDecoder();

    std::string out;
    if (header)
        out += headerRow;

    // Lines are cut from a large read buffer; a line longer than the buffer is carried over.
    std::string pending;
    std::string line;
    static char buffer[1 << 16];
    size_t got;
    auto decodeOne = [&](std::string_view text) {
        line.assign(text);
        const bool result = decoder.decodeLine(line);
        appendRow(out, result, decoder.fields());
        if (out.size() >= (1 << 16)) {
            if (!writeAll(out))
                return false;
            out.clear();
        }
        return true;
    };
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        std::string_view chunk(buffer, got);
        size_t start = 0;
        for (size_t nl = chunk.find('\n'); nl != std::string_view::npos;
             nl = chunk.find('\n', start)) {
            bool ok;
            if (pending.empty()) {
                ok = decodeOne(chunk.substr(start, nl - start));
            } else {
                pending.append(chunk.substr(start, nl - start));
                ok = decodeOne(pending);
                pending.clear();
            }
            if (!ok) {
                std::fputs("vistrel-decode: cannot write to standard output\n", stderr);
                return 1;
            }
            start = nl + 1;
        }
        pending.append(chunk.substr(start));
    }
    if (std::ferror(stdin)) {
        std::fputs("vistrel-decode: cannot read standard input\n", stderr);
        return 1;
    }
    // A last line without a line feed is a line like the others.
    if (!pending.empty() && !decodeOne(pending)) {
        std::fputs("vistrel-decode: cannot write to standard output\n", stderr);
        return 1;
    }
    if (!writeAll(out) || std::fflush(stdout) != 0) {
        std::fputs("vistrel-decode: cannot write to standard output\n", stderr);
        return 1;
    }
    if (stats) {
        std::fprintf(stderr, "packetsReceived\t%ld\ngoodPackets\t%ld\n",
                     static_cast<long>(decoder.packetsReceived()),
                     static_cast<long>(decoder.goodPackets()));
    }
    return 0;
}
