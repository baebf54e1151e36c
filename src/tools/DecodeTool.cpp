// vistrel-decode: shows what the decoder makes of APRS packet lines, one tab-separated
// row per line read from standard input.

#include "aprs/Decoder.h"
#include "base/NumberText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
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
    "  comment       what the station says: its comment without the extensions that were\n"
    "                read, the object's or item's comment, or the status text\n"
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
    "temperature\tcomment\n";

// Bytes written as they are in text columns.
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 32; c <= 126; ++c)
        plain[static_cast<std::size_t>(c)] = c != '\\';
    return plain;
}();

// True when none of the eight bytes of `word` needs escaping: each is from 32 to 126 and
// none is a backslash. Packet texts are almost all plain, so they are checked and copied
// eight bytes at a time.
bool allPlain(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = 0x8080808080808080;
    const std::uint64_t below32 = (word - 32 * ones) & ~word & highBits;
    const std::uint64_t above126 = ((word + ones) | word) & highBits;
    const std::uint64_t backslashes = word ^ ('\\' * ones);
    const std::uint64_t backslash = (backslashes - ones) & ~backslashes & highBits;
    return (below32 | above126 | backslash) == 0;
}

// Writes `text` escaped to `out`, byte by byte.
[[gnu::noinline]] char* writeEscapedBytes(char* out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (plainBytes[c]) {
            *out++ = byte;
            continue;
        }
        *out++ = '\\';
        switch (c) {
        case '\\':
            *out++ = '\\';
            break;
        case '\t':
            *out++ = 't';
            break;
        case '\r':
            *out++ = 'r';
            break;
        case '\n':
            *out++ = 'n';
            break;
        default:
            *out++ = 'x';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 15];
        }
    }
    return out;
}

// Writes `text` escaped to `out`, which has room for four characters per byte. Nearly
// every text is plain: it is checked and copied here in words, the last word overlapping
// the one before it, and only a text that needs escaping goes byte by byte.
[[gnu::always_inline]] inline char* writeEscaped(char* out, std::string_view text)
{
    const char* in = text.data();
    const std::size_t size = text.size();
    if (size >= 8) {
        std::uint64_t word;
        std::size_t done = 0;
        for (; done + 8 < size; done += 8) {
            std::memcpy(&word, in + done, 8);
            if (!allPlain(word))
                return writeEscapedBytes(out, text);
            std::memcpy(out + done, &word, 8);
        }
        std::memcpy(&word, in + size - 8, 8);
        if (!allPlain(word))
            return writeEscapedBytes(out, text);
        std::memcpy(out + size - 8, &word, 8);
        return out + size;
    }
    if (size >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, in, 4);
        std::memcpy(&last, in + size - 4, 4);
        if (!allPlain(first | std::uint64_t{last} << 32))
            return writeEscapedBytes(out, text);
        std::memcpy(out, &first, 4);
        std::memcpy(out + size - 4, &last, 4);
        return out + size;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (!plainBytes[static_cast<unsigned char>(in[i])])
            return writeEscapedBytes(out, text);
        out[i] = in[i];
    }
    return out + size;
}

// Standard output through one buffer. Rows are written straight into it, so a row needs no
// string of its own; the buffer is written out when the next row might not fit.
class Output {
public:
    // Room for `size` characters at the returned place; commit() what was written.
    char* reserve(std::size_t size)
    {
        if (used_ + size > buffer_.size()) {
            flush();
            if (size > buffer_.size())
                buffer_.resize(size);
        }
        return buffer_.data() + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

    void flush()
    {
        if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, stdout) != used_)
            failed_ = true;
        used_ = 0;
    }
    bool failed() const { return failed_; }

private:
    std::string buffer_ = std::string(std::size_t{1} << 16, '\0');
    std::size_t used_ = 0;
    bool failed_ = false;
};

void writeRow(Output& output, bool result, const PacketFields& f)
{
    const std::string* const textsFromTheAir[] = {
        &f.stationName, &f.destinationPath, &f.symbolTable, &f.symbolCode,
        &f.windSpeed,   &f.windDirection,   &f.temperature, &f.comment};
    const double numbers[] = {DecimalDegrees(f.latDegrees, f.latMinutes, f.latSeconds),
                              DecimalDegrees(f.lonDegrees, f.lonMinutes, f.lonSeconds), f.speed,
                              f.course, f.altitude};
    // Escaping at most quadruples a text; the type name is the decoder's own plain text.
    std::size_t size = 32 + std::size(numbers) * maxNumberTextLength + f.dataTypeName.size();
    for (const std::string* text : textsFromTheAir)
        size += 4 * text->size();

    char* out = output.reserve(size);
    *out++ = result ? '1' : '0';
    *out++ = '\t';
    *out++ = f.hasPosition ? '1' : '0';
    *out++ = '\t';
    out = writeEscaped(out, f.stationName);
    *out++ = '\t';
    out = writeEscaped(out, f.destinationPath);
    *out++ = '\t';
    out = std::copy(f.dataTypeName.begin(), f.dataTypeName.end(), out);
    *out++ = '\t';
    out = writeEscaped(out, f.symbolTable);
    *out++ = '\t';
    out = writeEscaped(out, f.symbolCode);
    for (double value : numbers) {
        *out++ = '\t';
        out = writeNumberText(out, value);
    }
    for (const std::string* text : {&f.windSpeed, &f.windDirection, &f.temperature, &f.comment}) {
        *out++ = '\t';
        out = writeEscaped(out, *text);
    }
    *out++ = '\n';
    output.commit(out);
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

    Output output;
    if (header) {
        char* out = output.reserve(headerRow.size());
        output.commit(std::copy(headerRow.begin(), headerRow.end(), out));
    }

    // Lines are cut from a large read buffer; a line longer than the buffer is carried over.
    std::string pending;
    static char buffer[1 << 16];
    size_t got;
    auto decodeOne = [&](std::string_view text) {
        const bool result = decoder.decodeText(text);
        writeRow(output, result, decoder.fields());
        return !output.failed();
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
    output.flush();
    if (output.failed() || std::fflush(stdout) != 0) {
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
