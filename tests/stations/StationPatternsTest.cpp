/*
 * Checks wildcard matching of callsigns and the lists built from it. The table of cases fixes what
 * wildcardMatch does with one pattern. The later tests fix how StationPatterns splits, joins and
 * extends a list, and how sourceCallsign gets the sender's name out of a line.
 */
#include "stations/StationPatterns.h"

#include "base/Wildcard.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char* pattern;
    const char* text;
    bool matches;
};

class PatternMatch : public testing::TestWithParam<MatchCase> { };

TEST_P(PatternMatch, FollowsTheWildcards)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

// A * may stand for nothing, a ? may not, and the whole text must match. "*A*A*A" needs all three
// As of BANANA, with the last at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternMatch,
    testing::Values(MatchCase{"N0CALL", "N0CALL", true}, MatchCase{"n0call", "N0CALL", true},
                    MatchCase{"N0CALL", "N0CALL-9", false}, MatchCase{"N0CALL*", "N0CALL-9", true},
                    MatchCase{"N0CALL*", "N0CALL", true}, MatchCase{"N0CALL-?", "N0CALL-9", true},
                    MatchCase{"N0CALL-?", "N0CALL-10", false},
                    MatchCase{"N0CALL-??", "N0CALL-10", true}, MatchCase{"*", "ANYTHING", true},
                    MatchCase{"*-15", "DB0ABC-15", true}, MatchCase{"*-15", "DB0ABC-5", false},
                    MatchCase{"W*B*", "WA1BCD", true}, MatchCase{"W*B*D", "WA1BCE", false},
                    MatchCase{"*A*A*A", "BANANA", true}, MatchCase{"?", "", false},
                    MatchCase{"", "", true}, MatchCase{"", "X", false},
                    MatchCase{"DB0*", "db0abc", true}, MatchCase{"db0?bc", "DB0ABC", true}));

TEST(StationPatterns, AListMatchesTheSourceCallsignOrTheObjectName)
{
    // Commas, semicolons, spaces and line breaks all separate. text() joins with single spaces and
    // keeps the case as typed.
    const StationPatterns patterns("N0CALL-9, db0*;\n  TEST?  ");
    ASSERT_EQ(patterns.patterns(), (std::vector<std::string>{"N0CALL-9", "db0*", "TEST?"}));
    EXPECT_EQ(patterns.text(), "N0CALL-9 db0* TEST?");
    EXPECT_TRUE(patterns.matches("N0CALL-9", "N0CALL-9"));
    EXPECT_TRUE(patterns.matches("K1ABC", "TEST1"));        // an object named TEST1 sent by K1ABC
    EXPECT_TRUE(patterns.matches("DB0XYZ", "LEUCHTTURM"));  // any object the digipeater sends
    EXPECT_FALSE(patterns.matches("K1ABC", "TEST12"));
    // An empty name is not a match for any pattern in this list.
    EXPECT_FALSE(patterns.matches("", ""));
}

TEST(StationPatterns, AddKeepsOneOfEachPatternWhateverItsCase)
{
    StationPatterns patterns("N0CALL");
    // The spelling already in the list stays and the new one is dropped.
    patterns.add("n0call");
    patterns.add("K1ABC");
    EXPECT_EQ(patterns.text(), "N0CALL K1ABC");
    EXPECT_TRUE(StationPatterns("  ,; ").empty());
}

TEST(StationPatterns, TheSourceCallsignIsTheTextBeforeTheArrow)
{
    EXPECT_EQ(sourceCallsign("N0CALL-9>APRS,WIDE1-1:!4903.50N/07201.75W-"), "N0CALL-9");
    EXPECT_EQ(sourceCallsign("no arrow"), "");
}

}  // namespace
