/*
 * Feeds KISS byte streams to KissDeframer and checks the frames, the error counters and the amount
 * of data it holds. Each table entry runs whole, one byte at a time and cut in two at every
 * position, since the deframer keeps a half-read frame between calls and a serial or network read
 * can end anywhere. Separate tests cover a reset made from inside the frame handler and a frame
 * that never ends.
 */
#include "links/KissDeframer.h"

#include "support/KissTestFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// An own copy of a frame, kept for comparison after the handler has returned. The defaulted
// operator== lets EXPECT_EQ compare whole vectors.
struct SeenFrame {
    int port;
    int type;
    std::string data;
    bool operator==(const SeenFrame&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SeenFrame. Without it a failure would show the frame as raw memory.
void PrintTo(const SeenFrame& f, std::ostream* out)
{
    *out << "{port " << f.port << ", type " << f.type << ", " << testing::PrintToString(f.data)
         << "}";
}

// All reads go to the same deframer, so a frame begun in one read can end in the next.
std::vector<SeenFrame> deframe(KissDeframer& deframer, const std::vector<std::string_view>& reads)
{
    std::vector<SeenFrame> seen;
    for (std::string_view read : reads)
        deframer.feed(read, [&](const KissFrame& f) { seen.push_back({f.port, f.type, f.data}); });
    return seen;
}

struct Case {
    const char* name;
    std::string stream;
    std::vector<SeenFrame> frames;
    // The last three fields are given by position: 0, 1, 4 at the end of an entry means no bad
    // escape, one oversized frame and a limit of 4 bytes.
    std::uint64_t badEscapes = 0;
    std::uint64_t oversized = 0;
    std::size_t maxFrameLength = KissDeframer::defaultMaxFrameLength;
};

// The literals are split because a hex escape swallows every hex digit after it: "\x00abc" would
// be one character. The first byte of a frame holds the port in its high half and the type in its
// low half, so 0x31 is port 3, type 1. That is also why "\r\ncmd:" between frames becomes type 13:
// CR is 0x0D. The length limit covers data after unescaping, so four escape pairs, eight bytes on
// the wire, fit a limit of 4.
const Case cases[] = {
    {"OneDataFrame",
     "\xC0\x00"
     "abc\xC0"s,
     {{0, 0, "abc"}}},
    {"EscapedFendAndFesc",
     "\xC0\x00"
     "a\xDB\xDC"
     "b\xDB\xDD"
     "c\xC0"s,
     {{0, 0,
       "a\xC0"
       "b\xDB"
       "c"}}},
    // Dire Wolf sent DB DC C0 DD as DB DD DC DB DC DD.
    {"EscapesUnescapedInOnePass",
     "\xC0\x00\xDB\xDD\xDC\xDB\xDC\xDD\xC0"s,
     {{0, 0, "\xDB\xDC\xC0\xDD"}}},
    {"LoneTfendAndTfescAreData", "\xC0\x00\xDC\xDD\xC0"s, {{0, 0, "\xDC\xDD"}}},
    {"BackToBackFramesShareNoFend",
     "\xC0\x00"
     "one\xC0\xC0\x00"
     "two\xC0"s,
     {{0, 0, "one"}, {0, 0, "two"}}},
    {"OneFendBetweenFrames",
     "\xC0\x00"
     "one\xC0\x00"
     "two\xC0"s,
     {{0, 0, "one"}, {0, 0, "two"}}},
    {"EmptyFramesAreNothing",
     "\xC0\xC0\xC0\xC0\x00"
     "x\xC0\xC0"s,
     {{0, 0, "x"}}},
    {"PortAndTypeNibbles",
     "\xC0\x31"
     "p3\xC0\xC0\x06TNC:\xC0"s,
     {{3, 1, "p3"}, {0, 6, "TNC:"}}},
    {"BytesBeforeTheFirstFendDropped",
     "ame\xC0\x00"
     "tail\xC0"s,
     {{0, 0, "tail"}}},
    {"UnfinishedFrameNotHandedOn",
     "\xC0\x00"
     "whole\xC0\xC0\x00"
     "half"s,
     {{0, 0, "whole"}}},
    // A reply to a CR that Dire Wolf sends outside any frame comes out as a frame of type D.
    {"TextBetweenFramesIsAFrameOfItsOwn",
     "\xC0\x00"
     "a\xC0\r\ncmd:\xC0\x00"
     "b\xC0"s,
     {{0, 0, "a"}, {0, 13, "\ncmd:"}, {0, 0, "b"}}},
    {"BadEscapeDropsTheFrame",
     "\xC0\x00"
     "bad\xDB"
     "x\xC0\xC0\x00"
     "good\xC0"s,
     {{0, 0, "good"}},
     1},
    {"FendAfterFescDropsTheFrame",
     "\xC0\x00"
     "bad\xDB\xC0\x00"
     "good\xC0"s,
     {{0, 0, "good"}},
     1},
    {"OverlongFrameSkipped",
     "\xC0\x00"
     "12345\xC0\xC0\x00"
     "1234\xC0"s,
     {{0, 0, "1234"}},
     0,
     1,
     4},
    {"FrameAtTheLimitKept",
     "\xC0\x00"
     "1234\xC0"s,
     {{0, 0, "1234"}},
     0,
     0,
     4},
    {"EscapedBytesCountOnce",
     "\xC0\x00\xDB\xDC\xDB\xDC\xDB\xDC\xDB\xDC\xC0"s,
     {{0, 0, "\xC0\xC0\xC0\xC0"}},
     0,
     0,
     4},
};

class KissDeframerTest : public testing::TestWithParam<Case> { };

TEST_P(KissDeframerTest, GivesTheSameFramesWholeByteByByteAndCutAnywhere)
{
    const Case& c = GetParam();
    {
        KissDeframer deframer(c.maxFrameLength);
        EXPECT_EQ(deframe(deframer, {c.stream}), c.frames);
        EXPECT_EQ(deframer.badEscapes(), c.badEscapes);
        EXPECT_EQ(deframer.oversizedFrames(), c.oversized);
        // The extra byte leaves room for the port and type byte, which the limit on data does not
        // include.
        EXPECT_LE(deframer.bufferedBytes(), c.maxFrameLength + 1);
    }
    {
        KissDeframer deframer(c.maxFrameLength);
        std::vector<std::string_view> bytes;
        // Separates every escape pair and every FEND from its neighbours. The views point into the
        // parameter's own string, which outlives the loop.
        for (std::size_t i = 0; i < c.stream.size(); ++i)
            bytes.push_back(std::string_view(c.stream).substr(i, 1));
        EXPECT_EQ(deframe(deframer, bytes), c.frames);
    }
    // The counters are checked again here because a frame dropped across two reads must still
    // count once.
    for (std::size_t cut = 0; cut <= c.stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        KissDeframer deframer(c.maxFrameLength);
        const std::string_view stream(c.stream);
        EXPECT_EQ(deframe(deframer, {stream.substr(0, cut), stream.substr(cut)}), c.frames);
        EXPECT_EQ(deframer.badEscapes(), c.badEscapes);
        EXPECT_EQ(deframer.oversizedFrames(), c.oversized);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, KissDeframerTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(KissDeframerResetTest, AResetFromTheHandlerDropsTheRestOfTheRead)
{
    KissDeframer deframer;
    std::vector<std::string> seen;
    // Two whole frames and the start of a third arrive in one read. The reset in the handler for
    // "one" must stop feed from handing on "two" and from keeping "par".
    const std::string stream = kissFrame("one") + kissFrame("two") + "\xC0\x00par"s;
    deframer.feed(stream, [&](const KissFrame& f) {
        seen.push_back(f.data);
        deframer.reset();
    });
    EXPECT_EQ(seen, std::vector<std::string>{"one"});
    EXPECT_EQ(deframer.bufferedBytes(), 0u);
    // After a reset the deframer waits for a FEND: the tail of a cut frame is no frame.
    deframer.feed("tial\xC0" + kissFrame("three"),
                  [&](const KissFrame& f) { seen.push_back(f.data); });
    // Had "par" been kept, the next read would have completed it to "partial".
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "three"}));
}

TEST(KissDeframerResetTest, AnOverlongFrameHoldsNoMoreThanTheLimit)
{
    // The flood has no closing FEND, so the count of 1 shows that an overlong frame is counted as
    // soon as it passes the limit, and only once however many bytes follow.
    KissDeframer deframer(16);
    const std::string flood = "\xC0\x00"s + std::string(100000, 'x');
    deframer.feed(flood, [](const KissFrame&) { ADD_FAILURE() << "no frame expected"; });
    EXPECT_LE(deframer.bufferedBytes(), 17u);
    EXPECT_EQ(deframer.oversizedFrames(), 1u);
    std::vector<std::string> seen;
    // The FEND in front ends the flood, and the deframer is back to normal for the frame after it.
    deframer.feed("\xC0" + kissFrame("next"), [&](const KissFrame& f) { seen.push_back(f.data); });
    EXPECT_EQ(seen, std::vector<std::string>{"next"});
}

}  // namespace
