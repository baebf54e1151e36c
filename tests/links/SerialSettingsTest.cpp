/*
 * Checks how SerialSettings turns stored text into ports, speeds, a line-settings string and
 * device names, and what its setters store. Each test builds the settings over an in-memory store,
 * so results depend only on what the test wrote. The two parameterised suites put the same text
 * through the serial and the modem getters, which must treat it alike; the plain tests cover
 * writing, defaults and device names.
 */
#include "links/SerialSettings.h"
#include "support/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct SpeedCase {
    // nullopt leaves the key unwritten, while "" is written as an empty text; both must read as
    // the default.
    std::optional<std::string> stored;
    std::string read;
};

class SerialSpeedTest : public testing::TestWithParam<SpeedCase> { };

TEST_P(SerialSpeedTest, ReadsValidSpeedsElse9600)
{
    // A new store for each section keeps a getter that reads the wrong section from passing: it
    // would find nothing and give 9600 where, say, 1200 is expected.
    for (const char* section : {"serial", "modem"}) {
        MemorySettingsStore store;
        if (GetParam().stored)
            store.write(section, "speed", *GetParam().stored);
        SerialSettings settings(store);
        const std::string read =
            std::string(section) == "serial" ? settings.getSerialSpeed() : settings.getModemSpeed();
        EXPECT_EQ(read, GetParam().read) << section;
    }
}

// Speeds match as exact text: "9601" is not rounded, " 4800" is not trimmed, and "38400" falls
// back although it is a number. Test names use the index because gtest allows no spaces or other
// punctuation in them.
INSTANTIATE_TEST_SUITE_P(Stored, SerialSpeedTest,
                         testing::Values(SpeedCase{std::nullopt, "9600"}, SpeedCase{"", "9600"},
                                         SpeedCase{"1200", "1200"}, SpeedCase{"2400", "2400"},
                                         SpeedCase{"4800", "4800"}, SpeedCase{"19200", "19200"},
                                         SpeedCase{"8", "9600"}, SpeedCase{"9601", "9600"},
                                         SpeedCase{" 4800", "9600"}, SpeedCase{"4800 ", "9600"},
                                         SpeedCase{"38400", "9600"}, SpeedCase{"fast", "9600"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

struct PortCase {
    std::optional<std::string> stored;
    std::int16_t read;
};

class SerialPortTest : public testing::TestWithParam<PortCase> { };

TEST_P(SerialPortTest, ReadsOneToFour)
{
    for (const char* section : {"serial", "modem"}) {
        MemorySettingsStore store;
        if (GetParam().stored)
            store.write(section, "port", *GetParam().stored);
        SerialSettings settings(store);
        const auto read =
            std::string(section) == "serial" ? settings.getSerialPort() : settings.getModemPort();
        EXPECT_EQ(read, GetParam().read) << section;
    }
}

// Whole numbers are clamped to 1..4, so 7 gives 4 and -2 gives 1. 32768 does not fit the int16_t
// result and must still give 4, so it may not wrap to a negative first. Text that is not purely a
// number, such as "2x" or " 2", gives 1 and not 2.
INSTANTIATE_TEST_SUITE_P(Stored, SerialPortTest,
                         testing::Values(PortCase{std::nullopt, 1}, PortCase{"", 1},
                                         PortCase{"1", 1}, PortCase{"3", 3}, PortCase{"4", 4},
                                         PortCase{"7", 4}, PortCase{"32768", 4},
                                         PortCase{"99999999999999999999999", 4}, PortCase{"0", 1},
                                         PortCase{"-2", 1}, PortCase{"-99999999999999999999999", 1},
                                         PortCase{"COM2", 1}, PortCase{"2x", 1}, PortCase{" 2", 1}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SerialSettingsTest, SettersStoreDecimalTextInTheirOwnSections)
{
    MemorySettingsStore store;
    SerialSettings settings(store);
    settings.setSerialPort(3);
    settings.setSerialSpeed(19200);
    settings.setModemPort(2);
    settings.setModemSpeed(1200);
    const std::map<std::pair<std::string, std::string>, std::string> expected = {
        {{"serial", "port"}, "3"},
        {{"serial", "speed"}, "19200"},
        {{"modem", "port"}, "2"},
        {{"modem", "speed"}, "1200"}};
    // Comparing the whole map also catches a stray extra key.
    EXPECT_EQ(store.values, expected);
    // The line settings follow the serial speed, not the modem's 1200.
    EXPECT_EQ(settings.tncLineSettings(), "19200,N,8,1");
}

// The device of a port without a stored name: the system's own serial devices.
std::string defaultDevice(int port)
{
#ifdef _WIN32
    return "COM" + std::to_string(port);
#else
    // These devices count from zero, so port 1 is ttyS0.
    return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

TEST(SerialSettingsTest, NothingStoredGivesCom1At9600AndWritesNothing)
{
    MemorySettingsStore store;
    SerialSettings settings(store);
    EXPECT_EQ(settings.tncLineSettings(), "9600,N,8,1");
    EXPECT_EQ(settings.deviceForPort(settings.getSerialPort()), defaultDevice(1));
    // Reading a default must not store it.
    EXPECT_TRUE(store.values.empty());
}

TEST(SerialSettingsTest, PortsMapToDevicesSection)
{
    MemorySettingsStore store;
    // The key has the COM form on every platform, whatever device it names.
    store.write("devices", "COM2", "/dev/ttyUSB0");
    SerialSettings settings(store);
    EXPECT_EQ(settings.deviceForPort(1), defaultDevice(1));
    EXPECT_EQ(settings.deviceForPort(2), "/dev/ttyUSB0");
    EXPECT_EQ(settings.deviceForPort(4), defaultDevice(4));
}

}  // namespace
