/*
 * Checks what one line does to a Decoder as its caller sees it: the result, the two packet
 * counters, the record of fields, the caller's own string and the texts sent to the trace
 * observer. The table tests build a new Decoder for each row and call initDecoder before the first
 * decode; one test leaves that call out to show what depends on it. The main table decodes a rich
 * weather line first and the row's line second, so it compares counters as differences. The
 * counter test starts near the 32-bit limit through a small access type.
 */
#include "ExpectFields.h"

#include "aprs/Decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Stands outside the unnamed namespace below, because a type of the same name in there would be a
// different one, and access that Decoder grants to this name would not reach it.
struct DecoderTestAccess {
    static void setCounters(Decoder& decoder, std::int32_t received, std::int32_t good)
    {
        // Written directly, since reaching the limit by decoding would take more than two billion
        // lines.
        decoder.packetsReceived_ = received;
        decoder.goodPackets_ = good;
    }
};

namespace {

// The line of a row goes in twice, through decodeLine and then through decodeText. The values
// result, receivedAdded and expected hold for both calls; lineAfter and goodAdded are checked for
// decodeLine alone.
struct DispatchCase {
    const char* name;
    std::string line;
    std::string lineAfter;  // the caller's line after the call
    bool result;
    // A line of fewer than three characters adds to neither counter, a longer one that cannot be
    // decoded adds to this one alone, and a decoded line adds one to both.
    int receivedAdded;
    int goodAdded;
    PacketFields expected;
};

// The report !4903.50N/07201.75W with symbol table "/".
PacketFields plainPosition(std::string station, std::string destinationPath, std::string symbolCode,
                           std::string comment = "")
{
    // 4903.50 is 49 degrees and 3.50 minutes, so 0.50 * 60 = 30 seconds; 07201.75 gives 1 minute
    // and 45 seconds. West puts the minus on the degrees alone, while minutes and seconds stay
    // positive.
    return {.hasPosition = true,
            .stationName = std::move(station),
            .destinationPath = std::move(destinationPath),
            .dataTypeName = "Position without Timestamp",
            .symbolCode = std::move(symbolCode),
            .symbolTable = "/",
            .lonDegrees = -72,
            .lonMinutes = 1,
            .lonSeconds = 45,
            .latDegrees = 49,
            .latMinutes = 3,
            .latSeconds = 30,
            .comment = std::move(comment)};
}

// Each case runs right after a line that fills nearly every field, so the table also
// shows that nothing of one line survives into the next.
const char* const fullLine = "PREV>APRS:!4903.50N/07201.75W_220/004g005t077r000";

// The third-party rows pin down where a line is cut. If the first colon is followed by }, the text
// up to and including :} goes and the rest is decoded as a packet of its own: A:}B>C,D:>x becomes
// B>C,D:>x. The rest is not cut again, so X>Y:}A>B::Q:}C>D:>s ends as a message from A. A :}
// behind an earlier colon is plain text; if it were cut there, a comment could report a position
// under another station's name.
TEST(DispatchTest, LinesCountAndFillFields)
{
    // The length matters after the cut too: ab:} leaves an empty line, which is not counted, while
    // :} alone is too short to be cut and comes back unchanged. A header without > goes whole into
    // destinationPath and leaves stationName empty. The escape \x1c ends at the ( because that is
    // no hex digit; a letter from a to f in its place would be swallowed by the escape.
    const std::vector<DispatchCase> cases = {
        {"two characters", "AB", "AB", false, 0, 0, {}},
        {"empty line", "", "", false, 0, 0, {}},
        {"no colon", "N0CALL>APRS", "N0CALL>APRS", false, 1, 0, {}},
        {"status",
         "N0CALL>APRS:>Back",
         "N0CALL>APRS:>Back",
         true,
         1,
         1,
         {.stationName = "N0CALL",
          .destinationPath = "APRS",
          .dataTypeName = "Status Report",
          .comment = "Back"}},
        {"message",
         "N0CALL>APRS,WIDE1-1::DL1ABC   :hello",
         "N0CALL>APRS,WIDE1-1::DL1ABC   :hello",
         true,
         1,
         1,
         {.stationName = "N0CALL",
          .destinationPath = "APRS,WIDE1-1",
          .dataTypeName = "Message Report"}},
        {"unknown identifier",
         "N0CALL>APRS:Xyz",
         "N0CALL>APRS:Xyz",
         false,
         1,
         0,
         {.stationName = "N0CALL", .destinationPath = "APRS"}},
        {"empty information field",
         "N0CALL>APRS:",
         "N0CALL>APRS:",
         false,
         1,
         0,
         {.stationName = "N0CALL", .destinationPath = "APRS"}},
        {"code 28",
         "N0CALL>APRS:\x1c(_fn\"Oj/",
         "N0CALL>APRS:\x1c(_fn\"Oj/",
         false,
         1,
         0,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = "Current MIC-E"}},
        {"position", "N0CALL>APRS,WIDE2-2:!4903.50N/07201.75W-",
         "N0CALL>APRS,WIDE2-2:!4903.50N/07201.75W-", true, 1, 1,
         plainPosition("N0CALL", "APRS,WIDE2-2", "-")},
        {"header without arrow",
         "NOHEADER:!4903.50N/07201.75W-",
         "NOHEADER:!4903.50N/07201.75W-",
         true,
         1,
         1,
         {.hasPosition = true,
          .destinationPath = "NOHEADER",
          .dataTypeName = "Position without Timestamp",
          .symbolCode = "-",
          .symbolTable = "/",
          .lonDegrees = -72,
          .lonMinutes = 1,
          .lonSeconds = 45,
          .latDegrees = 49,
          .latMinutes = 3,
          .latSeconds = 30}},
        {"third-party packet",
         "IGATE>APRS:}N0CALL>APRS,TCPIP:>status",
         "N0CALL>APRS,TCPIP:>status",
         true,
         1,
         1,
         {.stationName = "N0CALL",
          .destinationPath = "APRS,TCPIP",
          .dataTypeName = "Status Report",
          .comment = "status"}},
        {"real third-party packet from an igate",
         "KB1XYZ-10>APDW16,WIDE2-1:}N0CALL-9>APRS,TCPIP,KB1XYZ-10*:!4903.50N/07201.75W>",
         "N0CALL-9>APRS,TCPIP,KB1XYZ-10*:!4903.50N/07201.75W>", true, 1, 1,
         plainPosition("N0CALL-9", "APRS,TCPIP,KB1XYZ-10*", ">")},
        {":} in a comment places no other station",
         "N0CALL>APRS:!4903.50N/07201.75W-see:}EVIL>APRS:!1000.00N/01000.00E-",
         "N0CALL>APRS:!4903.50N/07201.75W-see:}EVIL>APRS:!1000.00N/01000.00E-", true, 1, 1,
         plainPosition("N0CALL", "APRS", "-", "see:}EVIL>APRS:!1000.00N/01000.00E-")},
        {":} at the end of a comment keeps the position", "N0CALL>APRS:!4903.50N/07201.75W-Hi :}",
         "N0CALL>APRS:!4903.50N/07201.75W-Hi :}", true, 1, 1,
         plainPosition("N0CALL", "APRS", "-", "Hi :}")},
        {":} inside a message is text",
         "N0CALL>APRS::BLN1     :see:}XY",
         "N0CALL>APRS::BLN1     :see:}XY",
         true,
         1,
         1,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = "Message Report"}},
        {":} in a status is text",
         "N0CALL>APRS:>net:}EVIL>APRS:>hi",
         "N0CALL>APRS:>net:}EVIL>APRS:>hi",
         true,
         1,
         1,
         {.stationName = "N0CALL",
          .destinationPath = "APRS",
          .dataTypeName = "Status Report",
          .comment = "net:}EVIL>APRS:>hi"}},
        {"cut in the header",
         "A:}B>C,D:>x",
         "B>C,D:>x",
         true,
         1,
         1,
         {.stationName = "B",
          .destinationPath = "C,D",
          .dataTypeName = "Status Report",
          .comment = "x"}},
        {"only the first cut counts",
         "X>Y:}A>B::Q:}C>D:>s",
         "A>B::Q:}C>D:>s",
         true,
         1,
         1,
         {.stationName = "A", .destinationPath = "B", .dataTypeName = "Message Report"}},
        {"cut at the end", "ab:}", "", false, 0, 0, {}},
        {"cut needs more than two characters", ":}", ":}", false, 0, 0, {}},
        {"second arrow stays in the path",
         "A>B>C:>x",
         "A>B>C:>x",
         true,
         1,
         1,
         {.stationName = "A",
          .destinationPath = "B>C",
          .dataTypeName = "Status Report",
          .comment = "x"}},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder decoder;
        decoder.initDecoder();
        std::string previous = fullLine;
        // ASSERT and not EXPECT: if the filling line fails, the rows prove nothing about
        // leftovers, so the test ends here. decodeLine may shorten the string it is given, so it
        // gets a copy of the constant.
        ASSERT_TRUE(decoder.decodeLine(previous));
        // Read after the filling line, which has already been counted, so that the differences
        // below are the share of this row alone.
        const std::int32_t received = decoder.packetsReceived();
        const std::int32_t good = decoder.goodPackets();

