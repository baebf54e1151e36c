/*
 * Pushes damaged and oversized packet lines through a decoder and an intake into a station table,
 * and checks rules that must hold whatever the text says. A seeded generator takes a sample line,
 * renames its station and makes up to three edits; other lines are built by hand from control
 * characters, random bytes or many packets. The fixture checks the result, the indicator and the
 * row count after each line, and at intervals that the table finds its rows by name. Rows pile up
 * within a test.
 */
#include "intake/PacketIntake.h"

#include "aprs/Decoder.h"
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"
#include "support/FixedClock.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace StationColumn;

const std::vector<std::string> corpus{
    "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234",
    "N0CALL>APRS:=4903.50N/07201.75W-Test comment",
    "N0CALL>APRS:@092345z4903.50N/07201.75W>123/045",
    "N0CALL>APRS:/092345z4903.50N/07201.75W>",
    "N0CALL>APRS:!4903.50N/07201.75W_220/004g005t077r000p000P000h50b09900",
    "N0CALL>APRS:;BASECAMP *092345z4903.50N/07201.75W>",
    "N0CALL>APRS:;LEADER   _092345z4903.50N/07201.75W>088/036",
    "N0CALL>S32U6T,WIDE1-1:`(_fn\"Oj/]",
    "N0CALL>S32U6T:'(_fn\x1cOj/",
    "N0CALL>APRS:$GPRMC,063909,A,3349.4302,N,11700.3721,W,43.022,89.3,291099,13.6,E*52",
    "N0CALL>APRS:$GPGGA,102705,5157.9762,N,00029.3256,W,1,04,2.0,75.7,M,47.6,M,,*62",
    "N0CALL>APRS:$GPGLL,2554.459,N,08020.187,W,154027.281,A",
    "N0CALL>APRS:>Status text",
    "N0CALL>APRS::N1ABC    :Hello{001",
    "IGATE>APRS,WIDE2-1:}N0CALL>APRS,TCPIP,IGATE*:!4903.50N/07201.75W-",
    "N0CALL>APRS:!4903.  N/07201.  W-",
    "N0CALL>APRS:!0030.00S/00030.00W-",
    "N0CALL>APRS:!0000.00N/00000.00W-",
};

// The seed fixes the sequence, so a failure reported by its line index can be repeated by running
// the test again.
class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) { }

    std::string next()
    {
        std::string line = corpus[below(corpus.size())];
        // Many station names, in mixed case, so that the table grows.
        const std::string name = callsign();
        // Replaces each occurrence, as the name can also stand inside a packet carried by another.
        // The search resumes behind the new name, so inserted text is not scanned again.
        for (std::size_t at = line.find("N0CALL"); at != std::string::npos;
             at = line.find("N0CALL", at + name.size()))
            line.replace(at, 6, name);
        // Gives 0 to 3 edits; with 0 the line stays intact apart from its name.
        const int edits = static_cast<int>(below(4));
        for (int i = 0; i < edits; ++i)
            edit(line);
        return line;
    }

    // Gives 0 to n - 1. n must not be zero, since the remainder would be undefined.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

private:
    std::string callsign()
    {
        // K0 to K2999, some with a suffix from -0 to -15. Random lower case makes K12x-style
        // variants of one name, such as K12 and k12, which the table must treat as one station.
        std::string name = "K" + std::to_string(below(3000));
        for (char& c : name)
            if (below(3) == 0)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (below(4) == 0)
            name += "-" + std::to_string(below(16));
        return name;
    }

    void edit(std::string& line)
    {
        // May equal the length, which insert, erase and resize all accept as the end of the line.
        const std::size_t at = line.empty() ? 0 : below(line.size() + 1);
        switch (below(8)) {
        case 0:  // flip a byte
            if (!line.empty())
                line[below(line.size())] = static_cast<char>(random_());
            break;
        case 1:
            line.resize(at);
            break;
        case 2:  // a control character
            line.insert(at, 1, static_cast<char>(below(28)));
            break;
        case 3:
            line.insert(at, 1, static_cast<char>(0x80 + below(0x80)));
            break;
        case 4:
            line.insert(at, ":}");
            break;
        case 5:  // two packets in one line
            line += static_cast<char>(below(2) == 0 ? '\r' : '\n');
            // Added after the renaming, so this second packet still carries the names of the
            // corpus.
            line += corpus[below(corpus.size())];
            break;
        case 6:
            line.erase(at, below(8));
            // Removes up to 7 bytes; erase stops at the end of the line when fewer are left.
            break;
        default:
            line.insert(at, std::string(below(60), static_cast<char>(32 + below(96))));
            break;
        }
    }

    std::mt19937 random_;
};

