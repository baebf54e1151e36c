/*
 * Turns the texts of the "serial" and "modem" sections into a speed and a port that can be used,
 * and writes new values back as decimal text. Both kinds of line share the two private readers,
 * which differ only in the section they are given. Checking happens on reading: a text that is
 * present but unusable is reported to the store together with the value used instead. The object
 * caches nothing, so each getter call reads, and if need be reports, afresh.
 */
#include "links/SerialSettings.h"

#include "base/SettingsStore.h"

#include <array>
#include <charconv>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 5> validSpeeds{"1200", "2400", "4800", "9600", "19200"};
constexpr const char* defaultSpeed = "9600";
constexpr const char* defaultPort = "1";

std::string decimalText(std::int16_t value)
{
    // The longest value, "-32768", takes six characters. to_chars writes no terminating zero, so
    // result.ptr marks where the text ends.
    std::array<char, 8> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

struct PortNumber {
    std::int16_t used = 1;
    // False when `used` replaces the stored text, which is what makes port() report it.
    bool asStored = false;
};

// The port number 1 to 4 of a stored text: beyond them the nearest, no number at all 1.
PortNumber portNumber(const std::string& stored)
{
    long long value = 0;
    const char* end = stored.data() + stored.size();
    const auto [ptr, ec] = std::from_chars(stored.data(), end, value);
    // The whole text must be a number: "2x", " 2" and "+2" all read as 1. Empty text needs its own
    // test, because there ptr equals end.
    if (ptr != end || stored.empty())
        return {1, false};
    // Here the text is all digits but too long for the type, and from_chars has left value at 0.
    // Without this step a huge positive number would read as 1 instead of 4.
    if (ec == std::errc::result_out_of_range)
        return {std::int16_t(stored.front() == '-' ? 1 : 4), false};
    if (value > 4)
        return {4, false};
    if (value < 1)
        return {1, false};
    return {static_cast<std::int16_t>(value), true};
}

}  // namespace

std::string SerialSettings::speed(const char* section) const
{
    const std::string stored = store_.read(section, "speed", defaultSpeed);
    // Texts are compared, not numbers, so "09600" is not accepted.
    for (std::string_view valid : validSpeeds)
        if (stored == valid)
            return stored;
    if (!stored.empty())
        store_.reportUnusable(section, "speed", stored, defaultSpeed);
    return defaultSpeed;
}

std::int16_t SerialSettings::port(const char* section) const
{
    const std::string stored = store_.read(section, "port", defaultPort);
    const PortNumber port = portNumber(stored);
    if (!port.asStored && !stored.empty())
        store_.reportUnusable(section, "port", stored, decimalText(port.used));
    return port.used;
}

std::string SerialSettings::getSerialSpeed() const
{
    return speed("serial");
}
std::int16_t SerialSettings::getSerialPort() const
{
    return port("serial");
}
std::string SerialSettings::getModemSpeed() const
{
    return speed("modem");
}
std::int16_t SerialSettings::getModemPort() const
{
    return port("modem");
}

void SerialSettings::setSerialSpeed(std::int16_t speed)
{
    store_.write("serial", "speed", decimalText(speed));
}

void SerialSettings::setSerialPort(std::int16_t port)
{
    store_.write("serial", "port", decimalText(port));
}

void SerialSettings::setModemSpeed(std::int16_t speed)
{
    store_.write("modem", "speed", decimalText(speed));
}

void SerialSettings::setModemPort(std::int16_t port)
{
    store_.write("modem", "port", decimalText(port));
}

std::string SerialSettings::tncLineSettings() const
{
    return getSerialSpeed() + ",N,8,1";
}

std::string SerialSettings::deviceForPort(std::int16_t port) const
{
    const std::string number = decimalText(port);
#ifdef _WIN32
    const std::string fallback = "COM" + number;
#else
    // These device names count from 0, so port 1 becomes /dev/ttyS0. The settings key below says
    // "COM1" on every platform.
    const std::string fallback = "/dev/ttyS" + decimalText(static_cast<std::int16_t>(port - 1));
#endif
    return store_.read("devices", "COM" + number, fallback);
}