        std::string line = c.line;
        EXPECT_EQ(decoder.decodeLine(line), c.result);
        EXPECT_EQ(line, c.lineAfter);
        EXPECT_EQ(decoder.packetsReceived() - received, c.receivedAdded);
        EXPECT_EQ(decoder.goodPackets() - good, c.goodAdded);
        expectFields(decoder.fields(), c.expected);

        // Decoding the text in place gives the same result, without handing back a line.
        const std::int32_t receivedBefore = decoder.packetsReceived();
        // c.line is still the uncut text, so a third-party row has to be cut inside this call as
        // well, and the received counter moves a second time.
        EXPECT_EQ(decoder.decodeText(c.line), c.result);
        EXPECT_EQ(decoder.packetsReceived() - receivedBefore, c.receivedAdded);
        expectFields(decoder.fields(), c.expected);
    }
}

// This is the line of the status row above, which decodes once initDecoder has run. Here it counts
// as received but not as good, and no type name is written.
TEST(DispatchTest, WithoutInitEveryIdentifierIsUnknown)
{
    Decoder decoder;
    std::string line = "N0CALL>APRS:>Back";
    EXPECT_FALSE(decoder.decodeLine(line));
    EXPECT_EQ(decoder.packetsReceived(), 1);
    EXPECT_EQ(decoder.goodPackets(), 0);
    EXPECT_EQ(decoder.fields().dataTypeName, "");
}