// Folds ASCII letters only and leaves other bytes alone, so the result does not depend on the C
// locale.
std::string folded(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

class IntakeRobustnessTest : public testing::Test {
protected:
    IntakeRobustnessTest() { decoder.initDecoder(); }

    // A failed ASSERT returns from this function only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void processAndCheck(const std::string& line)
    {
        const std::string copy = line;
        const int rowsBefore = table.rowCount();
        const std::string caption = intake.activityCaption();
        ASSERT_TRUE(intake.Processline(line, "TNC"));
        ASSERT_EQ(line, copy);
        ASSERT_GE(table.rowCount(), rowsBefore);

        // One turn of the indicator; one packet at most.
        ASSERT_NE(intake.activityCaption(), caption);
        ASSERT_LE(table.rowCount(), rowsBefore + 1);
    }

    // Rows count from 1, and a lookup gives 0 for an unknown name. Names are compared folded:
    // separate rows for K12 and k12 would fail at the second insert.
    void checkTable()
    {
        std::unordered_set<std::string> names;
        for (int row = 1; row <= table.rowCount(); ++row) {
            const std::string& name = table.cell(row, Name);
            ASSERT_TRUE(names.insert(folded(name)).second) << "row " << row << " '" << name << "'";
            ASSERT_EQ(table.FindStationRow(name), row);
            ASSERT_EQ(table.FindStationRow(folded(name)), row);
        }
    }

    Decoder decoder;
    EnglishUsLocaleTexts locale;
    FixedClock clock;
    // Declared after the objects handed to it, as members are constructed in order of declaration;
    // the same holds for the intake below.
    StationTable table{locale, 300};
    PacketIntake intake{decoder, table, clock, locale, 300};
};

TEST_F(IntakeRobustnessTest, MutatedPacketLines)
{
    Mutator mutator(4242);
    for (int i = 0; i < 4000; ++i) {
        const std::string line = mutator.next();
        ASSERT_NO_FATAL_FAILURE(processAndCheck(line)) << "line " << i;
        if (i % 500 == 499) {
            table.sortByColumn(1 + static_cast<int>(mutator.below(Count)), i % 1000 == 499);
            ASSERT_NO_FATAL_FAILURE(checkTable());
        }
    }
    ASSERT_NO_FATAL_FAILURE(checkTable());
    // The corpus yields positions for many names: the table did grow.
    EXPECT_GT(table.rowCount(), 500);
}

// A line of control characters no longer than a link delivers once had every remainder
// handled as a line of its own: about two gigabytes to copy. Now it is one line, and the packet
// behind the control characters at its start is decoded.
TEST_F(IntakeRobustnessTest, ALineOfControlCharactersIsOneLineAndItsPacketDecoded)
{
    const std::string packet = "LAST>APRS:!4903.50N/07201.75W-";
    const std::string line = std::string(64 * 1024, '\x01') + packet;
    const std::int32_t received = decoder.packetsReceived();
    ASSERT_NO_FATAL_FAILURE(processAndCheck(line));

    EXPECT_EQ(decoder.packetsReceived(), received + 1);
    // A single backslash, the caption after one turn from the start; a turn for each control
    // character could end elsewhere.
    EXPECT_EQ(intake.activityCaption(), "\\");
    const int row = table.FindStationRow("LAST");
    ASSERT_GT(row, 0);
    EXPECT_EQ(table.cell(row, Line), line);
}

TEST_F(IntakeRobustnessTest, ALineOfCarriageReturnsPlacesNothing)
{
    const std::string line(1400, '\r');
    ASSERT_NO_FATAL_FAILURE(processAndCheck(line));
    // The line still turns the indicator once, though it adds no row.
    EXPECT_EQ(intake.activityCaption(), "\\");
    EXPECT_EQ(table.rowCount(), 0);
}

TEST_F(IntakeRobustnessTest, MegabyteLines)
{
    constexpr std::size_t size = 1 << 20;
    std::mt19937 random(7);

    std::string controls(size, '\0');
    for (char& c : controls) {
        const auto code = random() % 156;
        // Codes 0 to 27 stay and 28 to 155 move up to 128 to 255, so no printable ASCII occurs and
        // the line holds no readable packet.
        c = static_cast<char>(code < 28 ? code : code + 100);  // 0..27 and 128..255
    }
    ASSERT_NO_FATAL_FAILURE(processAndCheck(controls));

    std::string noise(size, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    ASSERT_NO_FATAL_FAILURE(processAndCheck(noise));

    // One packet with a megabyte of comment.
    std::string comment = "BIG>APRS:!4903.50N/07201.75W>090/036/A=001234";
    // Pads the packet with c to exactly size bytes, leaving its start intact.
    comment.resize(size, 'c');
    ASSERT_NO_FATAL_FAILURE(processAndCheck(comment));
    const int big = table.FindStationRow("BIG");
    ASSERT_GT(big, 0);
    EXPECT_EQ(table.cell(big, Line), comment);

    // Tens of thousands of packets in one line: only the first is decoded, and its row keeps
    // the whole line.
    std::string packets;
    int stations = 0;
    while (packets.size() < size) {
        packets += "P" + std::to_string(stations++) + ">APRS:!4903.50N/07201.75W-";
        // The counter has already advanced here, so P0 ends with a carriage return and P1 with a
        // line feed; both separators occur.
        packets += stations % 2 == 0 ? '\n' : '\r';
    }
    const int rowsBefore = table.rowCount();
    ASSERT_NO_FATAL_FAILURE(processAndCheck(packets));
    EXPECT_EQ(table.rowCount(), rowsBefore + 1);
    EXPECT_EQ(table.FindStationRow("P1"), 0);
    EXPECT_EQ(table.cell(table.FindStationRow("P0"), Line), packets);
    ASSERT_NO_FATAL_FAILURE(checkTable());
}

}  // namespace
