#include "recording/UtcTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct IsoCase {
    const char* text;
    std::optional<std::int64_t> millis;
};

class IsoTextTest : public testing::TestWithParam<IsoCase> { };

TEST_P(IsoTextTest, ReadsTheMomentOrNothing)
{
    EXPECT_EQ(parseIsoUtc(GetParam().text), GetParam().millis) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsoTextTest,
    testing::Values(IsoCase{"1970-01-01T00:00:00Z", 0},
                    IsoCase{"2026-12-31T23:59:59.999Z", 1798761599999},
                    IsoCase{"2027-01-01T00:00:00Z", 1798761600000},
                    IsoCase{"2024-02-29T12:00:00Z", 1709208000000},
                    IsoCase{"2027-01-01T01:00:00+01:00", 1798761600000},
                    IsoCase{"2026-12-31T19:00:00-0500", 1798761600000},
                    IsoCase{"1969-12-31T23:59:59.5Z", -500},
                    IsoCase{"2025-02-29T12:00:00Z", std::nullopt},  // no leap year
                    IsoCase{"2026-12-31T24:00:00Z", std::nullopt},
                    IsoCase{"2026-12-31T12:00:00", std::nullopt},  // no zone
                    IsoCase{"2026-12-31 12:00:00Z", std::nullopt},
                    IsoCase{"2026-12-31T12:00:00Z ", std::nullopt},
                    IsoCase{"2026-12-31T12:00:00.Z", std::nullopt}, IsoCase{"", std::nullopt}));

TEST(UtcTime, TextAndMillisRoundTripAcrossTheYearAndTheEpoch)
{
    for (std::int64_t millis :
         {std::int64_t{0}, std::int64_t{1798761599999}, std::int64_t{1798761600000},
          std::int64_t{-86400001}, std::int64_t{951782400000} /* 2000-02-29 */})
        EXPECT_EQ(parseIsoUtc(isoUtcText(millis)), millis) << isoUtcText(millis);
    EXPECT_EQ(isoUtcText(1798761600000), "2027-01-01T00:00:00Z");
    EXPECT_EQ(isoUtcText(1798761599123), "2026-12-31T23:59:59.123Z");
}

TEST(UtcTime, ReadsTheCompactFormOnlyWhenItEndsWithTheSeconds)
{
    const auto moment = readMoment("20261231235959: X>Y:z");
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->length, 14u);
    EXPECT_FALSE(moment->minutesEastOfUtc);
    EXPECT_EQ(millisFromCivil(moment->civil), 1798761599000);
    EXPECT_FALSE(readMoment("202612312359591: X>Y:z"));
    EXPECT_FALSE(readMoment("20261331235959: X>Y:z"));
}

}  // namespace
