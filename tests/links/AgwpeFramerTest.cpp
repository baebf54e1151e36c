/*
 * Checks how a byte stream is split into AGWPE frames and how AgwpeStream turns monitored frames
 * into text lines. The helpers build streams, cut them into reads at chosen places and collect the
 * frames that come out, so that one stream can be compared under many cuts. A framer keeps an
 * unfinished frame between calls to feed, which is why the tests also look at bufferedBytes.
 * Frames above the size limit, text that is no monitor line and a reset from inside the handler
 * are covered as well.
 */
#include "links/AgwpeFramer.h"
#include "links/AgwpeStream.h"

#include "support/AgwpeTestFrames.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Owns copies of the frame's fields, so results can outlive the handler call. The defaulted
// comparison covers all four and lets whole vectors be compared.
struct SeenFrame {
    char kind;
    std::string callFrom;
    std::string callTo;
    std::string data;
    bool operator==(const SeenFrame&) const = default;
};

// Returns only the frames completed by these reads. An unfinished one stays in the caller's
// framer, where bufferedBytes can be checked afterwards.
std::vector<SeenFrame> frameAll(AgwpeFramer& framer, const std::vector<std::string_view>& reads)
{
    std::vector<SeenFrame> seen;
    for (std::string_view read : reads)
        framer.feed(read, [&](const AgwpeFrame& f) {
            seen.push_back({f.kind, f.callFrom, f.callTo, f.data});
        });
    return seen;
}

// The cuts must be ascending and within the stream; n cuts give n + 1 reads, and two equal cuts
// give an empty one. The views point into the stream, so it must outlive them.
std::vector<std::string_view> cutAt(std::string_view stream, const std::vector<std::size_t>& cuts)
{
    std::vector<std::string_view> reads;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        reads.push_back(stream.substr(from, cut - from));
        from = cut;
    }
    reads.push_back(stream.substr(from));
    return reads;
}

// A stream as an engine produces it: monitored frames mixed with the engine's own
// transmissions, connected-mode frames, a version reply and an empty frame.
std::string mixedStream()
{
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    std::string binary("\x00\xff\x01\r\n\x00", 6);
    return agwpeFrame('U', agwpeMonitorText("N0CALL To APRS <UI pid=F0 Len=5 >[12:00:00]", ">test"),
                      "N0CALL", "APRS") +
           agwpeFrame('R', std::string("\x07\x00\x00\x00\x02\x00\x00\x00", 8)) +
           agwpeFrame('T', "own transmission", "MYCALL", "APRS") + agwpeFrame('K', binary) +
           agwpeFrame('S', "*** CONNECTED") + agwpeFrame('y', "") +
           agwpeFrame(
               'U',
               agwpeMonitorText("W1AW-9 To APZ123 Via WIDE1-1,WIDE2-1 <UI pid=F0 Len=4 >[12:00:01]",
                                "=abc"),
               "W1AW-9", "APZ123", 1);
}

TEST(AgwpeFramerTest, ReadsHeaderFieldsAndDataOfADireWolfFrame)
{
    // A "U" frame captured from Dire Wolf 1.6, data length 0x74 = 116.
    const std::string frame =
        std::string("\0\0\0\0U\0\0\0N0CALL-9\0\0APRS\0\0\0\0\0\0t\0\0\0\0\0\0\0", 36) +
        " 1:Fm N0CALL-9 To APRS Via WIDE1-1,WIDE2-1 <UI pid=F0 Len=36 PF=0 >[22:55:27]\r"
        "!4903.50N/07201.75W>088/036/A=001234\r" +
        std::string(1, '\0');
    // Proves the literal itself before it is used: the byte 't' at offset 28 is the data length,
    // 116, after a 36-byte header.
    ASSERT_EQ(frame.size(), 36u + 116u);
    AgwpeFramer framer;
    const auto seen = frameAll(framer, {frame});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, 'U');
    EXPECT_EQ(seen[0].callFrom, "N0CALL-9");
    EXPECT_EQ(seen[0].callTo, "APRS");
    EXPECT_EQ(seen[0].data, frame.substr(36));
    EXPECT_EQ(framer.bufferedBytes(), 0u);

    // The same bytes through the stream class: the monitor header is rebuilt as sender,
    // destination and path, and the closing carriage return and zero byte are gone.
    AgwpeStream stream;
    std::vector<std::string> lines;
    stream.feed(frame, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(lines, std::vector<std::string>{
                         "N0CALL-9>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W>088/036/A=001234"});
}

