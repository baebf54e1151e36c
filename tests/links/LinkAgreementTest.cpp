// The same packet must give the same line on every link: AGWPE (in AGWPE's and Dire Wolf's
// monitor forms), KISS, APRS-IS and a TNC in monitor mode. A comment that ends in CR is the
// case where they once differed: KISS kept the CR that the AGWPE path stripped.

#include "links/AgwpeStream.h"
#include "links/AprsIsSession.h"
#include "links/KissStream.h"
#include "links/TncLineCutter.h"

#include "support/AgwpeTestFrames.h"
#include "support/KissTestFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Packet {
    const char* name;
    std::string information;
    std::string expected;  // the information field as every link hands it on
};

std::vector<std::string> viaAgwpe(const std::string& information)
{
    AgwpeStream stream;
    std::vector<std::string> lines;
    const std::string header =
        "N0CALL To APRS Via WIDE2-1 <UI pid=F0 Len=" + std::to_string(information.size()) +
        " >[12:00:00]";
    stream.feed(monitoredFrame(header, information) + direWolfMonitoredFrame("N0CALL", information),
                [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

std::vector<std::string> viaKiss(const std::string& information)
{
    KissStream stream;
    std::vector<std::string> lines;
    stream.feed(kissFrame(ax25Frame({"APRS", "N0CALL", "WIDE2-1"}, information)),
                [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

std::vector<std::string> viaAprsIs(const std::string& information)
{
    AprsIsSession session;
    std::vector<std::string> lines;
    session.feed("N0CALL>APRS,WIDE2-1:" + information + "\r\n",
                 {[&](const std::string& line) { lines.push_back(line); }, {}, {}});
    return lines;
}

std::vector<std::string> viaTnc(const std::string& information)
{
    TncLineCutter cutter;
    std::vector<std::string> lines;
    cutter.append("N0CALL>APRS,WIDE2-1:" + information + "\r\n",
                  [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

TEST(LinkAgreementTest, ThePacketGivesTheSameLineOnEveryLink)
{
    const Packet packets[] = {
        {"plain", "!4903.50N/07201.75W-Plain position", "!4903.50N/07201.75W-Plain position"},
        {"comment ending in CR", ">Net tonight\r", ">Net tonight"},
        {"comment ending in CR LF", "!4903.50N/07201.75W-home\r\n", "!4903.50N/07201.75W-home"},
        {"UTF-8 comment",
         ">Gr\xc3\xbc\xc3\x9f"
         "e\r"s,
         ">Gr\xc3\xbc\xc3\x9f"
         "e"s},
        {"Mic-E bytes at the end", "'(\x1c\x7f\x1c\x1c\x1ck/\x1c", "'(\x1c\x7f\x1c\x1c\x1ck/\x1c"},
    };
    for (const Packet& packet : packets) {
        SCOPED_TRACE(packet.name);
        const std::string line = "N0CALL>APRS,WIDE2-1:" + packet.expected;
        EXPECT_EQ(viaAgwpe(packet.information), (std::vector<std::string>{line, line}));
        EXPECT_EQ(viaKiss(packet.information), std::vector<std::string>{line});
        EXPECT_EQ(viaAprsIs(packet.information), std::vector<std::string>{line});
        EXPECT_EQ(viaTnc(packet.information), std::vector<std::string>{line});
    }
}

}  // namespace
