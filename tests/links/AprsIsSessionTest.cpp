/*
 * Checks how an APRS-IS login is put together and how the bytes that come back are sorted into
 * packets and server lines. The login tests cover pure functions: the login line, the form checks
 * on its parts and the filter built from a position. The session tests feed one AprsIsSession in
 * pieces, mostly through feedAll, and compare what each handler received. A session carries an
 * unfinished line from one feed to the next, so these tests also pin down what reset() has to
 * forget and what happens to a line that grows too long.
 */
#include "links/AprsIsSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

TEST(AprsIsLoginTest, LoginLineNamesTheProgramAndEndsWithCrLf)
{
    // The passcode goes in as text, so "-1" appears unchanged. With an empty filter the word
    // "filter" is left out as well, as the second case shows.
    EXPECT_EQ(aprsIsLoginLine("N0CALL", "-1", "1.0.81", "r/49.06/-72.03/100"),
              "user N0CALL pass -1 vers Vistrel 1.0.81 filter r/49.06/-72.03/100\r\n");
    EXPECT_EQ(aprsIsLoginLine("DL1ABC-10", "12345", "2.0", ""),
              "user DL1ABC-10 pass 12345 vers Vistrel 2.0\r\n");
}

TEST(AprsIsLoginTest, CallsignsAreCheckedForForm)
{
    // A callsign needs a digit (NOCALL fails) and more than two characters (N0 fails, G4A passes).
    // The suffix after the dash may be letters, but it can't be empty, three characters long or
    // followed by a second dash. Blanks and line breaks are refused because the login line is
    // split at blanks and ends at CR LF.
    const struct {
        const char* callsign;
        bool valid;
    } cases[] = {
        {"N0CALL", true},      {"DL1ABC-9", true},
        {"W1AW", true},        {"K1ABC-15", true},
        {"VK2RG-AB", true},    {"G4A", true},
        {"", false},           {"N0", false},
        {"NOCALL", false},     {"N0CALLXX", false},
        {"n0call", false},     {"N0CALL-", false},
        {"N0CALL-123", false}, {"N0CALL-1-2", false},
        {"N0 CALL", false},    {"N0CALL\r\nuser X", false},
        {"-9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAprsIsCallsign(c.callsign), c.valid) << c.callsign;
}

TEST(AprsIsLoginTest, PasscodesAndFiltersAreChecked)
{
    // -1 is the one negative value accepted here, and five digits are the most that fit. A lenient
    // number parser would also take " 1", "+1" or the front of "12a", so the whole text has to
    // match.
    for (const char* passcode : {"-1", "0", "12345", "99999"})
        EXPECT_TRUE(isAprsIsPasscode(passcode)) << passcode;
    for (const char* passcode : {"", "-2", "-", "100000", "12a", " 1", "1 ", "+1"})
        EXPECT_FALSE(isAprsIsPasscode(passcode)) << passcode;
    // The empty filter counts as valid because aprsIsLoginLine then simply leaves the filter out.
    for (const char* filter : {"", "r/49.06/-72.03/100", "r/1/2/3 -t/w b/N0CALL*"})
        EXPECT_TRUE(isAprsIsFilter(filter)) << filter;
    // These are std::string rather than const char* because "a\0b" would otherwise end at its NUL
    // and be tested as plain "a". PrintToString keeps control bytes readable in a failure message.
    for (const std::string& filter :
         {"r/1/2/3\r\nuser X"s, "a\tb"s, "\x7f"s, "caf\xc3\xa9"s, "a\0b"s})
        EXPECT_FALSE(isAprsIsFilter(filter)) << testing::PrintToString(filter);
}

TEST(AprsIsLoginTest, TheFilteredPortAndARangeFilterAroundAPoint)
{
    EXPECT_TRUE(aprsIsPortNeedsFilter(14580));
    EXPECT_FALSE(aprsIsPortNeedsFilter(10152));
    // Coordinates are rounded to two decimals and lose trailing zeros, so -0.5 stays "-0.5" and
    // not "-0.50". A value that rounds to zero must lose its sign too: -0.001 gives "0", not "-0".
    const struct {
        double latitude;
        double longitude;
        const char* filter;
    } cases[] = {
        {52.52, 13.405, "r/52.52/13.41/100"},
        {49.0583333, -72.0291667, "r/49.06/-72.03/100"},
        {-33.8688, 151.2093, "r/-33.87/151.21/100"},
        {0.001, -0.001, "r/0/0/100"},
        {-0.5, 0, "r/-0.5/0/100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aprsIsRangeFilter(c.latitude, c.longitude), c.filter);
}

// Keeps one list per handler, so order is known within a list but not between lists.
struct Seen {
    std::vector<std::string> packets;
    std::vector<std::string> replies;
    std::vector<std::string> serverLines;
};

// Takes the session by reference so that a test can call it again and carry on with the state left
// by the earlier reads.
Seen feedAll(AprsIsSession& session, const std::vector<std::string_view>& reads)
{
    Seen seen;
    // The handlers are given by position: packet, login reply, server line. They refer to the
    // local seen, which outlives every feed call below.
    const AprsIsSession::Handlers handlers{
        [&](const std::string& line) { seen.packets.push_back(line); },
        [&](const std::string& reply) { seen.replies.push_back(reply); },
        [&](const std::string& line) { seen.serverLines.push_back(line); }};
    for (std::string_view read : reads)
        session.feed(read, handlers);
    return seen;
}

TEST(AprsIsSessionTest, PacketsPassCommentsAreSkippedAndTheLoginReplyIsReported)
{
    // Mixes the three line endings CR LF, LF and CR with an empty line, which yields nothing, and
    // a last line without an end, which must not be handed on. The s suffix is needed because the
    // Mic-E packet holds a NUL byte.
    const std::string stream =
        "# aprsc 2.1.14-g5e22b37\r\n"
        "# logresp N0CALL unverified, server T2TEST\r\n"
        "DL1ABC-9>APDR16,TCPIP*,qAC,T2GERMANY:=5231.50N/01323.40E-PHG2360\r\n"
        "# aprsc 2.1.14-g5e22b37 16 Dec 2026 07:00:00 GMT T2TEST 127.0.0.1:14580\r\n"
        "K1MIC-9>S32UVT,WIDE1-1,qAR,W1IG:`(_fn\"Oj/\x1c\x7f\xff\0x]\"3w}\r\n"
        "\r\n"
        "W1AW>APRS,TCPIP*,qAC,T2USA:>LF only\n"
        "W2AW>APRS,TCPIP*,qAC,T2USA:>CR only\r"
        "W3AW>APRS,TCPIP*,qAC,T2USA:>unfinished"s;
    const std::vector<std::string> packets{
        "DL1ABC-9>APDR16,TCPIP*,qAC,T2GERMANY:=5231.50N/01323.40E-PHG2360",
        "K1MIC-9>S32UVT,WIDE1-1,qAR,W1IG:`(_fn\"Oj/\x1c\x7f\xff\0x]\"3w}"s,
        "W1AW>APRS,TCPIP*,qAC,T2USA:>LF only", "W2AW>APRS,TCPIP*,qAC,T2USA:>CR only"};
    // Splits the stream in two at every seventh offset, starting with an empty first read. The
    // result must not depend on where a read ends.
    for (std::size_t cut = 0; cut <= stream.size(); cut += 7) {
        SCOPED_TRACE(cut);
        AprsIsSession session;
        const Seen seen = feedAll(session, {std::string_view(stream).substr(0, cut),
                                            std::string_view(stream).substr(cut)});
        EXPECT_EQ(seen.packets, packets);
        // The login reply reaches two handlers: it is listed here and again among the server
        // lines, and it is one of the three comment lines counted.
        EXPECT_EQ(seen.replies,
                  std::vector<std::string>{"# logresp N0CALL unverified, server T2TEST"});
        EXPECT_EQ(session.commentLines(), 3u);
        // Every line of the server's own, so that the last can say why it closed.
        EXPECT_EQ(seen.serverLines,
                  (std::vector<std::string>{"# aprsc 2.1.14-g5e22b37",
                                            "# logresp N0CALL unverified, server T2TEST",
                                            "# aprsc 2.1.14-g5e22b37 16 Dec 2026 07:00:00 GMT "
                                            "T2TEST 127.0.0.1:14580"}));
    }
}

TEST(AprsIsSessionTest, ANewConnectionForgetsTheUnfinishedLine)
{
    AprsIsSession session;
    // Without the reset, "cut of" and the "f" of the next read would join into a packet that spans
    // two connections. After it, the "f" stands alone and is not reported as a packet.
    EXPECT_TRUE(feedAll(session, {"W1AW>APRS,TCPIP*,qAC,T2USA:>cut of"}).packets.empty());
    session.reset();
    EXPECT_EQ(feedAll(session, {"f\r\nW2AW>APRS,TCPIP*,qAC,T2USA:>whole\r\n"}).packets,
              std::vector<std::string>{"W2AW>APRS,TCPIP*,qAC,T2USA:>whole"});
}

TEST(AprsIsSessionTest, AResetFromThePacketHandlerDropsTheRestOfTheRead)
{
    AprsIsSession session;
    std::vector<std::string> packets;
    const AprsIsSession::Handlers handlers{[&](const std::string& line) {
                                               packets.push_back(line);
                                               session.reset();
                                           },
                                           nullptr, nullptr};
    // The handler resets the session while feed is still working through this read. W2AW and the
    // start of W3AW must both go; if "W3AW>APRS,TCPI" stayed, it would be glued to the front of
    // W4AW.
    session.feed(
        "W1AW>APRS,TCPIP*,qAC,T2USA:>one\r\nW2AW>APRS,TCPIP*,qAC,T2USA:>two\r\nW3AW>APRS,TCPI",
        handlers);
    session.feed("W4AW>APRS,TCPIP*,qAC,T2USA:>four\r\n", handlers);
    EXPECT_EQ(packets, (std::vector<std::string>{"W1AW>APRS,TCPIP*,qAC,T2USA:>one",
                                                 "W4AW>APRS,TCPIP*,qAC,T2USA:>four"}));
}

TEST(AprsIsSessionTest, AnOverlongLineIsDroppedAndCounted)
{
    AprsIsSession session;
    // The prefix "W1AW>APRS:" adds ten bytes to a run of x that already has the full default
    // length, so the line is ten bytes over.
    const std::string flood =
        "W1AW>APRS:" + std::string(TncLineCutter::defaultLongestLine, 'x') + "\r\n";
    const Seen seen = feedAll(session, {flood, "W2AW>APRS,TCPIP*,qAC,T2USA:>after\r\n"});
    EXPECT_EQ(seen.packets, std::vector<std::string>{"W2AW>APRS,TCPIP*,qAC,T2USA:>after"});
    EXPECT_EQ(session.overlongLines(), 1u);
}

}  // namespace