TEST(AgwpeFramerTest, SameFramesWhateverTheCutsOfTheStream)
{
    const std::string stream = mixedStream() + mixedStream();
    AgwpeFramer whole;
    const auto expected = frameAll(whole, {stream});
    // Two copies of seven frames. The indexes below follow their order in mixedStream: 1 is the
    // version reply, 3 the binary data, 5 the empty frame and 6 the second monitored one.
    ASSERT_EQ(expected.size(), 14u);
    EXPECT_EQ(expected[1].kind, 'R');
    EXPECT_EQ(expected[3].data, std::string("\x00\xff\x01\r\n\x00", 6));
    EXPECT_EQ(expected[5].data, "");
    EXPECT_EQ(expected[6].callFrom, "W1AW-9");

    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < stream.size(); ++i)
        bytes.push_back(std::string_view(stream).substr(i, 1));
    AgwpeFramer byByte;
    EXPECT_EQ(frameAll(byByte, bytes), expected);

    std::mt19937 random(20240601);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::size_t> cuts;
        // A step of 0 yields an empty read, while up to 90 bytes can span the 36-byte header and
        // run into later frames.
        std::uniform_int_distribution<std::size_t> step(0, 90);
        for (std::size_t at = step(random); at < stream.size(); at += step(random))
            cuts.push_back(at);
        AgwpeFramer framer;
        ASSERT_EQ(frameAll(framer, cutAt(stream, cuts)), expected) << "round " << round;
        EXPECT_EQ(framer.bufferedBytes(), 0u);
    }
}

TEST(AgwpeFramerTest, FrameSplitOverSeveralReadsIsCompletedByTheNext)
{
    const std::string frame =
        agwpeFrame('U', agwpeMonitorText("A1BC To APRS <UI pid=F0 Len=3 >[00:00:00]", ">hi"));
    std::vector<std::size_t> headerByteByByte;
    for (std::size_t i = 1; i <= 36; ++i)
        headerByteByByte.push_back(i);
    // Cuts inside the header, exactly at its end, inside the data, on both sides of the boundary,
    // and after each single header byte.
    const std::vector<std::vector<std::size_t>> cutsList = {{10},     {36},     {40},
                                                            {20, 50}, {35, 37}, headerByteByByte};
    for (const auto& cuts : cutsList) {
        AgwpeFramer framer;
        std::vector<SeenFrame> seen;
        const auto reads = cutAt(frame, cuts);
        for (std::size_t i = 0; i < reads.size(); ++i) {
            framer.feed(reads[i], [&](const AgwpeFrame& f) {
                seen.push_back({f.kind, f.callFrom, f.callTo, f.data});
            });
            // The frame must appear with the last read, neither earlier nor twice.
            EXPECT_EQ(seen.size(), i + 1 == reads.size() ? 1u : 0u) << "after read " << i;
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].data, frame.substr(36));
    }
}

