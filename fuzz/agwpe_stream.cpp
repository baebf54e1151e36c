// The AGWPE stream on arbitrary bytes cut at arbitrary points. Checked: the framer gives
// exactly the frames a plain walk over the stream finds (36-byte header, data of the length
// the header says, over-long frames skipped), the same however the stream is cut, and
// holds no more than a header and the longest data it accepts; a reset from inside the
// frame handler drops the rest of that read; the stream's lines are the monitor texts of
// its "U" frames. The monitor-text rewrite keeps any information field byte for byte but
// for the CR and LF at its end.

#include "FuzzSupport.h"

#include "links/AgwpeFramer.h"
#include "links/AgwpeStream.h"
#include "links/MonitorText.h"

#include <optional>
#include <string>
#include <vector>

namespace {

std::uint32_t lengthField(std::string_view header)
{
    std::uint32_t value = 0;
    for (int i = 31; i >= 28; --i)
        value = (value << 8) | static_cast<unsigned char>(header[static_cast<std::size_t>(i)]);
    return value;
}

std::string untilNul(std::string_view field)
{
    return std::string(field.substr(0, field.find('\0')));
}

struct Frame {
    char kind;
    std::string callFrom;
    std::string callTo;
    std::string data;
    bool operator==(const Frame&) const = default;
};

// The frames complete in `stream`, found without the framer.
std::vector<Frame> walk(std::string_view stream, std::uint32_t maxDataLength)
{
    std::vector<Frame> frames;
    while (stream.size() >= AgwpeFramer::headerSize) {
        const std::string_view header = stream.substr(0, AgwpeFramer::headerSize);
        const std::uint64_t length = lengthField(header);
        stream.remove_prefix(AgwpeFramer::headerSize);
        if (length > stream.size())
            break;
        if (length <= maxDataLength)
            frames.push_back({header[4], untilNul(header.substr(8, 10)),
                              untilNul(header.substr(18, 10)),
                              std::string(stream.substr(0, length))});
        stream.remove_prefix(length);
    }
    return frames;
}

std::vector<Frame> frameReads(const std::vector<std::string_view>& reads,
                              std::uint32_t maxDataLength)
{
    AgwpeFramer framer(maxDataLength);
    std::vector<Frame> frames;
    for (std::string_view read : reads) {
        framer.feed(read, [&](const AgwpeFrame& f) {
            FUZZ_CHECK(f.callFrom.find('\0') == std::string::npos);
            FUZZ_CHECK(f.callTo.find('\0') == std::string::npos);
            frames.push_back({f.kind, f.callFrom, f.callTo, f.data});
        });
        FUZZ_CHECK(framer.bufferedBytes() <= AgwpeFramer::headerSize + maxDataLength);
    }
    return frames;
}

std::vector<std::string> streamLines(const std::vector<std::string_view>& reads)
{
    AgwpeStream stream;
    std::vector<std::string> lines;
    for (std::string_view read : reads)
        stream.feed(read, [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

// The information field must come back unchanged from both engines' forms of the text,
// on radio ports whose numbers have one to three digits.
void checkInformationKept(std::string_view bytes)
{
    std::string information(bytes.substr(0, bytes.find('\0')));
    // A field ending in CR cannot be told from the engine's closing CRs; every link drops CR
    // and LF at the end of the field.
    while (!information.empty() && (information.back() == '\r' || information.back() == '\n'))
        information.pop_back();
    const std::string expected = "N0CALL-9>APRS,WIDE1-1,WIDE2-1:" + information;
    for (const char* port : {" 1", " 10", " 255"}) {
        const std::string header = std::string(port) +
                                   ":Fm N0CALL-9 To APRS Via WIDE1-1,WIDE2-1 <UI pid=F0 Len=" +
                                   std::to_string(information.size()) + " PF=0 >[22:55:27]\r";
        for (const char* ending : {"\r", "\r\r"}) {
            const std::string text = header + information + ending + std::string(1, '\0');
            const std::optional<std::string> line = monitorTextToLine(text);
            FUZZ_CHECK(line && *line == expected);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CutStream cut = cutStream(bytesOf(data, size));
    const std::vector<std::string_view> whole{cut.whole};

    // The engines' own limit, and a small one so that skipping is reached often.
    for (std::uint32_t limit : {AgwpeFramer::defaultMaxDataLength, std::uint32_t{64}}) {
        const std::vector<Frame> expected = walk(cut.whole, limit);
        FUZZ_CHECK(frameReads(whole, limit) == expected);
        FUZZ_CHECK(frameReads(cut.reads, limit) == expected);
    }

    const std::vector<Frame> frames = walk(cut.whole, AgwpeFramer::defaultMaxDataLength);
    std::vector<std::string> expectedLines;
    for (const Frame& frame : frames) {
        if (frame.kind != 'U')
            continue;
        const std::optional<std::string> line = monitorTextToLine(frame.data);
        if (!line)
            continue;
        FUZZ_CHECK(line->find('\0') == std::string::npos);
        FUZZ_CHECK(line->size() <= frame.data.size());
        expectedLines.push_back(*line);
    }
    FUZZ_CHECK(streamLines(whole) == expectedLines);
    FUZZ_CHECK(streamLines(cut.reads) == expectedLines);

    // A reset from the handler after the first frame: the rest of that read is dropped and
    // the next read starts a new stream.
    if (!frames.empty()) {
        AgwpeFramer framer;
        std::size_t seen = 0;
        framer.feed(cut.whole, [&](const AgwpeFrame&) {
            ++seen;
            framer.reset();
        });
        FUZZ_CHECK(seen == 1);
        FUZZ_CHECK(framer.bufferedBytes() == 0);
    }

    checkInformationKept(cut.whole);
    return 0;
}