TEST(DispatchTest, CountersStopAtTheLargest32BitValue)
{
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    Decoder decoder;
    decoder.initDecoder();
    // Set after initDecoder, so the start values hold whatever that call does to the counters.
    DecoderTestAccess::setCounters(decoder, most - 1, most - 1);
    // From most - 1 the first line reaches the limit and the other two must leave it there, where
    // a plain increment would overflow a signed integer, which is undefined behaviour. Decoding
    // goes on and still returns true.
    for (int i = 0; i < 3; ++i) {
        std::string line = "N0CALL>APRS:>Back";
        EXPECT_TRUE(decoder.decodeLine(line));
    }
    EXPECT_EQ(decoder.packetsReceived(), most);
    EXPECT_EQ(decoder.goodPackets(), most);
}

// A trace text is joined without separators from a kind, an error number, its message and a tail.
// For parsemsg the tail is the information field, such as Xyz, and nothing if the field is empty;
// for position error it is a routine name such as parseCoordinate or decodeObject. A changed
// number or wording therefore breaks these rows.
TEST(DispatchTest, FailuresReachTheTraceHook)
{
    struct TraceCase {
        const char* name;
        std::string line;
        // Compared as a whole list: a second text for one failure, or a single text for a good
        // line, fails the row. An empty list stands for silence.
        std::vector<std::string> texts;
    };
    const std::vector<TraceCase> cases = {
        {"unknown identifier", "N0CALL>APRS:Xyz", {"parsemsg 1unknown data type identifierXyz"}},
        {"empty information field", "N0CALL>APRS:", {"parsemsg 1unknown data type identifier"}},
        {"position without point",
         "N0CALL>APRS:!4903,50N/07201.75W-",
         {"position error 5invalid text positionparseCoordinate"}},
        {"object with blank state",
         "N0CALL>APRS:;BASECAMP  092345z4903.50N/07201.75W>",
         {"position error 6object neither live nor killeddecodeObject"}},
        {"short Mic-E", "N0CALL>S32UVT:`(_", {"parsemsg 2character missing`(_"}},
        {"NMEA without comma",
         "N0CALL>APRS:$GPGGA,123519,4807.038",
         {"parsemsg 3comma missing$GPGGA,123519,4807.038"}},
        {"sign in the minutes",
         "N0CALL>APRS:!49-3.50N/07201.75W-",
         {"position error 7sign in minutesparseCoordinate"}},
        // Mic-E and NMEA leave coordinate errors to the dispatcher: the parse message.
        {"Mic-E latitude with its point in column 1",
         "N0CALL>N32UVT:`(_fn\"Oj/",
         {"parsemsg 5invalid text position`(_fn\"Oj/"}},
        {"NMEA latitude without point",
         "N0CALL>GPSLK:$GPGGA,123519,4807,N,01131.000,E,1",
         {"parsemsg 5invalid text position$GPGGA,123519,4807,N,01131.000,E,1"}},
        {"NMEA sign in the minutes",
         "N0CALL>GPSLK:$GPGLL,49-6.45,N,12311.12,W,225444,A",
         {"parsemsg 7sign in minutes$GPGLL,49-6.45,N,12311.12,W,225444,A"}},
        {"status is silent", "N0CALL>APRS:>Back", {}},
        {"position is silent", "N0CALL>APRS:!4903.50N/07201.75W-", {}},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder decoder;
        decoder.initDecoder();
        std::vector<std::string> seen;
        // Set after initDecoder, so seen collects the texts of the one decode below. The lambda
        // holds a reference to seen, so this decoder must not decode once seen is gone.
        decoder.traceObserver = [&seen](const std::string& text) { seen.push_back(text); };
        std::string line = c.line;
        // The rows hold no expected result, since failing and good lines are mixed here; the texts
        // alone decide.
        decoder.decodeLine(line);
        EXPECT_EQ(seen, c.texts);
    }
}

}  // namespace