TEST(AgwpeFramerTest, OversizedFrameIsSkippedByItsLengthWithoutBeingKept)
{
    AgwpeFramer framer(100);
    const std::string big = agwpeFrame('U', std::string(1000, 'x'));
    const std::string good = agwpeFrame('U', "after");
    std::vector<std::string> data;
    // Reads of 7 bytes spread header and data over many calls. The frame after it is recognised
    // only if exactly 1000 data bytes are skipped; one more or fewer would shift its header.
    for (std::size_t i = 0; i < big.size(); i += 7) {
        framer.feed(std::string_view(big).substr(i, 7),
                    [&](const AgwpeFrame& f) { data.push_back(f.data); });
        EXPECT_LE(framer.bufferedBytes(), AgwpeFramer::headerSize);
    }
    framer.feed(good, [&](const AgwpeFrame& f) { data.push_back(f.data); });
    EXPECT_EQ(data, std::vector<std::string>{"after"});
    EXPECT_EQ(framer.oversizedFrames(), 1u);
}

TEST(AgwpeFramerTest, GiganticLengthReservesNothing)
{
    AgwpeFramer framer;
    std::string header = agwpeFrame('U', "");
    // Bytes 28 to 31 hold the data length, here 4294967295. The 8 MiB fed below fall far short of
    // that, so the framer is still skipping at the end and has counted the frame just once.
    header[28] = header[29] = header[30] = header[31] = '\xff';
    int frames = 0;
    framer.feed(header, [&](const AgwpeFrame&) { ++frames; });
    const std::string chunk(1 << 20, 'z');
    for (int i = 0; i < 8; ++i) {
        framer.feed(chunk, [&](const AgwpeFrame&) { ++frames; });
        EXPECT_EQ(framer.bufferedBytes(), 0u);
    }
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(framer.oversizedFrames(), 1u);
}

TEST(AgwpeStreamTest, HandsOnEveryMonitoredFrameAndNothingElse)
{
    // Each mixed stream holds two monitored frames, hence four lines. The odd text between them is
    // the one counted as dropped; frames of other kinds give no line and are not counted.
    const std::string stream =
        mixedStream() + agwpeFrame('U', "not a monitor text") + mixedStream();
    AgwpeStream agwpe;
    std::vector<std::string> lines;
    agwpe.feed(stream, [&](const std::string& line) { lines.push_back(line); });
    const std::vector<std::string> expected = {
        "N0CALL>APRS:>test", "W1AW-9>APZ123,WIDE1-1,WIDE2-1:=abc", "N0CALL>APRS:>test",
        "W1AW-9>APZ123,WIDE1-1,WIDE2-1:=abc"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(agwpe.droppedTexts(), 1u);
}

TEST(AgwpeStreamTest, ResetFromTheLineHandlerDropsTheRestOfTheRead)
{
    const std::string one =
        agwpeFrame('U', agwpeMonitorText("A1BC To APRS <UI pid=F0 Len=3 >[00:00:00]", ">one"));
    const std::string two =
        agwpeFrame('U', agwpeMonitorText("A1BC To APRS <UI pid=F0 Len=3 >[00:00:00]", ">two"));
    AgwpeStream agwpe;
    std::vector<std::string> lines;
    auto switchOffAtFirst = [&](const std::string& line) {
        lines.push_back(line);
        // Called while feed is still working through the read, so the framer's buffer is emptied
        // under its own loop. The second frame and the 20 bytes after it must then be discarded.
        agwpe.reset();
    };
    agwpe.feed(one + two + two.substr(0, 20), switchOffAtFirst);
    EXPECT_EQ(lines, std::vector<std::string>{"A1BC>APRS:>one"});
    EXPECT_EQ(agwpe.framer().bufferedBytes(), 0u);
    // Starts cleanly at a header. Had the 20 bytes been kept, they would be taken as the start of
    // this frame.
    agwpe.feed(two, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(lines.back(), "A1BC>APRS:>two");
}

TEST(AgwpeFramerTest, MonitoringRequestIs36BytesWithKindM)
{
    std::string expected(36, '\0');
    // The kind is at offset 4, and 0x6d is a lower-case 'm'. The length bytes stay zero, so the
    // request is a header without data.
    expected[4] = 0x6d;
    EXPECT_EQ(agwpeMonitoringRequest(), expected);
}

}  // namespace
