/*
 * Feeds damaged, random and very long lines to Decoder and checks rules that must hold whatever
 * the input was. Mutator makes the lines from a fixed seed, and Checker decodes each one and
 * compares the shortened line, the packet counters and the fields with those rules. One Decoder
 * serves a whole test, so state left by one line meets the next. The failing checks return only
 * from Checker::decode, which is why the tests also count the lines that got through.
 */
#include "aprs/Decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Lines for the different decoders, most of them well formed, used as they are and as the base for
// mutation. One holds ":}" inside its comment, which must not be cut as a third-party header
// because it is not at the first ":".
const std::vector<std::string> seeds = {
    "N0CALL>APRS,WIDE2-2:!4903.50N/07201.75W-",
    "N0CALL>APRS:!4903.50N/07201.75W>123/045/A=001234",
    "N0CALL>APRS:@092345z4903.50N/07201.75W>123/045",
    "N0CALL>APRS:!4903.50N/07201.75W_220/004g005t077r000",
    "N0CALL>APRS:;BASECAMP *092345z4903.50N/07201.75W>",
    "N0CALL>S32UVT,WIDE1-1:`(_fn\"Oj/]\"3w}",
    "N0CALL>S32UVT:'(_fn\"Oj/>%lT}",
    "N0CALL>GPSLK:$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "N0CALL>GPSLK:$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "N0CALL>GPSLK:$GPGLL,4916.45,N,12311.12,W,225444,A",
    "IGATE>APRS:}N0CALL>APRS,TCPIP:>status",
    "N0CALL>APRS::DL1ABC   :hello{01",
    "N0CALL>APRS:!/5L!!<*e7>7P[",
    "N0CALL>APRS:!4903.50N/07201.75W-see:}EVIL>APRS:!1000.00N/01000.00E-",
    "N0CALL>APRS:!9000.01N/18000.01W-",
    "N0CALL>GPSLK:$GPGGA,1,9000.000,N,18000.000,W,1",
};

class Checker {
public:
    // Decodes one line and checks what must hold after any input.
    void decode(std::string line)
    {
        // decodeLine may cut the line in place, so the original is kept for comparison and for the
        // failure messages.
        const std::string before = line;
        const std::int32_t received = decoder_.packetsReceived();
        const std::int32_t good = decoder_.goodPackets();
        const bool result = decoder_.decodeLine(line);
        const PacketFields& f = decoder_.fields();

        // The cut only ever drops a prefix, and only a third-party header: the text up to
        // the first ":" when the information field after it starts with "}".
        ASSERT_LE(line.size(), before.size());
        // What remains must be the exact tail of the original.
        ASSERT_EQ(before.compare(before.size() - line.size(), line.size(), line), 0);
        if (line.size() != before.size()) {
            const std::size_t dropped = before.size() - line.size();
            // The dropped text ends in ":}", so the colon sits two before the cut: "IGATE>APRS:}"
            // is 12 characters with the colon at index 10.
            ASSERT_EQ(before.find(':'), dropped - 2);
            ASSERT_EQ(before[dropped - 1], '}');
        }

        ASSERT_GE(decoder_.packetsReceived(), received);
        ASSERT_LE(decoder_.packetsReceived() - received, 1);
        ASSERT_EQ(decoder_.goodPackets() - good, result ? 1 : 0);
        ASSERT_LE(decoder_.goodPackets(), decoder_.packetsReceived());
        // Measured after the cut: a remainder of two characters or fewer does not count as
        // received.
        if (line.size() <= 2) {
            ASSERT_EQ(decoder_.packetsReceived(), received);
        }

        if (f.hasPosition) {
            ASSERT_TRUE(result);
            const double latitude = DecimalDegrees(f.latDegrees, f.latMinutes, f.latSeconds);
            const double longitude = DecimalDegrees(f.lonDegrees, f.lonMinutes, f.lonSeconds);
            ASSERT_LE(std::fabs(latitude), 90) << before;
            ASSERT_LE(std::fabs(longitude), 180) << before;
        }
        for (double minutesOrSeconds : {f.latMinutes, f.latSeconds, f.lonMinutes, f.lonSeconds}) {
            // signbit also catches -0.0, which a test for "< 0" would let through; the sign
            // belongs to the degrees alone.
            ASSERT_FALSE(std::signbit(minutesOrSeconds));
            ASSERT_TRUE(std::isfinite(minutesOrSeconds));
        }
        for (double value : {f.latDegrees, f.lonDegrees, f.speed, f.course, f.altitude})
            ASSERT_TRUE(std::isfinite(value));
        ASSERT_LE(f.symbolCode.size(), 1u);
        ASSERT_LE(f.symbolTable.size(), 1u);
        ASSERT_LE(f.windSpeed.size(), 3u);
        ASSERT_LE(f.windDirection.size(), 3u);
        ASSERT_LE(f.temperature.size(), 3u);
        // A failed ASSERT returns before this point, so only lines that met every rule are
        // counted.
        ++decoded_;
    }

