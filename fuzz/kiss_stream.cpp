// The KISS stream on arbitrary bytes cut at arbitrary points. Checked: the deframer gives
// exactly the frames a plain split of the stream at FEND finds (bytes before the first
// FEND dropped, escapes undone, frames with a bad escape or over the limit dropped), the
// same however the stream is cut, and holds no more than the longest frame it accepts; a
// reset from inside the frame handler drops the rest of that read; the stream's lines are
// the converted data frames, the same whole or cut.

#include "FuzzSupport.h"

#include "links/Ax25UiFrame.h"
#include "links/KissDeframer.h"
#include "links/KissStream.h"

#include <optional>
#include <string>
#include <vector>

namespace {

struct Frame {
    int command;
    std::string data;
    bool operator==(const Frame&) const = default;
};

// The frames complete in `stream`, found without the deframer.
std::vector<Frame> walk(std::string_view stream, std::size_t maxFrameLength)
{
    std::vector<Frame> frames;
    std::size_t start = stream.find('\xC0');
    while (start != std::string_view::npos) {
        const std::size_t end = stream.find('\xC0', start + 1);
        if (end == std::string_view::npos)
            break;
        const std::string_view escaped = stream.substr(start + 1, end - start - 1);
        std::string raw;
        bool good = true;
        for (std::size_t i = 0; i < escaped.size() && good; ++i) {
            if (escaped[i] != '\xDB') {
                raw += escaped[i];
            } else if (i + 1 < escaped.size() &&
                       (escaped[i + 1] == '\xDC' || escaped[i + 1] == '\xDD')) {
                raw += escaped[++i] == '\xDC' ? '\xC0' : '\xDB';
            } else {
                good = false;
            }
        }
        if (good && !raw.empty() && raw.size() <= maxFrameLength + 1)
            frames.push_back({static_cast<unsigned char>(raw[0]), raw.substr(1)});
        start = end;
    }
    return frames;
}

std::vector<Frame> deframe(const std::vector<std::string_view>& reads, std::size_t maxFrameLength)
{
    KissDeframer deframer(maxFrameLength);
    std::vector<Frame> frames;
    for (std::string_view read : reads) {
        deframer.feed(read, [&](const KissFrame& f) {
            FUZZ_CHECK(f.port < 16 && f.type < 16);
            frames.push_back({f.port << 4 | f.type, f.data});
        });
        FUZZ_CHECK(deframer.bufferedBytes() <= maxFrameLength + 1);
    }
    return frames;
}

std::vector<std::string> streamLines(const std::vector<std::string_view>& reads)
{
    KissStream stream;
    std::vector<std::string> lines;
    for (std::string_view read : reads)
        stream.feed(read, [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CutStream cut = cutStream(bytesOf(data, size));
    const std::vector<std::string_view> whole{cut.whole};

    // The real limit, and a small one so that skipping is reached often.
    for (std::size_t limit : {KissDeframer::defaultMaxFrameLength, std::size_t{24}}) {
        const std::vector<Frame> expected = walk(cut.whole, limit);
        FUZZ_CHECK(deframe(whole, limit) == expected);
        FUZZ_CHECK(deframe(cut.reads, limit) == expected);
    }

    const std::vector<Frame> frames = walk(cut.whole, KissDeframer::defaultMaxFrameLength);
    std::vector<std::string> expectedLines;
    for (const Frame& frame : frames) {
        if ((frame.command & 0x0F) != 0)
            continue;
        if (const std::optional<std::string> line = ax25UiFrameToLine(frame.data)) {
            // At most 3 bytes longer than the frame for each of up to 10 addresses.
            FUZZ_CHECK(line->size() <= frame.data.size() + 30);
            expectedLines.push_back(*line);
        }
    }
    FUZZ_CHECK(streamLines(whole) == expectedLines);
    FUZZ_CHECK(streamLines(cut.reads) == expectedLines);

    // A reset from the handler after the first frame drops the rest of that read.
    if (!frames.empty()) {
        KissDeframer deframer;
        std::size_t seen = 0;
        deframer.feed(cut.whole, [&](const KissFrame&) {
            ++seen;
            deframer.reset();
        });
        FUZZ_CHECK(seen == 1);
        FUZZ_CHECK(deframer.bufferedBytes() == 0);
    }
    return 0;
}
