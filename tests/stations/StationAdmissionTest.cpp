#include "stations/StationAdmission.h"

#include "stations/StationPatterns.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string victimOwnLine = "VICTIM>APRS:!4903.50N/07201.75W-";

// The decision for a packet named `name`, with VICTIM's row made by VICTIM's own packet.
Admission admitted(std::string_view packet, std::string_view name)
{
    const auto rowLine = [](std::string_view rowName) -> const std::string* {
        return sameCallsign(rowName, "VICTIM") ? &victimOwnLine : nullptr;
    };
    return admitStation(packet, name, StationPatterns("EVIL"), rowLine);
}

TEST(StationAdmission, ItemNamesAreThreeToNineBytesAndKeepOffAStationsOwnRow)
{
    struct Case {
        const char* packet;
        const char* name;  // as the decoder would place it
        Admission expected;
    };
    const Case cases[] = {
        {"K1ABC>APRS:)AID #2!4903.50N/07201.75WA", "AID #2", Admission::Admitted},
        {"K1ABC>APRS:)ABC_4903.50N/07201.75WA", "ABC", Admission::Admitted},
        {"K1ABC>APRS:)ABCDEFGHI!4903.50N/07201.75WA", "ABCDEFGHI", Admission::Admitted},
        {"K1ABC>APRS:)AB!4903.50N/07201.75WA", "AB", Admission::InvalidName},
        {"K1ABC>APRS:)ABCDEFGHIJ!4903.50N/07201.75WA", "ABCDEFGHIJ", Admission::InvalidName},
        {"K1ABC>APRS:) ABC!4903.50N/07201.75WA", "ABC", Admission::InvalidName},
        {"K1ABC>APRS:)ABC !4903.50N/07201.75WA", "ABC", Admission::InvalidName},
        {"K1ABC>APRS:)VICTIM!4903.50N/07201.75WA", "VICTIM", Admission::OwnRowOfAnother},
        {"VICTIM>APRS:)VICTIM!4903.50N/07201.75WA", "VICTIM", Admission::Admitted},
        {"K1ABC>APRS:)EVIL!4903.50N/07201.75WA", "EVIL", Admission::Ignored},
        // The same rules for an object, whose name is padded to nine bytes.
        {"K1ABC>APRS:;VICTIM   *092345z4903.50N/07201.75W>", "VICTIM", Admission::OwnRowOfAnother},
        {"K1ABC>APRS:;         *092345z4903.50N/07201.75W>", "", Admission::InvalidName},
        {"K1ABC>APRS:;AB\x7F      *092345z4903.50N/07201.75W>", "AB\x7F", Admission::InvalidName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(admitted(c.packet, c.name), c.expected) << c.packet;
}

TEST(StationAdmission, ARowIsItsOwnWhenItsLastLineCameFromTheStationItself)
{
    EXPECT_TRUE(isOwnRow("VICTIM", victimOwnLine));
    EXPECT_TRUE(isOwnRow("victim", "\x01"
                                   "VICTIM>APRS:!4903.50N/07201.75W-\rrest"));
    EXPECT_TRUE(isOwnRow("VICTIM", "IGATE>APRS:}VICTIM>APRS,TCPIP,IGATE*:!4903.50N/07201.75W-"));
    EXPECT_FALSE(isOwnRow("VICTIM", "K1ABC>APRS:;VICTIM   *092345z4903.50N/07201.75W>"));
    EXPECT_FALSE(
        isOwnRow("VICTIM", "VICTIM>APRS:}K1ABC>APRS:;VICTIM   *092345z4903.50N/07201.75W>"));
}

}  // namespace
