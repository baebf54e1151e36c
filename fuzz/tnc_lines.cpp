// The TNC line cutter on arbitrary text cut at arbitrary points. Checked: the lines and
// the unfinished rest are those of a plain split at CR and LF (lines of 10 characters or
// fewer and lines over the longest kept are dropped, each over-long line counted once),
// the same however the text is cut, and the unfinished rest never outgrows the longest line.

#include "FuzzSupport.h"

#include "links/TncLineCutter.h"

#include <string>
#include <vector>

namespace {

struct Outcome {
    std::vector<std::string> lines;
    std::string pending;
    std::uint64_t overlong = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome split(std::string_view text, std::size_t longest)
{
    Outcome outcome;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != '\r' && text[i] != '\n')
            continue;
        const std::string_view line = text.substr(start, i - start);
        if (line.size() > longest)
            ++outcome.overlong;
        else if (end)
            outcome.pending = line;
        else if (line.size() >= TncLineCutter::shortestLineKept)
            outcome.lines.emplace_back(line);
        start = i + 1;
    }
    return outcome;
}

Outcome cut(const std::vector<std::string_view>& reads, std::size_t longest)
{
    TncLineCutter cutter(longest);
    Outcome outcome;
    for (std::string_view read : reads) {
        cutter.append(read, [&](const std::string& line) { outcome.lines.push_back(line); });
        FUZZ_CHECK(cutter.pending().size() <= longest);
    }
    outcome.pending = cutter.pending();
    outcome.overlong = cutter.overlongLines();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CutStream stream = cutStream(bytesOf(data, size));
    const std::vector<std::string_view> whole{stream.whole};
    // The real limit, and one that the input's first byte sets low so that lines reach it.
    const std::size_t small = TncLineCutter::shortestLineKept + (size > 0 ? data[0] % 64 : 0);
    for (std::size_t longest : {TncLineCutter::defaultLongestLine, small}) {
        const Outcome expected = split(stream.whole, longest);
        FUZZ_CHECK(cut(whole, longest) == expected);
        FUZZ_CHECK(cut(stream.reads, longest) == expected);
    }
    return 0;
}
