/*
 * Checks which heard stations raise an alert and with what reason text. A test fills
 * StationsSettings, hands them to StationAlerts by configure(), and passes made-up receptions with
 * a time to consider(), which gives an alert or nothing. The alerts object remembers when it last
 * alerted for a station, so the order and times of the calls matter, and a test that reuses a name
 * either moves the time on or takes a new object.
 */
#include "stations/StationAlerts.h"
#include "base/GreatCircle.h"

#include "stations/StationsSettings.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Times are in days, so a minute is 1/1440 and minute / 60 is one second.
constexpr double minute = 1.0 / 1440;
constexpr double start = 37969.5;  // a UTC day number

// The defaults describe a station that is not new, at latitude and longitude 0, heard by radio. A
// test names only what its rule looks at.
StationHeard heard(std::string name, std::string line, bool isNew = false, double latitude = 0,
                   double longitude = 0, std::string datasource = "AGWPE")
{
    StationHeard h;
    h.name = std::move(name);
    h.line = std::move(line);
    h.datasource = std::move(datasource);
    h.isNew = isNew;
    h.latitude = latitude;
    h.longitude = longitude;
    return h;
}

// Turns a missing alert into "none", so one string comparison covers both outcomes.
std::string reasonOf(const std::optional<StationAlert>& alert)
{
    return alert ? alert->reason : "none";
}

TEST(StationAlerts, NoRuleNoAlert)
{
    StationAlerts alerts;
    EXPECT_FALSE(alerts.anyRule());
    EXPECT_EQ(reasonOf(alerts.consider(heard("N0CALL", "N0CALL>APRS:!", true), start)), "none");
}

TEST(StationAlerts, ANewStationAlertsOnlyWhenNew)
{
    StationsSettings settings;
    settings.alertNew = true;
    StationAlerts alerts;
    alerts.configure(settings);
    // K1ABC has not been seen by this object either, yet it raises nothing: the isNew flag
    // decides, not the object's own memory.
    EXPECT_EQ(reasonOf(alerts.consider(heard("K1ABC", "K1ABC>APRS:!", false), start)), "none");
    const auto alert = alerts.consider(heard("N0CALL", "N0CALL>APRS:!", true), start);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->name, "N0CALL");
    EXPECT_EQ(alert->reason, "new station");
    EXPECT_DOUBLE_EQ(alert->atUtc, start);
}

TEST(StationAlerts, TheRadiusCountsFromTheHomePointWithItsBoundaryInside)
{
    // One degree of latitude on the mean sphere: 111.195 km.
    const double oneDegreeKm = distanceKm(50, 8, 51, 8);
    EXPECT_NEAR(oneDegreeKm, 111.195, 0.001);

    // The boundary case uses the computed distance itself. A radius one metre shorter leaves the
    // station out, as does 0.0001 degree more latitude, about 11 metres. The reason shows the
    // distance to the station, not the radius, so a station at home gives "0 km".
    struct Case {
        double radiusKm;
        double latitude;
        const char* reason;
    } cases[] = {
        {oneDegreeKm, 51, "within 111.2 km of home"},
        {oneDegreeKm - 0.001, 51, "none"},
        {oneDegreeKm, 51.0001, "none"},
        {5, 50, "within 0 km of home"},
    };
    for (const Case& c : cases) {
        StationsSettings settings;
        settings.alertRadiusKm = c.radiusKm;
        // A new object for each case: they share one name and one time, so the quiet time after
        // the first alert would silence the last case.
        StationAlerts alerts;
        alerts.configure(settings);
        alerts.setHome(HomePoint{50, 8});
        EXPECT_EQ(reasonOf(alerts.consider(heard("N0CALL", "N0CALL>APRS:!", false, c.latitude, 8),
                                           start)),
                  c.reason)
            << c.radiusKm << " km, latitude " << c.latitude;
    }

    // Without a home point the radius says nothing.
    StationsSettings settings;
    settings.alertRadiusKm = 1000;
    StationAlerts noHome;
    noHome.configure(settings);
    EXPECT_EQ(reasonOf(noHome.consider(heard("N0CALL", "N0CALL>APRS:!", false, 50, 8), start)),
              "none");
}