    Decoder& decoder() { return decoder_; }
    int decoded() const { return decoded_; }

private:
    Decoder decoder_;
    int decoded_ = 0;
};

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : engine_(seed) { }

    // Gives 0 to bound - 1; bound must not be 0. The C++ standard fixes the sequence of mt19937,
    // so a seed gives the same lines everywhere, which its distributions do not promise.
    std::uint32_t below(std::uint32_t bound)
    {
        return static_cast<std::uint32_t>(engine_() % bound);
    }
    char anyByte() { return static_cast<char>(below(256)); }

    std::string mutate(std::string line)
    {
        const std::uint32_t edits = 1 + below(4);
        for (std::uint32_t e = 0; e < edits; ++e) {
            // Runs from 0 to the length itself, so inserting at the end is possible. The edits
            // that need an existing character take it modulo the length and skip an empty line.
            const std::size_t at =
                line.empty() ? 0 : below(static_cast<std::uint32_t>(line.size() + 1));
            switch (below(7)) {
            case 0:
                if (!line.empty())
                    line[at % line.size()] = anyByte();
                break;
            case 1:
                // at is never above the length, so this only shortens.
                line.resize(at);
                break;
            case 2:
                line.insert(at, ":}");
                break;
            case 3:
                line.insert(at, 1, static_cast<char>(below(32)));
                break;
            case 4:
                line.insert(at, 1, static_cast<char>(0x80 + below(128)));
                break;
            case 5:
                if (!line.empty())
                    line.erase(at % line.size(), 1 + below(3));
                break;
            default:
                // The string has 21 characters, indexes 0 to 20, so its terminating zero is never
                // picked.
                line.insert(at, 1, "!/@;'`$:>,.}NSEW0159 "[below(21)]);
                break;
            }
        }
        return line;
    }

    std::string randomLine(std::size_t maxLength)
    {
        std::string line(below(static_cast<std::uint32_t>(maxLength + 1)), '\0');
        for (char& c : line)
            c = anyByte();
        return line;
    }

private:
    std::mt19937 engine_;
};

TEST(RobustnessTest, MutatedAndRandomLinesKeepTheInvariants)
{
    Checker checker;
    checker.decoder().initDecoder();
    Mutator mutator(20240611);

    for (const std::string& seed : seeds)
        checker.decode(seed);
    // An ASSERT in decode does not end this loop, so the condition stops it at the first failure.
    for (int i = 0; i < 4000 && !testing::Test::HasFatalFailure(); ++i)
        checker.decode(
            mutator.mutate(seeds[mutator.below(static_cast<std::uint32_t>(seeds.size()))]));
    for (int i = 0; i < 1000 && !testing::Test::HasFatalFailure(); ++i)
        checker.decode(mutator.randomLine(120));
    for (int i = 0; i < 1000 && !testing::Test::HasFatalFailure(); ++i) {
        // A real header in front of random information, so the per-type decoders see it.
        const std::string header = i % 2 ? "N0CALL>S32UVT:" : "N0CALL>APRS:";
        // i % 8 walks through the eight identifiers while i % 2 switches the destination: i = 5
        // joins S32UVT with the apostrophe.
        checker.decode(header + "!=/@;'`$"[i % 8] + mutator.randomLine(60));
    }
    // 4000 mutated, 1000 random and 1000 headed lines make the 6000.
    EXPECT_EQ(checker.decoded(), static_cast<int>(seeds.size()) + 6000);
}

TEST(RobustnessTest, MegabyteLinesReturn)
{
    constexpr std::size_t megabyte = 1 << 20;
    Mutator mutator(7);
    // Long runs put pressure on each search and number parse. In the row of colons the first ":"
    // is followed by another, so nothing is cut; the last row loses its first half and ":}" but
    // keeps the braces after them, as the header is cut only once.
    std::vector<std::string> lines = {
        mutator.randomLine(megabyte),
        "N0CALL>" + std::string(megabyte, 'S') + ":`(_fn\"Oj/",
        "N0CALL>APRS:$GPGGA," + std::string(megabyte, '9'),
        "N0CALL>APRS:$GPGLL," + std::string(megabyte, '.') + ",N,1.1,E,1,A",
        "N0CALL>APRS:!" + std::string(megabyte, '9'),
        std::string(megabyte, ':') + "}",
        std::string(megabyte / 2, 'A') + ":}" + std::string(megabyte / 2, '}'),
    };
    lines[0][0] = 'X';
    Checker checker;
    checker.decoder().initDecoder();
    for (const std::string& line : lines)
        checker.decode(line);
    // Falls short if a rule failed for one of the lines.
    EXPECT_EQ(checker.decoded(), static_cast<int>(lines.size()));
}

}  // namespace
