/*
 * Checks how network settings pass through a key-value store: a test fills a MemorySettingsStore
 * directly or through the setters, then compares what the getters return. Missing or unusable text
 * has to come back as a default, never as an error. The settings object works on the store it was
 * given, so text written after its construction still shows in later reads.
 */
#include "links/NetworkSettings.h"

#include "links/SerialSettings.h"
#include "support/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkSettingsTest, DefaultsWhenNothingIsStored)
{
    MemorySettingsStore store;
    const NetworkSettings settings(store);
    EXPECT_EQ(settings.kissHost(), "127.0.0.1");
    EXPECT_EQ(settings.kissPort(), 8001);
    EXPECT_EQ(settings.aprsIsHost(), "rotate.aprs2.net");
    EXPECT_EQ(settings.aprsIsPort(), 14580);
    EXPECT_EQ(settings.aprsIsCallsign(), "");
    EXPECT_EQ(settings.aprsIsPasscode(), "-1");
    EXPECT_EQ(settings.aprsIsFilter(), "");
}

TEST(NetworkSettingsTest, WrittenValuesAreStoredAsTextAndReadBack)
{
    MemorySettingsStore store;
    NetworkSettings settings(store);
    settings.setKissHost("tnc.local");
    settings.setKissPort(8101);
    settings.setAprsIsHost("euro.aprs2.net");
    settings.setAprsIsPort(10152);
    settings.setAprsIsCallsign("dl1abc-9");
    settings.setAprsIsPasscode("12345");
    settings.setAprsIsFilter("r/52.5/13.4/50");
    // Values sit under a section and key pair. at() throws for an absent pair, so a port stored
    // under another name fails here too.
    EXPECT_EQ(store.values.at({"kiss", "port"}), "8101");
    EXPECT_EQ(store.values.at({"aprsis", "port"}), "10152");
    EXPECT_EQ(settings.kissHost(), "tnc.local");
    EXPECT_EQ(settings.kissPort(), 8101);
    EXPECT_EQ(settings.aprsIsHost(), "euro.aprs2.net");
    EXPECT_EQ(settings.aprsIsPort(), 10152);
    // Written in lower case above, the callsign reads back in upper case.
    EXPECT_EQ(settings.aprsIsCallsign(), "DL1ABC-9");
    EXPECT_EQ(settings.aprsIsPasscode(), "12345");
    EXPECT_EQ(settings.aprsIsFilter(), "r/52.5/13.4/50");
}

TEST(NetworkSettingsTest, PortsOutsideOneTo65535ReadAsTheDefault)
{
    // The whole text must be a number from 1 to 65535: a trailing letter, a leading space or a
    // value too big for an integer is refused, not partly read.
    for (const char* stored : {"0", "65536", "-1", "80a", "", " 80", "99999999999999999999"}) {
        MemorySettingsStore store;
        store.write("kiss", "port", stored);
        store.write("aprsis", "port", stored);
        const NetworkSettings settings(store);
        EXPECT_EQ(settings.kissPort(), 8001) << stored;
        EXPECT_EQ(settings.aprsIsPort(), 14580) << stored;
    }
    EXPECT_EQ(parsePortNumber("1"), 1);
    EXPECT_EQ(parsePortNumber("65535"), 65535);
}

TEST(NetworkSettingsTest, KissDeviceDefaultsToTheTncDevice)
{
    MemorySettingsStore store;
    SerialSettings serial(store);
    const NetworkSettings settings(store);
    serial.setSerialPort(2);
    store.write("devices", "COM2", "/dev/ttyUSB1");
    // Port 2 leads to the COM2 entry while no KISS entry exists; once there is one, it wins.
    EXPECT_EQ(settings.kissDevice(serial), "/dev/ttyUSB1");
    store.write("devices", "KISS", "/dev/ttyACM0");
    EXPECT_EQ(settings.kissDevice(serial), "/dev/ttyACM0");
}

}  // namespace