TEST(StationAlerts, WatchedCallsignsMatchWildcardsOnTheSourceOrTheObjectName)
{
    StationsSettings settings;
    // "N0CALL-*" needs the dash, so plain N0CALL does not match. The ? stands for exactly one
    // character: DL1XYZ matches in spite of its case, DL12XYZ does not.
    settings.watch = "N0CALL-* dl?xyz MARATHON";
    StationAlerts alerts;
    alerts.configure(settings);
    struct Case {
        const char* name;
        const char* line;
        const char* reason;
    } cases[] = {
        {"N0CALL-9", "N0CALL-9>APRS:!", "watched callsign"},
        {"DL1XYZ", "DL1XYZ>APRS:!", "watched callsign"},
        {"N0CALL", "N0CALL>APRS:!", "none"},
        {"MARATHON", "K1ABC>APRS:;MARATHON *", "watched callsign"},
        {"DL12XYZ", "DL12XYZ>APRS:!", "none"},
    };
    // One object serves the whole table because the names differ, so no case falls into another's
    // quiet time.
    for (const Case& c : cases)
        EXPECT_EQ(reasonOf(alerts.consider(heard(c.name, c.line), start)), c.reason) << c.line;
}

TEST(StationAlerts, HeardDirectMeansNoDigipeaterUsedOnTheRadio)
{
    // A * in the path marks a digipeater that repeated the packet, while WIDE1-1 without it is
    // only a request. Internet traffic is not direct, even if a radio source delivers a path with
    // a q construct such as qAR. A star after the colon belongs to the comment and does not count.
    struct Case {
        const char* line;
        const char* datasource;
        bool direct;
    } cases[] = {
        {"N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE", true},
        {"N0CALL>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W-", "AGWPE", true},
        {"N0CALL>APRS,WIDE1*,WIDE2-1:!4903.50N/07201.75W-", "TNC", false},
        {"N0CALL>APRS,DB0ABC*,WIDE2-1:!4903.50N/07201.75W-", "KISS", false},
        {"N0CALL>APRS,DB0ABC,WIDE1*:!4903.50N/07201.75W-", "AGWPE", false},
        {"N0CALL>APRS,TCPIP*,qAC,T2TEST:!4903.50N/07201.75W-", "APRS-IS", false},
        {"N0CALL>APRS,WIDE1-1,qAR,DB0ABC:!4903.50N/07201.75W-", "AGWPE", false},
        {"N0CALL>APRS:!4903.50N/07201.75W- comment, with a * star", "AGWPE", true},
        {"no header at all", "AGWPE", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(heardDirect(c.line, c.datasource), c.direct) << c.line;

    StationsSettings settings;
    settings.alertDirect = true;
    StationAlerts alerts;
    alerts.configure(settings);
    EXPECT_EQ(reasonOf(alerts.consider(heard("K1ABC", "K1ABC>APRS,WIDE1*:!"), start)), "none");
    EXPECT_EQ(reasonOf(alerts.consider(heard("N0CALL", "N0CALL>APRS,WIDE1-1:!"), start)),
              "heard direct");
}

TEST(StationAlerts, OneAlertPerStationInTenMinutesWithItsReasonsJoined)
{
    StationsSettings settings;
    settings.alertNew = true;
    settings.watch = "N0CALL";
    StationAlerts alerts;
    alerts.configure(settings);

    // The joined reasons have a fixed order, with the watched callsign first although alertNew was
    // set first.
    EXPECT_EQ(reasonOf(alerts.consider(heard("N0CALL", "N0CALL>APRS:!", true), start)),
              "watched callsign, new station");
    // Another station is not held back by the first one's quiet time.
    EXPECT_EQ(reasonOf(alerts.consider(heard("K1ABC", "K1ABC>APRS:!", true), start)),
              "new station");
    // The lower-case name shares the quiet time of N0CALL. The watch list ignores case too, so
    // only the quiet time can hold this alert back.
    EXPECT_EQ(reasonOf(alerts.consider(heard("n0call", "n0call>APRS:!"), start + 5 * minute)),
              "none");
    EXPECT_EQ(reasonOf(alerts.consider(heard("N0CALL", "N0CALL>APRS:!"),
                                       start + 10 * minute - minute / 60)),
              "none");
    // The limit itself is outside the quiet time: 9 min 59 s is silent, 10 min alerts again.
    EXPECT_EQ(reasonOf(alerts.consider(heard("N0CALL", "N0CALL>APRS:!"), start + 10 * minute)),
              "watched callsign");
    // The quiet time runs from the last alert, not from the last packet.
    EXPECT_EQ(reasonOf(alerts.consider(heard("N0CALL", "N0CALL>APRS:!"), start + 19 * minute)),
              "none");
    // Ten minutes after the alert at minute 10 but only one after the silent packet at minute 19,
    // which therefore did not start the time anew.
    EXPECT_EQ(reasonOf(alerts.consider(heard("N0CALL", "N0CALL>APRS:!"), start + 20 * minute)),
              "watched callsign");
}

}  // namespace
